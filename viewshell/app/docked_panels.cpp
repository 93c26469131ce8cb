// The four docked dialog panels: at most one shown, in the rightmost 361
// pixels of the window beside a narrowed root frame.
#include <algorithm>

#include "shared/i_device.h"
#include "shared/i_double_buffer.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/core/app_folders.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using namespace s_gui;
using s_app::button_id;
using s_app::e_button;

i_gui_os_window_panel* s_shell_screen::docked_panel(e_docked which) const {
  switch (which) {
  case e_docked::settings: return m_c.dialogs.settings();
  case e_docked::listfiles: return m_c.dialogs.listfiles();
  case e_docked::screenshots: return m_c.dialogs.screenshots();
  case e_docked::profiles: return m_c.dialogs.profiles();
  }
  return nullptr;
}

i_gui_os_window_panel* s_shell_screen::first_visible_docked() const {
  i_gui_os_window_panel* shown = nullptr;
  m_c.dialogs.for_each_panel([&](i_gui_os_window_panel* p) {
    if (!shown && p->is_visible())
      shown = p;
  });
  return shown;
}

void s_shell_screen::place_root() {
  if (!m_c.screen.root)
    return;
  i_gui_os_window_panel* docked = first_visible_docked();
  // A window narrower than the column leaves the root frame nothing, not less.
  const int root_width = docked ? std::max(m_view_width - s_windows_gui_mgr::docked_width, 0) : m_view_width;
  m_c.screen.root->set_size(root_width, m_view_height);
  if (docked) {
    docked->move(root_width, 0);
    docked->resize(s_windows_gui_mgr::docked_width, m_view_height);
  }
}

void s_shell_screen::resize_to_root() {
  if (!m_c.screen.root)
    return;
  const int w = m_c.screen.root->get_width(), h = m_c.screen.root->get_height();
  if (m_c.screen.screenshot)
    m_c.screen.screenshot->set_size(w, h);
  if (m_c.screen.tooltip)
    m_c.screen.tooltip->set_size(w, h);
  if (m_c.renderer)
    m_c.renderer->resize(w, h);
  place_notice();
}

void s_shell_screen::fill_record_chooser() {
  i_gui_os_listfile_panel* chooser = m_c.dialogs.listfiles();
  s_devices::i_device* player = m_c.manager ? m_c.manager->get_player_device() : nullptr;
  if (chooser) {
    chooser->load(s_app::records_folder_of(m_c.root_folder, m_c.userdata_folder()).c_str(), m_c.main);
    chooser->fill_from_player(player);
  }
  safe_release(player);
}

void s_shell_screen::show_docked(e_docked which, bool show) {
  i_gui_os_window_panel* panel = docked_panel(which);
  // Without the dialogs (a start that failed) there is nothing to dock.
  if (!panel || panel->is_visible() == show)
    return;
  if (which == e_docked::profiles && m_c.dialogs.profiles()) {
    if (show)
      m_c.dialogs.profiles()->open_folder(s_app::profiles_folder_of(m_c.root_folder).c_str());
    else
      m_c.dialogs.profiles()->clear();
  }
  // The records folder as it is now: files recorded or copied in since the
  // chooser was open last are listed.
  if (which == e_docked::listfiles && show)
    fill_record_chooser();
  s_gui_ctrl_delegates& c = m_c.ctrl_bundle;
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
      for (i_gui_os_window_panel* p : {static_cast<i_gui_os_window_panel*>(m_c.dialogs.settings()),
                                       static_cast<i_gui_os_window_panel*>(m_c.dialogs.screenshots()),
                                       static_cast<i_gui_os_window_panel*>(m_c.dialogs.profiles())})
        if (p)
          p->load(m_c.module_folder.c_str(), m_c.main);
    panel->show(true);
  } else {
    panel->show(false);
    m_c.host->set_focus(m_c.hwnd);
  }
  // The root frame is sized from the view, not narrowed and widened again:
  // closing the panel gives back the width it found, also where the window
  // was too narrow for the column.
  place_root();
  switch (which) {
  case e_docked::settings:
    m_c.screen.for_each_buttons_panel(
        [&](i_gui_buttons_panel* p) { p->set_button_checked(button_id(e_button::settings), show); });
    break;
  case e_docked::profiles:
    for (i_gui_buttons_panel* p : {m_c.screen.options_page, m_c.screen.options_column})
      if (p)
        p->set_button_checked(button_id(e_button::profiles), show);
    break;
  case e_docked::listfiles:
  case e_docked::screenshots:
    m_c.screen.for_each_play_panel(
        [&](i_gui_play_panel* p) { p->set_button_checked(button_id(e_button::choose), show); });
    break;
  }
  resize_to_root();
  if (which == e_docked::listfiles || which == e_docked::screenshots)
    invalidate();
}

} // namespace s_core
