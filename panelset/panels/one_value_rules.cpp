/*
 * Holds the rules the one-value panels apply: extractors that take a reading out of a packet or
 * reject it, the status-message codes that clear a panel's value, and the value texts. Each
 * s_number_panel_kind ties one packet type to its extractor, loss rule, text keys, format, binding
 * and age limit. A panel passes each packet of that type to value_of and each status message to
 * is_loss.
 */
#include "panelset/panels/one_value_rules.h"

#include "platform/wformat.h"
#include "shared/packet_types.h"

namespace s_core::s_gui {
namespace types = s_proto::packet_type;
using s_data::s_message_struct;

namespace {

// The size limit handed to every format_wide call below.
constexpr size_t text_limit = 63;

// The packet's data must be a T; each kind pairs its packet type with the extractor that reads
// that type.
template <class T> const T& payload(s_proto::i_packet& packet) {
  return *static_cast<const T*>(packet.get_data());
}

bool contains(const uint32_t* codes, int count, uint32_t code) {
  for (int i = 0; i < count; ++i)
    if (codes[i] == code)
      return true;
  return false;
}

// Water temperature: a transceiver's thermistor (any kind but the trawl
// sensor's), or the ship's own instrument (NMEA names no device).
std::optional<s_reading> water_temperature(s_proto::i_packet& packet) {
  const auto& t = payload<s_data::s_temperature_struct>(packet);
  if (t.source_kind == 2)
    return std::nullopt;
  if (!t.source_id.empty())
    return s_reading{t.temperature, t.source_id};
  // With no device named, only kind 0 counts. For example, kind 1 with an empty id gives no
  // reading.
  if (t.source_kind == 0)
    return s_reading{t.temperature, {}};
  return std::nullopt;
}

std::optional<s_reading> trawl_temperature(s_proto::i_packet& packet) {
  const auto& t = payload<s_data::s_temperature_struct>(packet);
  // A trawl reading needs the trawl kind and a device id, so a panel can bind to that transceiver.
  if (t.source_kind != 2 || t.source_id.empty())
    return std::nullopt;
  return s_reading{t.temperature, t.source_id};
}

std::optional<s_reading> trawl_depth(s_proto::i_packet& packet) {
  const auto& d = payload<s_data::s_trawl_depth_struct>(packet);
  if (d.source_id.empty())
    return std::nullopt;
  return s_reading{d.depth, d.source_id};
}

// Any packet of the type gives a reading with no source, so speed and course panels take every
// one.
std::optional<s_reading> speed(s_proto::i_packet& packet) {
  return s_reading{payload<s_data::s_speed_struct>(packet).speed, {}};
}

std::optional<s_reading> course(s_proto::i_packet& packet) {
  return s_reading{payload<s_data::s_heading_struct>(packet).course, {}};
}

} // namespace

// A cleared condition never counts. Any-device codes match whatever the message's text is;
// own-device codes match only when the text equals the panel's device. For example, water_loss
// clears on code 35 from anyone, but on code 2 only for the panel bound to that device.
bool is_loss(const s_loss_rule& rule, const s_message_struct& message, const std::wstring& device) {
  if (message.flags & s_message_struct::condition_cleared)
    return false;
  return contains(rule.any_device, rule.any_count, message.code) ||
         (contains(rule.own_device, rule.own_count, message.code) && message.text == device);
}

// Each count must equal the number of codes listed, since contains reads only that many entries.
const s_loss_rule time_loss{{31, 32}, 2, {}, 0};
const s_loss_rule position_loss{{30}, 1, {}, 0};
const s_loss_rule speed_loss{{33}, 1, {}, 0};
const s_loss_rule heading_loss{{34}, 1, {}, 0};
const s_loss_rule water_loss{{35}, 1, {2}, 1};
const s_loss_rule trawl_temp_loss{{}, 0, {0, 12, 13, 14, 15, 16}, 6};
const s_loss_rule trawl_depth_loss{{}, 0, {0, 11, 13, 14, 15, 16}, 6};
const s_loss_rule catch_loss{{}, 0, {0, 10, 13, 14, 15, 16}, 6};

// The ship's instruments age as their NMEA sensors are watched; a trawl
// sonar's readings come with its lines, a few a second.
const s_number_panel_kind speed_panel_kind{types::spd1.code, speed,     &speed_loss,     "sog",
                                           "knot",           L"%.1f%s", e_binding::none, 10000};
const s_number_panel_kind heading_panel_kind{types::hdg1.code, course,        &heading_loss,   "cog",
                                             nullptr,          L"%.1f\u00b0", e_binding::none, 10000};
const s_number_panel_kind water_temperature_kind{
    types::tpw1.code, water_temperature, &water_loss,        "tmp",
    nullptr,          L"%.1f \u00b0C",   e_binding::channel, 10000};
const s_number_panel_kind trawl_temperature_kind{
    types::tpw1.code, trawl_temperature, &trawl_temp_loss, "tmpt",
    nullptr,          L"%.1f \u00b0C",   e_binding::trawl, 5000};
const s_number_panel_kind trawl_depth_kind{
    types::tds1.code, trawl_depth, &trawl_depth_loss, "tsd", "m", L"%.1f %s", e_binding::trawl, 5000};

// With a unit key the format takes the number and then the unit; without one it takes only the
// number. For example, 12.34 with unit u gives "12.3" followed by u.
std::wstring number_text(const s_number_panel_kind& kind, double value, const std::wstring& unit) {
  if (kind.unit_key)
    return s_platform::format_wide(text_limit, kind.format, value, unit.c_str());
  return s_platform::format_wide(text_limit, kind.format, value);
}

std::wstring time_text(const uint8_t (&fields)[6]) {
  return s_platform::format_wide(text_limit, L"%02d:%02d:%02d %02d-%02d-%02d", fields[0], fields[1],
                                 fields[2], fields[3], fields[4], fields[5]);
}

// For example, shown {true, false, true, true} gives " 1   3   4"; with nothing shown the text is
// the single blank.
std::wstring catch_sensor_text(const bool (&shown)[4]) {
  std::wstring text = L" ";
  bool first = true;
  for (int i = 0; i < 4; ++i) {
    if (!shown[i])
      continue;
    if (!first)
      text += L"   ";
    text += wchar_t(L'1' + i);
    first = false;
  }
  return text;
}

} // namespace s_core::s_gui
