#include "wirehub/module_path.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "platform/utf16.h"

namespace s_core::s_io {
namespace fs = std::filesystem;

namespace {

// The folder without symbolic links, so the configuration's spelling of the
// program folder and the loader's compare equal.
fs::path real_folder(const fs::path& folder) {
  std::error_code ignored;
  const fs::path real = fs::weakly_canonical(folder, ignored);
  return real.empty() ? folder.lexically_normal() : real;
}

} // namespace

bool link_module_file(const std::wstring& program_folder, const std::wstring& path, std::wstring& file) {
  std::wstring relative = path;
  for (auto& c : relative)
    if (c == L'\\')
      c = L'/';
  if (!relative.empty() && relative.front() == L'/') {
    const fs::path full(s_platform::native_path(relative));
    if (!full.has_filename())
      return false;
    const fs::path inside = (real_folder(full.parent_path()) / full.filename())
                                .lexically_relative(real_folder(s_platform::native_path(program_folder)));
    if (inside.empty() || *inside.begin() == "..")
      return false;
    relative = s_platform::from_utf8(inside.generic_string());
  }
  return s_platform::resolve_under(program_folder, relative, L"links", file);
}

} // namespace s_core::s_io
