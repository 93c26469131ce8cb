/*
 * Resolves a configured link module path to a file found only in the program folder's links
 * subfolder.
 */
#include "wirehub/module_path.h"

#include "platform/paths.h"

namespace s_core::s_io {

bool link_module_file(const std::wstring& program_folder, const std::wstring& path, std::wstring& file) {
  return s_platform::resolve_module_file(program_folder, path, L"links", file);
}

} // namespace s_core::s_io
