/*
 * Holds the NMEA device's sentence groups as static tables: six input groups indexed by
 * e_nmea_sensor, four further groups with their own formatter lists, and the null-terminated
 * nmea_groups list pointing into both. Lookups by sensor or by group name search the input groups
 * only, and the tuner query hands out the address of the whole list.
 */
#include "devices/nmea/nmea_groups.h"

#include <cwchar>

namespace s_core::s_nmea {

namespace {

const wchar_t* const dbt_formatters[] = {L"DBT", nullptr};
const wchar_t* const tpt_formatters[] = {L"TPT", nullptr};
const wchar_t* const tfi_formatters[] = {L"TFI", nullptr};

// In the order of e_nmea_sensor.
const s_nmea_group input_groups[sensor_count] = {
    {L"Coordinates", position_formatters, 0},
    {L"Date", date_formatters, 0},
    {L"Time", time_formatters, 0},
    {L"Speed", vtg_formatters, 0},
    {L"Heading", vtg_formatters, 0},
    {L"Tmp. Water", mtw_formatters, 0},
};

// The sounder and trawl depth groups share one list, so both read only DBT.
const s_nmea_group sounder_depth_group{L"Sounder Depth", dbt_formatters, 1};
const s_nmea_group trawl_depth_group{L"TS Depth", dbt_formatters, 1};
const s_nmea_group trawl_position_group{L"TS Position", tpt_formatters, 1};
const s_nmea_group catch_group{L"TS Catch Sensor", tfi_formatters, 1};

} // namespace

// Input groups appear here as time, date, coordinates, not in enum order; since the entries are
// addresses into input_groups, that table must stay in e_nmea_sensor order.
const s_nmea_group* const nmea_groups[] = {
    &input_groups[sensor_time],
    &input_groups[sensor_date],
    &input_groups[sensor_coordinates],
    &input_groups[sensor_log],
    &input_groups[sensor_gyro],
    &input_groups[sensor_temperature],
    &sounder_depth_group,
    &trawl_depth_group,
    &trawl_position_group,
    &catch_group,
    nullptr,
};

} // namespace s_core::s_nmea

namespace s_core::s_nmea {

namespace {

// The block handed out lives as long as the module, like the table.
const nmea_group_table table_address = nmea_groups;

} // namespace

// which must be below sensor_count; sensor_count itself would index past the table.
const s_nmea_group& nmea_input_group(e_nmea_sensor which) {
  return input_groups[which];
}

// A miss yields sensor_count, which every caller here tests before indexing.
e_nmea_sensor nmea_input_sensor(const std::wstring& group) {
  for (unsigned i = 0; i < sensor_count; ++i)
    if (group == input_groups[i].name)
      return e_nmea_sensor(i);
  return sensor_count;
}

// An unknown group name answers false before any formatter is compared.
bool nmea_input_group_has(const std::wstring& group, const std::wstring& formatter) {
  const e_nmea_sensor which = nmea_input_sensor(group);
  if (which == sensor_count)
    return false;
  for (const wchar_t* const* f = input_groups[which].formatters; *f; ++f)
    if (formatter == *f)
      return true;
  return false;
}

bool query_nmea_groups(const wchar_t* name, s_variant* value) {
  if (!name || !value || std::wcscmp(name, L"groups") != 0)
    return false;
  value->set_blob_ref(const_cast<nmea_group_table*>(&table_address), sizeof table_address);
  return true;
}

} // namespace s_core::s_nmea
