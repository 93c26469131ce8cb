#pragma once
#include <mutex>
#include <string>

#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/panels/i_gui_screenshot_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The screenshot panel. Only the picture of the latest request is taken: a
// delivery for a path asked for before is dropped, so a slow load never
// replaces a newer picture, and a failed load leaves the panel empty.
//
// Threads: the theme manager delivers on its loader thread while the UI
// thread asks and draws. The current path and the picture are guarded by
// m_lock; the delivery builds the tiled picture with the lock released (a
// large picture must not hold up drawing) and takes it under the lock only
// when its path is still the current one. Neither thread calls the manager
// with m_lock held (a picture the manager already has is delivered from
// inside request_picture). The picture is the manager's: the panel lets go
// of it before it asks the manager to empty it. A path left for another,
// and the last one at destruction, is withdrawn: its request and decoded
// picture released (waiting for a delivery under way), then its tiles.
class KVR_EXPORT s_gui_screenshot_panel final : public s_gui_ctrl<i_gui_screenshot_panel>,
                                                public s_resources::i_callback_bitmap_loader {
public:
  s_gui_screenshot_panel() = default;
  ~s_gui_screenshot_panel() override;

  void reserved_a(int) override {}
  void reserved_b(int) override {}
  void reserved_c(int) override {}
  void set_theme_mgr(s_resources::i_theme_mgr* theme) override;
  void show_picture(const wchar_t* path) override;
  void on_bitmap_loaded(const wchar_t* path, s_resources::i_bitmap_resource* picture, int width, int height,
                        const s_resources::s_bitmap_error* error) override;
  void draw(i_double_buffer* surface) override;

  s_graph::i_bitmap_union* picture();

private:
  void withdraw(const std::wstring& path);

  s_resources::i_theme_mgr* m_theme = nullptr;  // one reference; UI thread
  std::mutex m_lock;                            // guards m_path and m_picture
  std::wstring m_path;                          // m_lock
  s_graph::i_bitmap_union* m_picture = nullptr; // m_lock; the manager's
};

} // namespace s_core::s_gui
