#include "devices/nmea/nmea_groups.h"

#include <cwchar>

namespace s_core::s_nmea {

namespace {

const wchar_t* const time_formatters[] = {L"RMC", L"GNS", L"GGA", L"GLL", L"ZDA", nullptr};
const wchar_t* const date_formatters[] = {L"RMC", L"ZDA", nullptr};
const wchar_t* const coordinate_formatters[] = {L"RMC", L"GNS", L"GGA", L"GLL", nullptr};
const wchar_t* const vtg_formatters[] = {L"VTG", nullptr};
const wchar_t* const mtw_formatters[] = {L"MTW", nullptr};
const wchar_t* const dbt_formatters[] = {L"DBT", nullptr};
const wchar_t* const tpt_formatters[] = {L"TPT", nullptr};
const wchar_t* const tfi_formatters[] = {L"TFI", nullptr};

const s_nmea_group time_group{L"Time", time_formatters, 0};
const s_nmea_group date_group{L"Date", date_formatters, 0};
const s_nmea_group coordinates_group{L"Coordinates", coordinate_formatters, 0};
const s_nmea_group speed_group{L"Speed", vtg_formatters, 0};
const s_nmea_group heading_group{L"Heading", vtg_formatters, 0};
const s_nmea_group water_group{L"Tmp. Water", mtw_formatters, 0};
const s_nmea_group sounder_depth_group{L"Sounder Depth", dbt_formatters, 1};
const s_nmea_group trawl_depth_group{L"TS Depth", dbt_formatters, 1};
const s_nmea_group trawl_position_group{L"TS Position", tpt_formatters, 1};
const s_nmea_group catch_group{L"TS Catch Sensor", tfi_formatters, 1};

} // namespace

const s_nmea_group* const nmea_groups[] = {
    &time_group,  &date_group,          &coordinates_group, &speed_group,          &heading_group,
    &water_group, &sounder_depth_group, &trawl_depth_group, &trawl_position_group, &catch_group,
    nullptr,
};

} // namespace s_core::s_nmea

namespace s_core::s_nmea {

namespace {

// The block handed out lives as long as the module, like the table.
const nmea_group_table table_address = nmea_groups;

} // namespace

bool nmea_input_group_has(const std::wstring& group, const std::wstring& formatter) {
  for (const s_nmea_group* const* g = nmea_groups; *g; ++g) {
    if ((*g)->is_output || group != (*g)->name)
      continue;
    for (const wchar_t* const* f = (*g)->formatters; *f; ++f)
      if (formatter == *f)
        return true;
  }
  return false;
}

bool query_nmea_groups(const wchar_t* name, s_variant* value) {
  if (!name || !value || std::wcscmp(name, L"groups") != 0)
    return false;
  value->set_blob_ref(const_cast<nmea_group_table*>(&table_address), sizeof table_address);
  return true;
}

} // namespace s_core::s_nmea
