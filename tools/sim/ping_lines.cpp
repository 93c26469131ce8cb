/*
 * Turns the sea scene into one ping's echo line. make reads the settings body, chooses channels
 * and ranges, and has the synthesiser draw each full line. It thins each line into the echo line's
 * channels through the reused buffers m_full and m_thinned, then fills the trailer with thermistor
 * and trawl values. Because those buffers are members written by make and thin, one s_ping_lines
 * serves one caller at a time.
 */
#include "tools/sim/ping_lines.h"

#include <algorithm>
#include <cmath>

#include "devices/pingnode/s_temperature_calcer.h"
#include "tests/support/scene_lines.h"

namespace s_core::s_sim {

using namespace s_devices::s_ktrb_network;

namespace {

uint32_t range_at(const s_settings_body& settings, size_t offset) {
  // A range is a little-endian 16-bit value, capped at max_range_m, so 3000 becomes 2000. Zero
  // stays zero, and make then leaves that channel empty.
  return std::min<uint32_t>(get_le16(&settings[offset]), max_range_m);
}

} // namespace

uint16_t thermistor_reading(double celsius, double sha, double shb, double shc) {
  // The temperature falls as the resistance grows: the first reading at or
  // below the temperature, or the one before it when that is nearer.
  const auto at = [&](uint32_t reading) {
    s_temperature_calcer calcer;
    calcer.set_coefficients(sha, shb, shc);
    double t = 0;
    return calcer.temperature(uint16_t(reading), t) ? t : -1e9;
  };
  // Binary search over readings 1..65535, relying on the temperature falling as the reading grows.
  // A reading the calcer rejects scores -1e9, which counts as colder. The search ends on the first
  // reading at or below celsius.
  uint32_t low = 1, high = 65535;
  while (low < high) {
    const uint32_t middle = (low + high) / 2;
    if (at(middle) > celsius)
      low = middle + 1;
    else
      high = middle;
  }
  // The reading just before it wins when its temperature lies nearer to celsius.
  if (low > 1 && std::fabs(at(low - 1) - celsius) < std::fabs(at(low) - celsius))
    --low;
  return uint16_t(low);
}

void s_ping_lines::sounder_channel(bool high_frequency, uint32_t range_m, const s_ping& ping,
                                   std::vector<uint16_t>& out) const {
  m_synth.line(m_sea.sounder(ping.t, high_frequency, range_m), ping.ping, out);
}

void s_ping_lines::trawl_channel(bool down, uint32_t range_m, const s_ping& ping,
                                 std::vector<uint16_t>& out) const {
  m_synth.line(m_sea.trawl(ping.t, down, range_m), ping.ping, out);
}

void s_ping_lines::thin(const std::vector<uint16_t>& full, std::vector<uint16_t>& samples) {
  // The full line is compressed into m_thinned and then copied into the caller's channel.
  s_test::compress_line(full.data(), full.size(), s_test::transceiver_restore_table(), m_thinned);
  samples.assign(m_thinned.data, m_thinned.data + m_thinned.count);
}

s_ping_result s_ping_lines::make(const s_sim_transceiver& transceiver, const s_settings_body& settings,
                                 const s_ping& ping, s_test::s_fake_echo_line& line) {
  s_ping_result result;
  const e_sim_kind kind = transceiver.kind;
  line.channel0.clear();
  line.channel1.clear();
  line.trailer = {};
  // A zero sha is taken to mean there are no coefficients, so the trailer carries the
  // invalid-thermistor status instead of a reading.
  if (transceiver.sha != 0)
    line.trailer.thermistor =
        thermistor_reading(m_sea.water_celsius(ping.t), transceiver.sha, transceiver.shb, transceiver.shc);
  else
    line.trailer.status = status_thermistor_invalid;
  if (kind == e_sim_kind::sounder) {
    // Ping mode 0 sounds the low frequency, 1 the high, 2 both.
    const uint8_t mode = settings[body::ping_mode];
    const uint32_t lf_range = range_at(settings, body::ch0_range),
                   hf_range = range_at(settings, body::ch1_range);
    if (mode != 1 && lf_range) {
      sounder_channel(false, lf_range, ping, m_full);
      thin(m_full, line.channel0);
    }
    if (mode != 0 && hf_range) {
      sounder_channel(true, hf_range, ping, m_full);
      thin(m_full, line.channel1);
    }
    result.bottom_m = m_sea.bottom_m(ping.t);
    return result;
  }
  // Trawl mode 0 looks up, 1 down, 2 each in turn.
  const uint8_t mode = settings[body::ch0_tvg];
  // In mode 2, odd pings look down and even pings look up, so ping 0 looks up.
  const bool down = mode == 1 || (mode == 2 && ping.ping % 2 == 1);
  const uint32_t range = range_at(settings, down ? body::lower_range : body::ch0_range);
  if (range) {
    trawl_channel(down, range, ping, m_full);
    thin(m_full, line.channel0);
  }
  s_echo_trailer& trailer = line.trailer;
  trailer.transducer = down ? 1 : 0;
  // Depth and temperature go into the trailer in tenths: 12.34 m is stored as 123.
  trailer.trawl_depth = int16_t(std::lround(m_sea.trawl_depth_m(ping.t) * 10));
  trailer.trawl_temperature = int16_t(std::lround(m_sea.trawl_celsius(ping.t) * 10));
  trailer.catch_sensors = m_sea.catch_sensors(ping.t);
  result.down = down;
  // Looking down, the result is the height above the bottom; looking up, it is the trawl depth.
  // With a bottom at 80 m and a trawl at 30 m, that gives 50 or 30.
  result.bottom_m = down ? m_sea.bottom_m(ping.t) - m_sea.trawl_depth_m(ping.t) : m_sea.trawl_depth_m(ping.t);
  return result;
}

} // namespace s_core::s_sim
