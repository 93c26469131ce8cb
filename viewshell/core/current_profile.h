#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
// without a store. Whether the file holds the record now.
bool save_current_profile(i_profile* store, const wchar_t* path, const wchar_t* password,
                          const s_profile_settings& record);
// The same with the record's blob.
bool save_current_profile(i_profile* store, const wchar_t* path, const wchar_t* password,
                          const std::vector<uint8_t>& blob);

// What reading a profile file found.
enum class e_profile_read {
  loaded,       // the record was read
  no_store,     // nothing was asked
  missing,      // no file yet: logged at INFO, nothing is wrong
  unreadable,   // a file that cannot be opened (its permissions): logged
  damaged,      // the store refused the file (container, digest): logged
  other_format, // a blob of another format or version: logged
};

// Reads the file into `out` (the defaults of what the blob lacks) and logs
// what went wrong.
e_profile_read read_current_profile(i_profile* store, const wchar_t* path, s_profile_settings& out);

// Loads the file and applies what it holds (with the panel position). When
// the store cannot load it, `current` is applied instead, so the display and
// the transceivers still get a full set of settings; a blob of another
// format or version is logged and nothing is applied. Nothing happens
// without a store.
e_profile_read load_current_profile(i_profile* store, const wchar_t* path, const s_profile_settings& current,
                                    const s_profile_targets& to);

// A current profile file that cannot be read goes aside as `path` + ".bad"
// (an older one of that name is replaced), so the operator's file is kept
// and a new one can be saved in its place. The new name, logged; empty,
// with the reason logged, when it could not be moved.
std::wstring keep_profile_aside(const std::wstring& path);

} // namespace s_core
