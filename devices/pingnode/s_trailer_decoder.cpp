/*
 * Turns an echo trailer's status word and sensor values into packets: the transceiver's own water
 * temperature and the trawl sensors' temperature, depth and catch. Each status bit is followed
 * against the previously seen word. A change is logged and sent as a condition message, set or
 * cleared, and a set bit withholds that sensor's value. Log lines are paced by one limiter per
 * status code and direction, plus one limiter for thermistor failures; flush_logs writes out what
 * they held back. decode resets the message count, so one trailer sends at most max_messages
 * messages.
 */
#include "devices/pingnode/s_trailer_decoder.h"

#include <algorithm>
#include <cassert>
#include <ctime>
#include <iterator>

#include "shared/fourcc.h"
#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// All three sensor bits set together are reported as the single all-sensors code instead of three
// separate codes.
constexpr uint16_t all_sensors_invalid =
    status_depth_invalid | status_temperature_invalid | status_catch_invalid;

// A trawl temperature reading outside this range (tenths of a degree) is
// not a measurement.
constexpr int16_t trawl_temperature_low = -199;
// Example: 499 tenths, which is 49.9 degrees, is taken; 500 is not taken, and the temperature bit
// is then not followed.
constexpr int16_t trawl_temperature_high = 499;

void stamp_now(s_data::s_message_struct& m) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If the conversion fails, the reused message slot keeps whatever date it held before.
  if (!localtime_r(&now, &local))
    return;
  m.year = uint16_t(local.tm_year + 1900);
  m.month = uint8_t(local.tm_mon + 1);
  m.day = uint8_t(local.tm_mday);
  m.hour = uint8_t(local.tm_hour);
  m.minute = uint8_t(local.tm_min);
  m.second = uint8_t(local.tm_sec);
}

// The code at index i owns limiters 2i (set) and 2i+1 (cleared) in m_status_logs; a code not
// listed here trips the assert in status_log.
constexpr uint32_t status_codes[] = {
    status_code_thermistor,  status_code_catch,       status_code_depth,
    status_code_temperature, status_code_fault_6,     status_code_fault_7,
    status_code_trawl_link,  status_code_all_sensors, status_code_fault_8,
};

} // namespace

s_trailer_decoder::s_trailer_decoder(const i_ms_clock& clock) : m_thermistor_log(clock) {
  for (size_t i = 0; i < 2 * std::size(status_codes); ++i)
    m_status_logs.emplace_back(clock);
  m_own_temperature.formatter = L"MTW";
  m_own_temperature.talker = L"SD";
  m_own_temperature.source_kind = 1;
  m_trawl_temperature.formatter = L"MTW";
  m_trawl_temperature.talker = L"TS";
  m_trawl_temperature.source_kind = 2;
  m_depth.formatter = L"TPT";
  m_depth.talker = L"TS";
  m_depth.digits_before = 4;
  m_depth.digits_after = 1;
  m_catch.formatter = L"TFI";
  m_catch.talker = L"TS";
}

void s_trailer_decoder::decode(const s_echo_trailer& trailer, const s_data::s_cfg_sounder_struct& config,
                               bool hf_enabled, int32_t tag, i_echo_sink& sink) {
  m_messages_used = 0;
  // A sensor type of 0 means no own thermistor, and a trawl type of 0 means no trawl sensors, so
  // that part of the trailer is skipped.
  if (config.sensor_type != 0)
    own_thermistor(trailer, config.source_id, hf_enabled, tag, sink);
  if (config.trawl_type != 0)
    trawl_sensors(trailer, config.source_id, tag, sink);
}

void s_trailer_decoder::own_thermistor(const s_echo_trailer& trailer, const std::wstring& id, bool hf_enabled,
                                       int32_t tag, i_echo_sink& sink) {
  if (!(trailer.status & status_thermistor_invalid)) {
    double celsius = 0;
    if (m_calcer.temperature(trailer.thermistor, celsius)) {
      m_temperature_refused = false;
      m_own_temperature.source_id = id;
      m_own_temperature.temperature = celsius;
      sink.put(s_proto::packet_type::tpw1, m_own_temperature, tag);
    } else if (!m_temperature_refused) {
      // Once per run of bad results, not once per ping; runs that come and
      // go with the reading are paced by the limiter.
      m_temperature_refused = true;
      m_thermistor_log.log_f(
          s_logger::WARNING,
          L"No temperature from thermistor reading %u: check 'sha', 'shb', 'shc' of device '%s'",
          unsigned(trailer.thermistor), id.c_str());
    }
  }
  // The thermistor bit is followed whether or not a temperature came out; its message carries 1
  // when HF is enabled and 0 otherwise.
  follow(trailer.status, status_thermistor_invalid, status_code_thermistor, hf_enabled ? 1 : 0, id, sink);
}

void s_trailer_decoder::trawl_sensors(const s_echo_trailer& trailer, const std::wstring& id, int32_t tag,
                                      i_echo_sink& sink) {
  const uint16_t s = trailer.status;
  // A lost trawl link stops all further checks, so the fault and sensor bits keep their previous
  // state until the link returns; fault 8 is reported but does not stop the later checks.
  if (follow(s, status_trawl_link, status_code_trawl_link, 0, id, sink))
    return;
  follow(s, status_trawl_fault_8, status_code_fault_8, 0, id, sink);
  if (follow(s, status_trawl_fault_7, status_code_fault_7, 0, id, sink))
    return;
  if (follow(s, status_trawl_fault_6, status_code_fault_6, 0, id, sink))
    return;

  // Example: previous state has only depth invalid, and the new word has all three bits set, so
  // one all-sensors error is reported and all three bits are marked. If the next word has only
  // catch invalid, the code reports all-sensors cleared, then temperature cleared and depth
  // cleared, and reports nothing for catch.
  if ((s & all_sensors_invalid) == all_sensors_invalid) {
    if ((m_previous & all_sensors_invalid) != all_sensors_invalid)
      report(status_code_all_sensors, false, 0, id, sink);
    m_previous |= all_sensors_invalid;
    return;
  }
  // Cleared once, when the three bits stop being all set; the bits
  // themselves are taken over one by one below. (Comparing them with the
  // previous word instead would repeat the clearing on every ping while a
  // trawl temperature out of range keeps its bit from being taken over.)
  if ((m_previous & all_sensors_invalid) == all_sensors_invalid)
    report(status_code_all_sensors, true, 0, id, sink);

  if (s & status_temperature_invalid) {
    follow(s, status_temperature_invalid, status_code_temperature, 0, id, sink);
  } else if (trailer.trawl_temperature >= trawl_temperature_low &&
             trailer.trawl_temperature <= trawl_temperature_high) {
    m_trawl_temperature.source_id = id;
    m_trawl_temperature.temperature = trailer.trawl_temperature / 10.0;
    sink.put(s_proto::packet_type::tpw1, m_trawl_temperature, tag);
    follow(s, status_temperature_invalid, status_code_temperature, 0, id, sink);
  }

  if (!follow(s, status_depth_invalid, status_code_depth, 0, id, sink)) {
    m_depth.source_id = id;
    m_depth.depth = trailer.trawl_depth / 10.0;
    sink.put(s_proto::packet_type::tds1, m_depth, tag);
  }

  if (!follow(s, status_catch_invalid, status_code_catch, 0, id, sink)) {
    m_catch.source_id = id;
    // Four 2-bit fields, lowest bits first: 0b10010011 gives sensors 3, 0, 1, 2.
    for (unsigned i = 0; i < 4; ++i)
      m_catch.sensors[i] = (trailer.catch_sensors >> (2 * i)) & 3u;
    sink.put(s_proto::packet_type::tfi1, m_catch, tag);
  }
}

bool s_trailer_decoder::follow(uint16_t status, uint16_t bit, uint32_t code, uint32_t value,
                               const std::wstring& id, i_echo_sink& sink) {
  // Reports only when the bit differs from its previous state, toggles just that bit in
  // m_previous, and returns whether the bit is set now.
  const bool set = (status & bit) != 0;
  if (set != ((m_previous & bit) != 0)) {
    report(code, !set, value, id, sink);
    m_previous = uint16_t(m_previous ^ bit);
  }
  return set;
}

void s_trailer_decoder::report(uint32_t code, bool cleared, uint32_t value, const std::wstring& id,
                               i_echo_sink& sink) {
  if (cleared)
    status_log(code, true).log_f(s_logger::INFO, L"No error: '%d' device '%s'", int(code), id.c_str());
  else
    status_log(code, false).log_f(s_logger::ERROR, L"Error: '%d' device '%s'", int(code), id.c_str());
  // The log line is written even when every message slot for this trailer is used; only the packet
  // is left out.
  if (m_messages_used == max_messages)
    return;
  s_data::s_message_struct& m = m_messages[m_messages_used++];
  stamp_now(m);
  m.code = code;
  m.text = id;
  m.value = value;
  m.flags = s_data::s_message_struct::condition_report |
            (cleared ? s_data::s_message_struct::condition_cleared : 0);
  m.kind = 4;
  sink.put(s_proto::packet_type::mes1, m, 0);
}

s_input_log_limiter& s_trailer_decoder::status_log(uint32_t code, bool cleared) {
  const size_t index =
      size_t(std::find(std::begin(status_codes), std::end(status_codes), code) - status_codes);
  assert(index < std::size(status_codes));
  return m_status_logs[2 * index + (cleared ? 1 : 0)];
}

void s_trailer_decoder::flush_logs() {
  m_thermistor_log.flush();
  for (auto& log : m_status_logs)
    log.flush();
}

} // namespace s_core::s_devices::s_ktrb_network
