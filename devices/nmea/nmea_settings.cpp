/*
 * Turns a device configuration element into s_nmea_settings: the link id, the output period, the
 * input formatters each sensor's group can read, and a list of output formatters without repeats.
 * A bad period is logged and replaced by the default, and a formatter outside its sensor's group
 * is logged and skipped, so one bad entry does not stop the rest being read.
 */
#include "devices/nmea/nmea_settings.h"

#include <algorithm>

#include "devices/nmea/nmea_groups.h"
#include "shared/s_logger.h"

namespace s_core::s_nmea {

namespace {

using namespace s_core::s_logger;

// A formatter name that its sensor's group lists: plain ASCII.
std::string narrow(const std::wstring& name) {
  // Each wide character is cast to char on its own, which keeps the name intact only when it is
  // ASCII, as the group lists' names are.
  return std::string(name.begin(), name.end());
}

} // namespace

uint16_t read_out_period(const std::wstring& device_id, const std::wstring& text) {
  // At most five digits keeps the value below 100000, so stoul cannot throw; "+5" or " 5" fail
  // here though stoul would take them, and "65536" passes here but fails the range check.
  const bool digits = !text.empty() && text.size() <= 5 &&
                      std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  if (digits) {
    const unsigned long value = std::stoul(text);
    if (value <= UINT16_MAX)
      return static_cast<uint16_t>(value);
  }
  // Non-digit text, an empty text and a number above 65535 all end here.
  log_f(L"NMEA device '%s': output period '%s' is not a number of milliseconds up to 65535, %u used", L"", 0,
        WARNING, device_id.c_str(), text.c_str(), unsigned(s_nmea_settings::default_out_period_ms));
  return s_nmea_settings::default_out_period_ms;
}

s_nmea_settings read_nmea_settings(const s_config_node& device) {
  s_nmea_settings s;
  // Children are taken in document order: a later link or out_period overwrites an earlier one,
  // while nmea_in entries add up.
  for (const s_config_node& child : device.children) {
    if (child.name == L"link") {
      s.link_id = child.get_prop(L"id");
    } else if (child.name == L"out_period") {
      s.out_period_ms = read_out_period(device.get_prop(L"id"), child.get_prop(L"ms"));
    } else if (child.name == L"nmea_in") {
      for (const s_config_node& sensor : child.children) {
        if (sensor.name != L"sensor")
          continue;
        const std::wstring id = sensor.get_prop(L"id");
        // A sensor id that names no input group is skipped without a warning.
        const e_nmea_sensor which = nmea_input_sensor(id);
        if (which == sensor_count)
          continue;
        for (const s_config_node& formatter : sensor.children) {
          // A sentence its sensor cannot decode would only hold the choice
          // and never deliver.
          if (!nmea_input_group_has(id, formatter.name)) {
            log_f(L"NMEA device '%s': sensor '%s' cannot read '%s' sentences, not taken", L"", 0, WARNING,
                  device.get_prop(L"id").c_str(), id.c_str(), formatter.name.c_str());
            continue;
          }
          // Repeats are kept here, unlike the output list.
          s.inputs[which].push_back(narrow(formatter.name));
        }
      }
    } else if (child.name == L"nmea_out") {
      // Output sensor ids are not checked; every formatter under any sensor joins one list, and a
      // name's first appearance fixes its place.
      for (const s_config_node& sensor : child.children) {
        if (sensor.name != L"sensor")
          continue;
        for (const s_config_node& formatter : sensor.children)
          if (std::find(s.outputs.begin(), s.outputs.end(), formatter.name) == s.outputs.end())
            s.outputs.push_back(formatter.name);
      }
    }
  }
  return s;
}

} // namespace s_core::s_nmea
