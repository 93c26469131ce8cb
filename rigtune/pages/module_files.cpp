/*
 * Finds the language and theme modules below the program folder and reads each one's title by
 * loading it. list_files gives the candidate files by extension, and get_file_name reduces each
 * one to its name. read_module_titles then resolves the folder-relative path, opens the module,
 * and calls its title function only when the factory symbol is also present.
 */
#include "rigtune/pages/module_files.h"

#include <cwchar>
#include <filesystem>

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/utf16.h"
#include "shared/s_logger.h"

namespace s_core::s_rigtune {
using namespace s_logger;

const s_module_kind language_modules{L"language", L".lng", "get_language_title", "create_language_object",
                                     L"Cannot load language module: '%s', err: '%d'"};
const s_module_kind theme_modules{L"themes", L".thm", "get_theme_title", "create_theme_object",
                                  L"Cannot load theme module: '%s', err: '%d'"};

namespace {

// A title longer than this is cut: a list entry, not a text to trust.
constexpr size_t max_title = 256;

bool ends_with(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::wstring get_program_folder() {
  std::wstring folder = s_platform::program_folder();
  // A trailing '/' is dropped, except when the folder is the root "/" itself.
  if (folder.size() > 1 && folder.back() == L'/')
    folder.pop_back();
  return folder;
}

void get_file_name(const std::wstring& path, std::wstring& name) {
  // A backslash is preferred: "a/b\c" gives "c", but "a\b/c" gives "b/c".
  size_t cut = path.rfind(L'\\');
  if (cut == std::wstring::npos)
    cut = path.rfind(L'/');
  if (cut != std::wstring::npos)
    name = path.substr(cut + 1);
}

void list_files(std::vector<std::wstring>& files, const std::wstring& folder, const std::wstring& extension) {
  files.clear();
  std::error_code error;
  // Any listing error ends the loop, keeping the files found so far.
  for (std::filesystem::directory_iterator it(s_platform::native_path(folder), error), end;
       !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error))
      continue;
    const std::wstring name = s_platform::from_utf8(it->path().filename().string());
    // The comparison is case-sensitive, so a ".LNG" file does not match ".lng".
    if (ends_with(name, extension))
      files.push_back(s_platform::join_path(folder, name));
  }
}

std::vector<s_module_title> read_module_titles(const std::wstring& program_folder,
                                               const s_module_kind& kind) {
  std::vector<s_module_title> titles;
  std::vector<std::wstring> files;
  list_files(files, s_platform::join_path(program_folder, kind.folder), kind.extension);
  for (const std::wstring& file : files) {
    std::wstring name;
    get_file_name(file, name);
    const std::wstring relative = std::wstring(kind.folder) + L"/" + name;
    std::wstring resolved;
    // A path that the platform will not resolve inside the kind's folder is logged and skipped.
    if (!s_platform::resolve_module_file(program_folder, relative, kind.folder, resolved)) {
      log_f(L"Module path refused: '%s'", L"", 0, ERROR, file.c_str());
      continue;
    }
    s_platform::s_dynlib module;
    const wchar_t* (*title)() = nullptr;
    const wchar_t* text = nullptr;
    const bool opened = module.open(resolved);
    if (opened) {
      title = module.function<const wchar_t* (*)()>(kind.title_function);
      if (title && module.symbol(kind.factory_function))
        text = title();
    }
    if (!text) {
      // The error number is 0 when the module opened but lacks one of the functions.
      log_f(kind.failure, L"", 0, ERROR, file.c_str(), opened ? 0 : module.error_code());
      log_f(L"Loader error: '%s'", L"", 0, ERROR, module.error().c_str());
      continue;
    }
    // The title is copied while the module is still open, and at most 256 characters are taken.
    titles.push_back({std::wstring(text, wcsnlen(text, max_title)), relative});
  }
  return titles;
}

} // namespace s_core::s_rigtune
