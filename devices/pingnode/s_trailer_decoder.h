#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "devices/pingnode/echo_frame.h"
#include "devices/pingnode/i_echo_sink.h"
#include "devices/pingnode/input_log_limiter.h"
#include "devices/pingnode/ms_clock.h"
#include "devices/pingnode/s_temperature_calcer.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_devices::s_ktrb_network {

// Status codes the trailer raises and clears.
enum e_sounder_status_code : uint32_t {
  status_code_thermistor = 2,
  status_code_catch = 10,
  status_code_depth = 11,
  status_code_temperature = 12,
  status_code_fault_6 = 13,
  status_code_fault_7 = 14,
  status_code_trawl_link = 15,
  status_code_all_sensors = 16,
  status_code_fault_8 = 17,
};

// Turns an echo frame's trailer into the transceiver's temperature, the trawl
// sensors' temperature, depth and catch states, and a status message for
// every status bit that changed since the previous frame.
//
// Every change is published, but its log line is the transceiver's doing: a
// flapping sensor bit would write one a frame. Each code's raised and cleared
// lines, and the thermistor's, go through limiters paced by the clock.
class s_trailer_decoder {
public:
  explicit s_trailer_decoder(const i_ms_clock& clock = monotonic_ms_clock());

  void set_thermistor(double a, double b, double c) { m_calcer.set_coefficients(a, b, c); }

  // `hf_enabled` is the value reported with the thermistor status.
  void decode(const s_echo_trailer& trailer, const s_data::s_cfg_sounder_struct& config, bool hf_enabled,
              int32_t tag, i_echo_sink& sink);

  uint16_t previous_status() const { return m_previous; }
  // Writes the counts of log lines left out, once their minute is over.
  void flush_logs();

private:
  void own_thermistor(const s_echo_trailer& trailer, const std::wstring& id, bool hf_enabled, int32_t tag,
                      i_echo_sink& sink);
  void trawl_sensors(const s_echo_trailer& trailer, const std::wstring& id, int32_t tag, i_echo_sink& sink);
  // Reports `code` when `bit` of the status differs from the previous
  // status and takes the new bit over; returns whether the bit is set.
  bool follow(uint16_t status, uint16_t bit, uint32_t code, uint32_t value, const std::wstring& id,
              i_echo_sink& sink);
  void report(uint32_t code, bool cleared, uint32_t value, const std::wstring& id, i_echo_sink& sink);
  s_input_log_limiter& status_log(uint32_t code, bool cleared);

  static constexpr size_t max_messages = 9;

  s_temperature_calcer m_calcer;
  uint16_t m_previous = 0;
  bool m_temperature_refused = false; // an unusable thermistor result was reported
  s_data::s_temperature_struct m_own_temperature;
  s_data::s_temperature_struct m_trawl_temperature;
  s_data::s_trawl_depth_struct m_depth;
  s_data::s_catch_trawl_struct m_catch;
  s_data::s_message_struct m_messages[max_messages];
  size_t m_messages_used = 0;

  s_input_log_limiter m_thermistor_log;
  // Two for each status code, raised then cleared, in the order of the codes.
  std::deque<s_input_log_limiter> m_status_logs;
};

} // namespace s_core::s_devices::s_ktrb_network
