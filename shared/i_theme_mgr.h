#pragma once
#include <cstdint>

#include "shared/i_bitmap.h"
#include "shared/i_font.h"
#include "shared/i_ref.h"
#include "shared/tpl_s_color.h"

// Declared with the theme module contract and the pictures code.
namespace s_core::s_platform {
struct s_dib;
using h_bitmap = s_dib*;
} // namespace s_core::s_platform

namespace s_core::s_resources {

class i_bitmap_resource;
struct s_bitmap_error;

// Told when a requested picture has been loaded (or failed to load), on the
// picture loader's thread. The picture is borrowed: the manager keeps it
// until release_picture.
class i_callback_bitmap_loader {
public:
  virtual void on_bitmap_loaded(const wchar_t* path, i_bitmap_resource* picture, int width, int height,
                                const s_bitmap_error* error) = 0;

protected:
  ~i_callback_bitmap_loader() = default;
};

// The theme manager: skin bitmaps, fonts and named colours of the loaded
// theme by logical name for the current light variant (0 day, 1 dusk,
// 2 night, 3 night inverse), pictures loaded on a thread of its own. What it
// hands out (bitmaps, unions, fonts) is borrowed: no reference is added, and
// it stays valid until done. Its variant, screenshot and loader operations
// follow get_color and are declared with the theme manager itself.
class i_theme_mgr : public i_ref {
public:
  virtual void done() = 0;
  virtual bool load_theme(const wchar_t* module_path) = 0;
  virtual void reset_variant() = 0;
  virtual void set_variant(uint8_t variant) = 0;
  virtual uint8_t variant() = 0;
  virtual uint8_t variant_count() = 0;
  // Null for a name the theme does not know.
  virtual s_graph::i_bitmap* get_bitmap(const wchar_t* name) = 0;
  virtual s_platform::h_bitmap get_hbitmap(const wchar_t* name, int* width, int* height) = 0;
  // Width and height 0 and 0 ask for the picture's own size.
  virtual void request_picture(const wchar_t* path, i_callback_bitmap_loader* callback, int width,
                               int height) = 0;
  virtual void release_picture(const wchar_t* path) = 0;
  // The picture as GL tiles, cached under the name.
  virtual s_graph::i_bitmap_union* get_union_bitmap(const wchar_t* name, i_bitmap_resource* picture) = 0;
  virtual void clear_union_bitmap(const wchar_t* name) = 0;
  // Null when the font cannot be made.
  virtual s_graph::i_font* get_font(const wchar_t* name) = 0;
  virtual s_colors::tpl_s_color<uint8_t> get_color(const wchar_t* name) = 0;
};

} // namespace s_core::s_resources
