#pragma once
#include <cstdint>

#include "platform/gdi_bitmap.h"
#include "shared/i_bitmap_resource.h"
#include "shared/i_ref.h"
#include "shared/tpl_s_color.h"

namespace s_core::s_resources {

// The theme object of a theme module: every skin picture, named colour,
// system colour and font description of the display, answered by name for
// the current light variant (0 day, 1 dusk, 2 night, 3 night inverse). The
// theme manager creates it, calls init once, then set_variant and lookups,
// then done, and releases it before it unloads the module (the object's code
// lives there). Not locked: one thread at a time.
class i_theme : public i_ref {
public:
  // Loads every picture and font description of the module, then applies
  // `variant` as set_variant does; false when a load failed.
  virtual bool init(int variant) = 0;
  // Releases the pictures and font descriptions; the logical names, flags
  // and colours of the last variant stay until the object goes.
  virtual void done() = 0;
  virtual unsigned char variant_count() = 0;
  // Maps the logical names, flags and colours to the variant.
  virtual void set_variant(int variant) = 0;
  // The picture that the logical name stands for in the current variant,
  // borrowed (add a reference to keep it); null for a name the theme lacks.
  virtual i_bitmap_resource* bitmap_resource(const wchar_t* name) = 0;
  // For a logical name with flags: stores whether its texture is to be made
  // again (recreate) and its pixels uploaded again (reload) at a variant
  // change, and returns true. Otherwise false, nothing stored.
  virtual bool bitmap_flags(const wchar_t* name, bool* recreate, bool* reload) = 0;
  // The bitmap handle that the logical name stands for, borrowed until done,
  // with its size; null (size untouched) for a name the theme lacks.
  virtual s_platform::h_bitmap get_hbitmap(const wchar_t* name, int* width, int* height) = 0;
  // Stores the variant's colour of the system-colour index and returns true;
  // false (nothing stored) for an index the theme has no colour for.
  virtual bool system_color(int index, s_platform::colorref* color) = 0;
  // The variant's colour of the name; opaque white for a name the theme lacks.
  virtual s_colors::tpl_s_color<uint8_t> get_color(const wchar_t* name) = 0;
  // The XML description of the font (8-bit text, NUL-terminated) and its
  // length in bytes without the NUL, valid until done; null (length
  // untouched) for a font the theme lacks.
  virtual const char* font_xml(const wchar_t* name, int* length) = 0;
};

} // namespace s_core::s_resources
