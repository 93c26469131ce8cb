#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shared/control_delegates.h"
#include "shared/native_window.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_delegates.h"
#include "viewshell/app/i_host_port.h"
#include "viewshell/app/s_main_screen.h"
#include "viewshell/app/s_windows_gui_mgr.h"
#include "viewshell/core/s_profile_settings.h"

namespace s_core::s_graph {
class i_double_buffer;
class i_gl_target;
} // namespace s_core::s_graph
namespace s_core::s_resources {
class i_theme_mgr;
}
namespace s_core::s_proto {
class i_storage_packets;
}
namespace s_core::s_devices {
class i_device;
}

namespace s_core {

class i_main;
class i_window;
class s_echosounder_mgr;

// What the parts of the application share, held by the root (s_viewshell):
// the host port, the services the main controller hands out at the start,
// the screen's panels, the dialogs, the two bundles, the settings held and
// the folders. The UI thread alone touches it, but for the server state
// (under its lock) and post (any thread).
struct s_shell_context {
  s_shell_context(const std::wstring& module_folder, std::unique_ptr<s_app::i_host_port> host,
                  const s_gui::s_panel_factories& factories);

  std::unique_ptr<s_app::i_host_port> host;
  const s_gui::s_panel_factories factories;
  s_gui::s_gui_sounder_delegates sounder_bundle;
  s_gui::s_gui_ctrl_delegates ctrl_bundle;
  s_profile_settings settings;
  s_windows_gui_mgr dialogs;
  s_gui::s_main_screen screen;
  // The root's; set before any part runs.
  s_echosounder_mgr* manager = nullptr;

  // Handed out by the main controller at the start, given back at done.
  i_main* main = nullptr;
  s_resources::i_theme_mgr* theme = nullptr;
  s_proto::i_storage_packets* storage = nullptr;
  s_graph::i_double_buffer* renderer = nullptr;
  s_graph::i_gl_target* target = nullptr;
  i_window* window = nullptr;
  native_window hwnd = nullptr;
  // The devices the screen build finds, held until done.
  s_devices::i_device* recorder = nullptr;
  s_devices::i_device* kosval = nullptr;
  s_devices::i_device* ridivi = nullptr;
  s_devices::i_device* timedev = nullptr;

  const std::wstring module_folder;
  std::wstring root_folder;
  std::wstring config_file; // as given to init, in the module folder
  bool embedded = false;
  // This station serves the sharing (its sharing device said so last).
  bool sharing_server = false;
  // The sharing device may take the server's role (its configuration says so).
  bool sharing_may_serve = false;
  // Its own transceivers that answer give it the server's role (forced
  // start): they may answer whatever its role is.
  bool serves_own_sounders = false;

  // Any thread: work for the UI thread's next drawing tick.
  std::function<void(std::function<void()>)> post;

  // The configured user-data folder, read afresh.
  std::wstring userdata_folder() const;
  bool is_player_mode() const;
  // The operator may ping and steer the transceivers from here: the display
  // program, not a client of a sharing server.
  bool local_control_permitted() const;

  // The server state, published as "SSS1" (any thread).
  s_data::s_server_state_struct server_state() const;
  void set_state(const std::function<void(s_data::s_server_state_struct&)>& change);
  void publish_server_state();

private:
  mutable std::mutex m_state_lock; // leaf: guards m_state
  s_data::s_server_state_struct m_state;
};

} // namespace s_core
