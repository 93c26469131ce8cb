#pragma once
#include "platform/wxdialogs/xrc_resources.h"

namespace s_core::s_relaytray {

// Resource ids: the dialogs' names in relaytray.xrc and their controls'.
enum e_resource_id : int {
  id_about_dialog = 100,
  id_about_command = 16, // "&About..." of the window menu
  id_relay_dialog = 102,
  id_program_icon = 128,
  id_port_serial = 1000,
  id_port_lan = 1001,
  id_port_mailslots = 1002,
  id_port_virtual = 1003,
  id_port_settings = 1004,
  id_port_disabled = 1005,
  id_exit = 1006,
  id_start = 1009,
  id_status = 1010,     // the start-up's and the relay's state, as the user reads it
  id_about_icon = 1011, // the program icon in the About box
};

// The dialogs of relaytray.xrc, made at the first call (after the toolkit has
// started) and kept for the rest of the run.
const s_dialogs::s_xrc_resources& dialog_resources();

} // namespace s_core::s_relaytray
