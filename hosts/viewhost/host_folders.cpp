/*
 * Builds a host's log path from the folder above the module folder, for example "/opt/kvr/bin/"
 * gives "/opt/kvr/" joined with "Logs/name".
 */
#include "hosts/viewhost/host_folders.h"

#include "platform/paths.h"

namespace s_core::s_viewhost {

std::wstring host_log_file(const std::wstring& module_folder, const std::wstring& name) {
  std::wstring folder = module_folder;
  // The size check keeps a lone separator, so "/" is not emptied.
  while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\'))
    folder.pop_back();
  const size_t separator = folder.find_last_of(L"/\\");
  // With no separator left, the folder becomes empty and the log path is just Logs/name.
  folder.erase(separator == std::wstring::npos ? 0 : separator + 1);
  return s_platform::join_path(folder, L"Logs/" + name);
}

} // namespace s_core::s_viewhost
