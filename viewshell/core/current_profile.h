#pragma once
#include <cstdint>
#include <string>

#include "shared/i_profile.h"
#include "viewshell/core/profile_apply.h"
#include "viewshell/core/s_profile_settings.h"

// The current profile file: the settings record saved through the profile
// store, and loaded and applied again.
namespace s_core {

// A store result code as the log shows it: its four characters quoted,
// high byte first ("'P','P','N','C'").
std::wstring format_result_code(uint32_t code);

// Saves `record` into the file under the password. Pass a copy taken with
// s_echosounder_mgr::copy_settings when it is the application's own record.
// A store error is logged; the file then keeps what it held. Nothing happens
// without a store.
void save_current_profile(i_profile* store, const wchar_t* path, const wchar_t* password,
                          const s_profile_settings& record);

// Loads the file and applies what it holds (with the panel position). When
// the store cannot load it, `current` is applied instead, so the display and
// the transceivers still get a full set of settings; a blob of another
// format or version is logged and nothing is applied. Nothing happens
// without a store. True when the file may be written back later: it was
// read, or there is none yet. A file that exists but could not be read
// (damaged, another format, unreadable) is the operator's and stays as it is.
bool load_current_profile(i_profile* store, const wchar_t* path, const s_profile_settings& current,
                          const s_profile_targets& to);

} // namespace s_core
