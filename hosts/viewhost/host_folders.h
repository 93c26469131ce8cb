#pragma once
#include <string>

namespace s_core::s_viewhost {

// The log file of a host: `name` in the Logs folder beside the program
// folder (the folder above `module_folder`, which ends with a separator).
// The folder is the one above whatever the program folder is called, not
// the folder less its last four characters, which only holds for "bin/".
std::wstring host_log_file(const std::wstring& module_folder, const std::wstring& name);

} // namespace s_core::s_viewhost
