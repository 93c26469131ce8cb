#pragma once
#include <string>

// The device and link modules the configuration utility knows: which module
// file a device type or a port type uses, and the order in which they load.
namespace s_core::s_rigtune {

// Type names of the device kinds.
inline constexpr wchar_t type_sounder[] = L"KTRBn";
inline constexpr wchar_t type_nmea[] = L"NMEA";
inline constexpr wchar_t type_player[] = L"PLAYER";
inline constexpr wchar_t type_recorder[] = L"RECORDER";
inline constexpr wchar_t type_time[] = L"TIMEDEV";
inline constexpr wchar_t type_kosval[] = L"KOSVAL";
inline constexpr wchar_t type_ridivi[] = L"RIDIVI";
inline constexpr wchar_t type_recaster[] = L"RECASTER";

// The module path of a device type, relative to the program folder
// ("devices/pingnode.dev" for "KTRBn"); empty for any other name.
std::wstring device_module_path(const std::wstring& type_name);

// The module path of a port type ("LAN", "COM", "MSL", "VMP"); empty for any
// other type.
std::wstring link_module_path(const std::wstring& port_type);

// Null-terminated lists of the module paths in loading order.
extern const wchar_t* const device_modules_in_load_order[];
extern const wchar_t* const link_modules_in_load_order[];

// Whether a module path, as written in the configuration, is one the
// utility edits (compared exactly, letter case included).
bool is_known_device_module(const std::wstring& module_path);
bool is_known_link_module(const std::wstring& module_path);

} // namespace s_core::s_rigtune
