#pragma once
#include <string>

// The folders and files the application derives from its module folder M
// (the host's program folder with its separator, such as ".../bin/") and the
// root folder R above it (M less its last 4 characters).
namespace s_core::s_app {

std::wstring root_folder_of(const std::wstring& module_folder);

// M + "profile.dat" for the display program, M + "profiles.dat" embedded.
std::wstring profile_file_of(const std::wstring& module_folder, bool embedded);

// Screenshots and slides: the configured user-data folder when it is not
// empty (with a '/' after it when it ends in no separator), else
// R + "Data/Pictures/".
std::wstring pictures_folder_of(const std::wstring& root_folder, const std::wstring& userdata);

// The recorder's target and the play list: the user-data folder when it is
// not empty, else R + "Data/EchoData/".
std::wstring records_folder_of(const std::wstring& root_folder, const std::wstring& userdata);

// Makes a data folder, and the folders above it, when it is missing: a bare
// installation has none, and the recorder and the screenshots would then
// fail on every file. False, with a WARNING naming the folder and the
// reason, when it cannot be made.
bool make_folder(const std::wstring& folder);

// Named profiles: R + "Profiles/".
std::wstring profiles_folder_of(const std::wstring& root_folder);

// A screenshot's file name from the local time: day, month, hour, minute,
// second as "DDMM-hhmm-ss.jpg".
std::wstring screenshot_name_of(int day, int month, int hour, int minute, int second);

} // namespace s_core::s_app
