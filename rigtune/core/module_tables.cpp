/*
 * Two fixed tables pair each device type name and each port type name with its module path, and
 * the lookups scan them in order: by name to get a path, or by path to test whether a module is
 * one the utility edits. An unmatched name gives an empty path, and names and paths are compared
 * exactly. The load-order lists are kept apart from the tables and follow their own order.
 */
#include "rigtune/core/module_tables.h"

namespace s_core::s_rigtune {
namespace {

struct s_module_row {
  const wchar_t* name;
  const wchar_t* path;
};

constexpr s_module_row device_rows[] = {
    {type_sounder, L"devices/pingnode.dev"}, {type_nmea, L"devices/nmea.dev"},
    {type_player, L"devices/echodeck.dev"},  {type_recorder, L"devices/recorder.dev"},
    {type_time, L"devices/time.dev"},        {type_kosval, L"devices/kosval.dev"},
    {type_ridivi, L"devices/fleetcast.dev"}, {type_recaster, L"devices/recaster.dev"},
};

constexpr s_module_row link_rows[] = {
    {L"LAN", L"links/ipwire.lci"},
    {L"COM", L"links/comwire.lci"},
    {L"MSL", L"links/postwire.lci"},
    {L"VMP", L"links/tapwire.lci"},
};

// The first matching row wins: "COM" gives "links/comwire.lci", while "com" gives an empty path.
template <size_t N> std::wstring path_of(const s_module_row (&rows)[N], const std::wstring& name) {
  for (const s_module_row& row : rows)
    if (name == row.name)
      return row.path;
  return {};
}

template <size_t N> bool has_path(const s_module_row (&rows)[N], const std::wstring& path) {
  for (const s_module_row& row : rows)
    if (path == row.path)
      return true;
  return false;
}

} // namespace

// Readers stop at the closing nullptr; a module added here gets no row in the lookup tables above.
const wchar_t* const device_modules_in_load_order[] = {
    L"devices/nmea.dev",      L"devices/echodeck.dev", L"devices/pingnode.dev",
    L"devices/recorder.dev",  L"devices/time.dev",     L"devices/kosval.dev",
    L"devices/fleetcast.dev", L"devices/recaster.dev", nullptr,
};

const wchar_t* const link_modules_in_load_order[] = {
    L"links/comwire.lci", L"links/ipwire.lci", L"links/postwire.lci", L"links/tapwire.lci", nullptr,
};

std::wstring device_module_path(const std::wstring& type_name) {
  return path_of(device_rows, type_name);
}

std::wstring link_module_path(const std::wstring& port_type) {
  return path_of(link_rows, port_type);
}

bool is_known_device_module(const std::wstring& module_path) {
  return has_path(device_rows, module_path);
}

bool is_known_link_module(const std::wstring& module_path) {
  return has_path(link_rows, module_path);
}

} // namespace s_core::s_rigtune
