// The four docked dialog panels: at most one shown, in the rightmost 361
// pixels of the window beside a narrowed root frame.
#include <algorithm>

#include "shared/i_double_buffer.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/core/app_folders.h"

namespace s_core {

using namespace s_gui;
using s_app::button_id;
using s_app::e_button;

i_gui_os_window_panel* s_viewshell::docked_panel(e_docked which) const {
  switch (which) {
  case e_docked::settings: return m_dialogs.settings();
  case e_docked::listfiles: return m_dialogs.listfiles();
  case e_docked::screenshots: return m_dialogs.screenshots();
  case e_docked::profiles: return m_dialogs.profiles();
  }
  return nullptr;
}

i_gui_os_window_panel* s_viewshell::first_visible_docked() const {
  i_gui_os_window_panel* shown = nullptr;
  m_dialogs.for_each_panel([&](i_gui_os_window_panel* p) {
    if (!shown && p->is_visible())
      shown = p;
  });
  return shown;
}

void s_viewshell::place_root() {
  if (!m_screen.root)
    return;
  i_gui_os_window_panel* docked = first_visible_docked();
  // A window narrower than the column leaves the root frame nothing, not less.
  const int root_width = docked ? std::max(m_view_width - s_windows_gui_mgr::docked_width, 0) : m_view_width;
  m_screen.root->set_size(root_width, m_view_height);
  if (docked) {
    docked->move(root_width, 0);
    docked->resize(s_windows_gui_mgr::docked_width, m_view_height);
  }
}

void s_viewshell::resize_to_root() {
  if (!m_screen.root)
    return;
  const int w = m_screen.root->get_width(), h = m_screen.root->get_height();
  if (m_screen.screenshot)
    m_screen.screenshot->set_size(w, h);
  if (m_screen.tooltip)
    m_screen.tooltip->set_size(w, h);
  if (m_renderer)
    m_renderer->resize(w, h);
  place_notice();
}

void s_viewshell::show_docked(e_docked which, bool show) {
  i_gui_os_window_panel* panel = docked_panel(which);
  // Without the dialogs (a start that failed) there is nothing to dock.
  if (!panel || panel->is_visible() == show)
    return;
  if (which == e_docked::profiles && m_dialogs.profiles()) {
    if (show)
      m_dialogs.profiles()->open_folder(s_app::profiles_folder_of(m_root_folder).c_str());
    else
      m_dialogs.profiles()->clear();
  }
  s_gui_ctrl_delegates& c = m_ctrl_bundle;
  if (show) {
    switch (which) {
    case e_docked::settings:
      c.s_listfiles_dlgt.invoke(false);
      c.s_screenshots_dlgt.invoke(false);
      c.s_profile_dlgt.invoke(false);
      break;
    case e_docked::listfiles:
      c.s_settings_dlgt.invoke(false);
      c.s_screenshots_dlgt.invoke(false);
      c.s_profile_dlgt.invoke(false);
      break;
    case e_docked::screenshots:
      c.s_settings_dlgt.invoke(false);
      c.s_listfiles_dlgt.invoke(false);
      c.s_profile_dlgt.invoke(false);
      break;
    case e_docked::profiles:
      c.s_listfiles_dlgt.invoke(false);
      c.s_screenshots_dlgt.invoke(false);
      c.s_settings_dlgt.invoke(false);
      break;
    }
    if (which == e_docked::settings)
      for (i_gui_os_window_panel* p : {static_cast<i_gui_os_window_panel*>(m_dialogs.settings()),
                                       static_cast<i_gui_os_window_panel*>(m_dialogs.screenshots()),
                                       static_cast<i_gui_os_window_panel*>(m_dialogs.profiles())})
        if (p)
          p->load(m_module_folder.c_str(), m_main);
    panel->show(true);
  } else {
    panel->show(false);
    m_host->set_focus(m_hwnd);
  }
  // The root frame is sized from the view, not narrowed and widened again:
  // closing the panel gives back the width it found, also where the window
  // was too narrow for the column.
  place_root();
  switch (which) {
  case e_docked::settings:
    m_screen.for_each_buttons_panel(
        [&](i_gui_buttons_panel* p) { p->set_button_checked(button_id(e_button::settings), show); });
    break;
  case e_docked::profiles:
    for (i_gui_buttons_panel* p : {m_screen.options_page, m_screen.options_column})
      if (p)
        p->set_button_checked(button_id(e_button::profiles), show);
    break;
  case e_docked::listfiles:
  case e_docked::screenshots:
    m_screen.for_each_play_panel(
        [&](i_gui_play_panel* p) { p->set_button_checked(button_id(e_button::choose), show); });
    break;
  }
  resize_to_root();
  if (which == e_docked::listfiles || which == e_docked::screenshots)
    on_paint();
}

} // namespace s_core
