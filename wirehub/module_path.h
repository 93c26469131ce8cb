#pragma once
#include <string>

#include "shared/export.h"

namespace s_core::s_io {

// The file of a link module named by the configuration: a path relative to
// the program folder, or an absolute one inside it, that lies in its links
// folder. Anything else (another folder, "..", a path outside) is refused.
KVR_EXPORT bool link_module_file(const std::wstring& program_folder, const std::wstring& path,
                                 std::wstring& file);

} // namespace s_core::s_io
