#pragma once
#include <functional>

#include "platform/wxdialogs/dialog_view.h"

namespace s_core::s_resources {
class i_theme_mgr;
}

namespace s_core::s_dlgpack {

// What the four docked panels of the library share: the logic behind a
// window that lives from the library's create entry point to its
// destroy_windows, and the window operations of the panel interface `I`
// (i_gui_os_window_panel or one of the choosers'), which act on the window
// while it exists and do nothing (or answer false) without it. The window's
// caption has a close box; dragging the caption moves nothing. UI thread
// only.
template <class I> class tpl_s_os_panel : public I, public s_dialogs::i_dialog_logic {
public:
  void show(bool on) override {
    if (m_view)
      m_view->show_window(on);
  }
  bool is_visible() override { return m_view && m_view->window_shown(); }
  void move(int x, int y) override {
    if (m_view)
      m_view->move_window(x, y);
  }
  void resize(int width, int height) override {
    if (m_view)
      m_view->resize_window(width, height);
  }

  // The close box of the caption (the system menu's close).
  virtual void on_close_command() = 0;

  // Told of every theme change before the panel: how the windows look.
  void set_look(std::function<void(s_resources::i_theme_mgr*)> look) { m_look = std::move(look); }
  void update_theme(s_resources::i_theme_mgr* manager) final {
    if (m_look)
      m_look(manager);
    theme_changed(manager);
  }

  void open(s_dialogs::i_dialog_view& view) final {
    m_view = &view;
    init();
  }
  void on_close() final {
    destroy();
    m_view = nullptr;
  }

protected:
  // The window has just been made; fill it.
  virtual void init() {}
  // The window is about to go.
  virtual void destroy() {}
  // The panel's own part of a theme change.
  virtual void theme_changed(s_resources::i_theme_mgr* manager) {}
  // Null while the panel has no window.
  s_dialogs::i_dialog_view* view() const { return m_view; }

private:
  s_dialogs::i_dialog_view* m_view = nullptr;
  std::function<void(s_resources::i_theme_mgr*)> m_look;
};

} // namespace s_core::s_dlgpack
