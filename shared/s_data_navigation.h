#pragma once
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

#include "shared/copy_obj.h"
#include "shared/tpl_buff_dynamic_resize.h"

// Ship, trawl and message payloads. Values read from an NMEA sentence keep
// the formatter ("RMC"; "LOC" for the PC clock), the talker ("GP"; "SD" the
// sounder itself, "TS" trawl sensors) and the digit counts of the source text
// so they can be written back out with the same precision.
namespace s_core::s_data {

// "POS1"
struct s_position_struct {
  std::wstring formatter;
  std::wstring talker;
  double latitude = 0;  // degrees, south negative
  double longitude = 0; // degrees, west negative
  uint8_t latitude_digits_before = 4;
  uint8_t latitude_digits_after = 4;
  uint8_t longitude_digits_before = 4;
  uint8_t longitude_digits_after = 4;
  uint8_t spare = 0;
};

// "DAT1"
struct s_date_struct {
  std::wstring formatter;
  std::wstring talker;
  uint8_t day = 0;
  uint8_t month = 0;
  uint8_t year = 0; // two digits
  uint8_t spare = 0;
};

// "TME1": UTC, or local time when the formatter is "LOC".
struct s_time_struct {
  std::wstring formatter;
  std::wstring talker;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t spare = 0;
};

// "SPD1"
struct s_speed_struct {
  std::wstring formatter;
  std::wstring talker;
  double speed = 0; // knots
  uint8_t spare = 0;
  uint8_t digits_before = 3;
  uint8_t digits_after = 1;
};

// "HDG1"
struct s_heading_struct {
  std::wstring formatter;
  std::wstring talker;
  double course = 0; // degrees over ground
  uint8_t spare = 0;
  uint8_t digits_before = 3;
  uint8_t digits_after = 1;
};

// "TPW1"
struct s_temperature_struct {
  std::wstring source_id; // device that produced the value
  std::wstring formatter;
  std::wstring talker;
  double temperature = 0; // degrees Celsius
  uint8_t digits_before = 2;
  uint8_t digits_after = 1;
  uint32_t source_kind = 0; // 0 NMEA water temperature, 1 sounder thermistor, 2 trawl sensor
};

// "DPH1": from the bottom search, published only for a bottom found.
struct s_depth_struct {
  std::wstring formatter;
  std::wstring talker;
  double depth = 0; // metres below the transducer; 0: no bottom
  uint8_t digits_before = 3;
  uint8_t digits_after = 2;
};

// Whether the payload holds a bottom depth. One that does not (the search's
// "no bottom", from an older recording or peer) tells its listeners nothing.
inline bool holds_depth(const s_depth_struct& p) {
  return std::isfinite(p.depth) && p.depth > 0;
}

// "TDS1"
struct s_trawl_depth_struct {
  std::wstring source_id;
  std::wstring formatter;
  std::wstring talker;
  double depth = 0; // metres
  uint8_t digits_before = 2;
  uint8_t digits_after = 1;
};

// "TFI1": four catch sensors, each a state 0 to 3.
struct s_catch_trawl_struct {
  std::wstring source_id;
  std::wstring formatter;
  std::wstring talker;
  uint32_t sensors[4] = {};
};

// "NMA1": one sentence as received or composed. The talker comes first here.
// The packet's tag says where the sentence comes from: 0 an input line, a
// sharing server or a record file; own_measurement_tag composed by this
// station from its own measurement (the tag is not stored or shared).
struct s_nmea_message_struct {
  static constexpr int32_t own_measurement_tag = 1;

  std::wstring talker;
  std::wstring formatter;
  tpl_buff_dynamic_resize<uint8_t> sentence;
};

// "MES1": a device condition or a tuner reply, dated when it is made.
struct s_message_struct : copy_obj {
  // Flag bits.
  static constexpr uint32_t condition_report = 1u << 30;
  static constexpr uint32_t condition_cleared = 1u << 31;

  s_message_struct() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
      year = static_cast<uint16_t>(local.tm_year + 1900);
      month = static_cast<uint8_t>(local.tm_mon + 1);
      day = static_cast<uint8_t>(local.tm_mday);
      hour = static_cast<uint8_t>(local.tm_hour);
      minute = static_cast<uint8_t>(local.tm_min);
      second = static_cast<uint8_t>(local.tm_sec);
    }
  }
  s_message_struct(const s_message_struct&) = default;
  s_message_struct& operator=(const s_message_struct&) = default;
  virtual ~s_message_struct() = default;

  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t spare = 0;
  uint32_t code = 36;
  std::wstring text; // the producer's device id, or a fixed text
  uint32_t value = 0;
  uint32_t flags = 0;
  uint32_t kind = 4; // 4 device condition report, 0 tuner reply
};

} // namespace s_core::s_data
