#include "platform/paths.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/utf16.h"

namespace s_core::s_platform {
namespace {

std::wstring folder_of(const std::string& file) {
  const auto slash = file.rfind('/');
  if (slash == std::string::npos)
    return L"./";
  return from_utf8(file.substr(0, slash + 1));
}

std::wstring with_slashes(std::wstring s) {
  for (auto& c : s)
    if (c == L'\\')
      c = L'/';
  return s;
}

// The folder without symbolic links, so that the configuration's spelling of
// the program folder and the loader's compare equal.
std::filesystem::path real_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder, ignored);
  return real.empty() ? folder.lexically_normal() : real;
}

} // namespace

std::wstring program_folder() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0)
    return L"./";
  return folder_of(std::string(buf.data(), size_t(n)));
}

std::wstring module_folder(const void* address) {
  Dl_info info{};
  if (!::dladdr(address, &info) || !info.dli_fname)
    return program_folder();
  std::string file = info.dli_fname;
  if (file.find('/') == std::string::npos)
    return program_folder();
  return folder_of(file);
}

std::wstring join_path(const std::wstring& folder, const std::wstring& relative) {
  std::wstring a = with_slashes(folder);
  std::wstring b = with_slashes(relative);
  if (a.empty())
    return b;
  if (a.back() != L'/')
    a += L'/';
  while (!b.empty() && b.front() == L'/')
    b.erase(0, 1);
  return a + b;
}

bool resolve_under(const std::wstring& base, const std::wstring& relative,
                   const std::wstring& required_folder, std::wstring& out) {
  const std::wstring rel = with_slashes(relative);
  if (rel.empty() || rel.front() == L'/')
    return false;
  if (rel.size() >= 2 && rel[1] == L':')
    return false;
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= rel.size()) {
    const size_t end = rel.find(L'/', start);
    const std::wstring part = rel.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (part == L"..")
      return false;
    if (!part.empty() && part != L".")
      parts.push_back(part);
    if (end == std::wstring::npos)
      break;
    start = end + 1;
  }
  if (parts.empty())
    return false;
  if (!required_folder.empty() && (parts.size() < 2 || parts.front() != required_folder))
    return false;
  std::wstring joined;
  for (size_t i = 0; i < parts.size(); ++i)
    joined += (i ? L"/" : L"") + parts[i];
  out = join_path(base, joined);
  return true;
}

bool resolve_module_file(const std::wstring& program_folder, const std::wstring& path,
                         const std::wstring& folder, std::wstring& file) {
  namespace fs = std::filesystem;
  std::wstring relative = with_slashes(path);
  if (!relative.empty() && relative.front() == L'/') {
    const fs::path full(native_path(relative));
    if (!full.has_filename())
      return false;
    for (const auto& part : full)
      if (part == "..")
        return false;
    // The program folder may be spelled through a link: find the ancestor
    // that is the program folder and take the rest as written.
    const fs::path program = real_folder(native_path(program_folder));
    fs::path inside;
    for (fs::path a = full.parent_path(); !a.empty() && a != a.root_path(); a = a.parent_path())
      if (real_folder(a) == program) {
        inside = full.lexically_relative(a);
        break;
      }
    if (inside.empty())
      return false;
    relative = from_utf8(inside.generic_string());
  }
  std::wstring resolved;
  if (!resolve_under(program_folder, relative, folder, resolved))
    return false;
  // The module file itself, links resolved, lies in the plug-in folder, links
  // resolved the same way: a plug-in folder that is itself a link is fine, a
  // link inside it (to a folder or to the file) that leads elsewhere is not.
  const fs::path plugins = real_folder(native_path(join_path(program_folder, folder)));
  const fs::path where = real_folder(fs::path(native_path(resolved))).lexically_relative(plugins);
  if (where.empty() || where == "." || *where.begin() == "..")
    return false;
  file = resolved;
  return true;
}

std::string native_path(const std::wstring& path) {
  return to_utf8(with_slashes(path));
}

} // namespace s_core::s_platform
