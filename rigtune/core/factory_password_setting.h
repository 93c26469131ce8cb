#pragma once
#include <string>

namespace s_core::s_rigtune {

// The factory service password setting, one for the configuration utility
// and the display program's settings dialogs: the key
// "factory_service_password" of the utility's framework settings (vendor
// "Zorvik", application "rigtune"; on Linux the file ~/.rigtune), by default
// factory_service_password. Read whenever it is needed; never logged.
inline constexpr char factory_password_vendor[] = "Zorvik";
inline constexpr char factory_password_application[] = "rigtune";
inline constexpr char factory_password_key[] = "factory_service_password";

std::wstring factory_password_setting();

} // namespace s_core::s_rigtune
