/*
 * Keeps the shared context's few behaviours: it takes the host and factories at construction,
 * reads the user-data folder from the controller's configuration, answers mode and local-control
 * questions from the manager and flags, and guards the server state with its lock so any thread
 * may read, change or publish it.
 */
#include "viewshell/app/s_shell_context.h"

#include "shared/i_config.h"
#include "shared/i_main.h"
#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

s_shell_context::s_shell_context(const std::wstring& module_folder, std::unique_ptr<s_app::i_host_port> host,
                                 const s_gui::s_panel_factories& factories)
    : host(std::move(host)), factories(factories), module_folder(module_folder) {}

std::wstring s_shell_context::userdata_folder() const {
  // With no controller (before init or after done) the folder is empty.
  if (!main)
    return std::wstring();
  i_config* config = main->get_config();
  std::wstring folder;
  if (config) {
    if (const wchar_t* path = config->get_userdata_path())
      folder = path;
    // The configuration reference is given back once the path is copied.
    config->release();
  }
  return folder;
}

bool s_shell_context::is_player_mode() const {
  return manager->get_work_mode() == s_echosounder_mgr::work_mode_player;
}

bool s_shell_context::local_control_permitted() const {
  // A station whose sharing device does not serve is refused.
  return !embedded && (!ridivi || sharing_server);
}

s_data::s_server_state_struct s_shell_context::server_state() const {
  std::lock_guard<std::mutex> lock(m_state_lock);
  return m_state;
}

void s_shell_context::set_state(const std::function<void(s_data::s_server_state_struct&)>& change) {
  std::lock_guard<std::mutex> lock(m_state_lock);
  change(m_state);
}

void s_shell_context::publish_server_state() {
  if (!storage)
    return;
  // Copied under the lock, so storage sends without holding it.
  const s_data::s_server_state_struct state = server_state();
  storage->put_data(s_proto::packet_type::sss1, state, 0);
}

} // namespace s_core
