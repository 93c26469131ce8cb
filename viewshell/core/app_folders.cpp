#include "viewshell/core/app_folders.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "platform/wformat.h"
#include "shared/s_logger.h"

namespace s_core::s_app {

namespace {
// "bin/": the program folder's own name and separator.
constexpr size_t program_folder_name = 4;

// A configured folder as a folder: the recorder and the screenshots put
// their file names straight after it, so one typed without its separator
// would name files beside it.
std::wstring as_folder(const std::wstring& folder) {
  return folder.back() == L'/' || folder.back() == L'\\' ? folder : folder + L'/';
}
} // namespace

std::wstring root_folder_of(const std::wstring& module_folder) {
  if (module_folder.size() < program_folder_name)
    return std::wstring();
  return module_folder.substr(0, module_folder.size() - program_folder_name);
}

std::wstring profile_file_of(const std::wstring& module_folder, bool embedded) {
  return s_platform::join_path(module_folder, embedded ? L"profiles.dat" : L"profile.dat");
}

std::wstring pictures_folder_of(const std::wstring& root_folder, const std::wstring& userdata) {
  return userdata.empty() ? s_platform::join_path(root_folder, L"Data\\Pictures\\") : as_folder(userdata);
}

std::wstring records_folder_of(const std::wstring& root_folder, const std::wstring& userdata) {
  return userdata.empty() ? s_platform::join_path(root_folder, L"Data\\EchoData\\") : as_folder(userdata);
}

bool make_folder(const std::wstring& folder) {
  std::error_code error;
  std::filesystem::create_directories(s_platform::native_path(folder), error);
  if (!error)
    return true;
  s_logger::log_f(L"Cannot create folder '%s' (%S)", L"", 0, s_logger::WARNING, folder.c_str(),
                  error.message().c_str());
  return false;
}

std::wstring profiles_folder_of(const std::wstring& root_folder) {
  return s_platform::join_path(root_folder, L"Profiles\\");
}

std::wstring screenshot_name_of(int day, int month, int hour, int minute, int second) {
  return s_platform::format_wide(64, L"%.2d%.2d-%.2d%.2d-%.2d.jpg", day, month, hour, minute, second);
}

} // namespace s_core::s_app
