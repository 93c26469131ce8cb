#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "shared/export.h"
#include "shared/i_theme.h"
#include "shared/i_theme_mgr.h"
#include "themes/buttons/s_windows_btn.h"
#include "themes/manager/s_picture_loader.h"
#include "themes/manager/s_union_cache.h"

namespace s_core::s_resources {

// The theme manager. It keeps one theme module and its theme object, makes
// GL bitmaps and fonts from the theme's pictures and font descriptions on
// first use and caches them by name (their pixels follow the variant as the
// theme flags each name), caches tiled pictures, serves picture requests on
// its loader thread and writes screenshots.
//
// Threads: the UI thread calls everything; picture callbacks on the loader
// thread may use the picture operations and the tiled pictures, which have
// locks of their own (s_picture_loader, s_union_cache). The bitmap and font
// caches, the variant, the delegate, the palette and the buttons belong to
// the UI thread. Lock order: the union cache's, then a union's own; the
// loader's lock is innermost and never held while either is taken.
class KVR_EXPORT s_theme_res_mgr final : public i_theme_mgr {
public:
  // `program_folder`: the folder whose themes/ holds the theme modules.
  s_theme_res_mgr(std::wstring program_folder, bool change_syscolors);
  ~s_theme_res_mgr() override;

  void done() override;
  bool load_theme(const wchar_t* module_path) override;
  void reset_variant() override { set_variant(0); }
  void set_variant(uint8_t variant) override;
  uint8_t variant() override { return m_variant; }
  uint8_t variant_count() override;
  s_graph::i_bitmap* get_bitmap(const wchar_t* name) override;
  s_platform::h_bitmap get_hbitmap(const wchar_t* name, int* width, int* height) override;
  void request_picture(const wchar_t* path, i_callback_bitmap_loader* callback, int width,
                       int height) override {
    m_loader.request(path, callback, width, height);
  }
  void release_picture(const wchar_t* path) override { m_loader.release(path); }
  s_graph::i_bitmap_union* get_union_bitmap(const wchar_t* name, i_bitmap_resource* picture) override {
    return m_unions.get(name, picture);
  }
  void clear_union_bitmap(const wchar_t* name) override { m_unions.clear(name); }
  s_graph::i_font* get_font(const wchar_t* name) override;
  s_colors::tpl_s_color<uint8_t> get_color(const wchar_t* name) override;
  s_theme_delegate* theme_delegate() override { return &m_theme_delegate; }
  void start_loader(s_graph::i_double_buffer* surface) override;
  void save_screenshot(const wchar_t* jpeg_path, s_graph::i_gl_target* window, int, int) override;
  s_system_palette* system_palette() override { return &m_palette; }

  // What load_theme does once the module gave a theme object: keeps it (the
  // caller's reference goes over) and starts it at variant 0; false when
  // its init fails (the theme is kept) or a theme is held already (the
  // object is released). Tests hand a theme in directly.
  bool attach_theme(i_theme* theme);

  // A skinned push button, owned until done, its skin loaded; null when the
  // manager leaves system colours alone.
  s_windows_btn* add_system_button();

private:
  struct s_bitmap_entry {
    s_graph::i_bitmap* bitmap = nullptr; // one reference
    bool reload = false;
    bool recreate = false;
  };

  // Makes the entry's bitmap on first use; later runs the steps its flags
  // ask for. False when a step cannot be done.
  bool fill(const std::wstring& name, s_bitmap_entry& entry);
  void take_atlases(const std::wstring& name, s_graph::i_font* font);
  void apply_system_colors();
  void on_theme_changed(unsigned char variant);
  void release_theme();

  const std::wstring m_program_folder;
  const bool m_change_syscolors;
  std::vector<std::unique_ptr<s_windows_btn>> m_buttons;
  std::map<std::wstring, s_bitmap_entry> m_bitmaps;
  s_union_cache m_unions;
  std::map<std::wstring, s_graph::i_font*> m_fonts; // one reference each
  s_theme_delegate m_theme_delegate;
  s_platform::s_dynlib m_module;
  i_theme* m_theme = nullptr;                    // one reference
  s_graph::i_double_buffer* m_surface = nullptr; // one reference, from start_loader
  uint8_t m_variant = 0;
  bool m_done = false;
  s_system_palette m_palette;
  // Last: stopped first, before anything a callback may reach.
  s_picture_loader m_loader;
};

} // namespace s_core::s_resources
