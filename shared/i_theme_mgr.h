#pragma once
#include <cstdint>

#include "shared/delegates.h"
#include "shared/i_bitmap.h"
#include "shared/i_font.h"
#include "shared/i_ref.h"
#include "shared/system_palette.h"
#include "shared/tpl_s_color.h"

// Declared with the theme module contract and the pictures code.
namespace s_core::s_platform {
struct s_dib;
using h_bitmap = s_dib*;
} // namespace s_core::s_platform

namespace s_core::s_graph {
class i_double_buffer;
class i_gl_target;
} // namespace s_core::s_graph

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

// Fired on the UI thread with the new variant after every variant change.
class s_theme_delegate : public tpl_s_delegate1<unsigned char> {};

// The theme manager: skin bitmaps, fonts and named colours of the loaded
// theme by logical name for the current light variant (0 day, 1 dusk,
// 2 night, 3 night inverse), pictures loaded on a thread of its own. What it
// hands out (bitmaps, unions, fonts) is borrowed: no reference is added, and
// it stays valid until done. Every operation runs on the UI thread, except
// that the picture operations and the tiled pictures may also be used from
// a picture callback on the loader thread.
class i_theme_mgr : public i_ref {
public:
  // Stops the picture loader and lets the theme, its module and everything
  // made from it go. Nothing handed out may be used afterwards.
  virtual void done() = 0;
  // A theme module under the program folder's themes/; false (logged) when
  // it cannot be loaded or its theme does not start.
  virtual bool load_theme(const wchar_t* module_path) = 0;
  virtual void reset_variant() = 0;
  // A variant below variant_count; another value is refused and logged.
  virtual void set_variant(uint8_t variant) = 0;
  virtual uint8_t variant() = 0;
  virtual uint8_t variant_count() = 0;
  // Null for a name the theme does not know.
  virtual s_graph::i_bitmap* get_bitmap(const wchar_t* name) = 0;
  virtual s_platform::h_bitmap get_hbitmap(const wchar_t* name, int* width, int* height) = 0;
  // Loads a JPEG file on the loader thread and tells the callback there;
  // width and height 0 and 0 ask for the picture's own size. A picture this
  // callback already has for the path at that size is answered at once, on
  // the calling thread.
  virtual void request_picture(const wchar_t* path, i_callback_bitmap_loader* callback, int width,
                               int height) = 0;
  // Lets every picture and request of the path go. Once it returns no
  // callback for the path is running or will come (a call from inside a
  // callback does not wait for the others).
  virtual void release_picture(const wchar_t* path) = 0;
  // The picture as GL tiles, cached under the name.
  virtual s_graph::i_bitmap_union* get_union_bitmap(const wchar_t* name, i_bitmap_resource* picture) = 0;
  virtual void clear_union_bitmap(const wchar_t* name) = 0;
  // Null when the font cannot be made.
  virtual s_graph::i_font* get_font(const wchar_t* name) = 0;
  virtual s_colors::tpl_s_color<uint8_t> get_color(const wchar_t* name) = 0;
  virtual s_theme_delegate* theme_delegate() = 0;
  // Starts the picture loader under the surface's shared thread context;
  // only the first call acts. No picture request is served before.
  virtual void start_loader(s_graph::i_double_buffer* surface) = 0;
  // Writes the frame last shown in the window (the surface the loader was
  // started with is bound to it) as a JPEG file of quality 75; the two
  // numbers are not used. A failure is logged.
  virtual void save_screenshot(const wchar_t* jpeg_path, s_graph::i_gl_target* window, int, int) = 0;
  // The colours the theme gives the program's native windows (the settings
  // dialogs); they follow the variant only when the manager was made to
  // change system colours.
  virtual s_system_palette* system_palette() = 0;
};

} // namespace s_core::s_resources
