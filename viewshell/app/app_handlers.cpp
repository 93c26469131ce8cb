// The root's own handlers of the two bundles' events: the window, the docked
// dialogs and a choice in a chooser, handed to the part it is for.
#include "shared/i_main.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/core/current_profile.h"

namespace s_core {

using namespace s_gui;

void s_viewshell::on_movemainwnd(bool press) {
  if (m_c.window)
    m_c.window->begin_drag(press);
}

void s_viewshell::on_exit(bool) {
  if (m_c.window)
    m_c.window->close();
}

void s_viewshell::on_settings(bool show) {
  m_screen.show_docked(s_shell_screen::e_docked::settings, show);
}
void s_viewshell::on_listfiles(bool show) {
  m_screen.show_docked(s_shell_screen::e_docked::listfiles, show);
}
void s_viewshell::on_screenshots(unsigned char show) {
  m_screen.show_docked(s_shell_screen::e_docked::screenshots, show != 0);
}
void s_viewshell::on_profile(unsigned char show) {
  m_screen.show_docked(s_shell_screen::e_docked::profiles, show != 0);
}

// The chooser shown says what was chosen: a record file, a picture or a
// profile.
void s_viewshell::on_choosed_file(const wchar_t* path) {
  if (!path)
    return;
  s_gui::i_gui_os_window_panel* chooser = nullptr;
  for (s_gui::i_gui_os_window_panel* p :
       {static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.listfiles()),
        static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.screenshots()),
        static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.profiles())})
    if (p && p->is_visible()) {
      chooser = p;
      break;
    }
  if (!chooser)
    return;
  if (chooser == m_c.dialogs.listfiles()) {
    m_modes.choose_record(path);
  } else if (chooser == m_c.dialogs.screenshots()) {
    m_modes.choose_screenshot(path);
  } else if (m_c.main) {
    i_profile* profile = m_c.main->get_profile();
    load_current_profile(profile, path, m_c.settings,
                         {m_c.manager, m_c.window, &m_c.sounder_bundle, &m_c.ctrl_bundle});
    safe_release(profile);
  }
}

} // namespace s_core
