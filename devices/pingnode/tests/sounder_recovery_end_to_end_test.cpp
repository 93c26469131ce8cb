// The sounder device through the controllers and the LAN link against a fake
// transceiver that behaves like hardware: it restarts, loses its cable,
// applies settings late, and a stray sender floods the port or sends echo
// frames of its own. The device's time runs ten times as fast as the wall
// clock (s_fast_housekeeping), so a minute of outage takes six seconds.
#include <gtest/gtest.h>

#include <vector>

#include "devices/pingnode/s_sounder_control.h"
#include "devices/pingnode/tests/end_to_end_fixture.h"
#include "devices/pingnode/tests/junk_datagrams.h"

using namespace s_core;
using namespace s_core::s_test;
using namespace std::chrono_literals;
using s_devices::s_ktrb_network::s_sounder_control;

namespace {

class sounder_link_recovery : public s_sounder_rig {
protected:
  // Connected and pinging; with auto_ping the fake pings on its own and lines
  // are arriving.
  void run_pinging(bool auto_ping = true) {
    ASSERT_TRUE(connect()) << m_log.text();
    ping_with_line(50, auto_ping);
    ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.active; }));
    if (auto_ping) {
      ASSERT_TRUE(wait_lines(10)) << m_log.text();
    }
  }
  // Waits for this many more lines than there are now.
  bool more_lines(size_t count, std::chrono::milliseconds timeout = 5000ms) {
    return wait_lines(lines() + count, timeout);
  }
  bool wait_device_ms(uint64_t until) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (m_housekeeping.device_ms() < until && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(20ms);
    return m_housekeeping.device_ms() >= until;
  }
  // Every outage logged also logged its end.
  void expect_outages_ended(const std::string& context) {
    const size_t outages = m_log.count("No echo frames from 'KTRB1' for ");
    EXPECT_GE(outages, 1u) << context << "\n" << m_log.text();
    EXPECT_EQ(m_log.count("Echo frames from 'KTRB1' again after "), outages) << context << "\n"
                                                                             << m_log.text();
  }
};

} // namespace

// A power cycle forgets everything: a transceiver that waits to be told, and
// one that pings at once under a number of its own, both ping for the device
// again within seconds, with nobody touching anything.
TEST_F(sounder_link_recovery, a_restarted_transceiver_pings_again_within_seconds) {
  run_pinging();
  m_housekeeping.start(m_device);
  for (const bool pings_after_restart : {false, true}) {
    SCOPED_TRACE(pings_after_restart ? "pings after restart" : "waits to be told");
    s_fake_hardware hardware;
    hardware.pings_after_restart = pings_after_restart;
    m_fake->set_hardware(hardware);
    const unsigned settings = m_fake->heard().settings_frames;
    m_fake->restart();
    // A frame in flight may still decode; ten more lines need the settings.
    ASSERT_TRUE(more_lines(10)) << m_log.text();
    EXPECT_GT(m_fake->heard().settings_frames, settings);
    EXPECT_TRUE(m_fake->heard().active);
  }
  expect_outages_ended("restarts");
}

// A minute without the cable: the transceiver misses its keep-alives and
// stops; the device notices, logs it once and asks who is at the address
// once per pacing interval into the void, sending no settings to whoever it
// may be; with the cable back, the transceiver answers and pinging resumes.
TEST_F(sounder_link_recovery, a_minute_long_cable_pull_recovers_with_paced_connects) {
  s_fake_hardware hardware;
  hardware.keep_alive_timeout_ms = 1000;
  m_fake->set_hardware(hardware);
  run_pinging();
  m_housekeeping.start(m_device);
  ASSERT_TRUE(more_lines(10)) << m_log.text();

  m_fake->set_cable(false);
  const uint64_t pulled_at = m_housekeeping.device_ms();
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return !h.active; }, 5000ms));
  ASSERT_TRUE(wait_device_ms(pulled_at + 60000));
  m_fake->set_cable(true);
  const uint64_t pulled_ms = m_housekeeping.device_ms() - pulled_at;
  const unsigned resends = m_fake->heard().connects_while_unplugged;
  EXPECT_EQ(m_fake->heard().settings_while_unplugged, 0u);

  ASSERT_TRUE(more_lines(10)) << m_log.text();
  // At most one connect per pacing interval, and no fewer than the silence
  // leaves room for.
  const unsigned pace = s_sounder_control::recovery_pace_min_ms;
  EXPECT_LE(resends, pulled_ms / pace + 1) << pulled_ms << " ms";
  EXPECT_GE(resends, (pulled_ms - s_sounder_control::silence_min_ms) / pace - 1) << pulled_ms << " ms";
  expect_outages_ended("cable pull");
}

// A transceiver that applies settings one or two pings late still confirms a
// change; the device then falls back to keep-alives instead of sending the
// settings on every ping.
TEST_F(sounder_link_recovery, a_lagging_transceiver_confirms_and_falls_back_to_keep_alives) {
  run_pinging();
  for (const unsigned lag : {1u, 2u}) {
    SCOPED_TRACE(lag);
    s_fake_hardware hardware;
    hardware.settings_lag_pings = lag;
    m_fake->set_hardware(hardware);
    const uint8_t gain = uint8_t(20 + lag);
    const unsigned settings = m_fake->heard().settings_frames;
    set_blob(L"set_gain", {1, 0, 0, 0, gain, 0, 0, 0});
    m_device->set_param(L"cmd", nullptr);
    ASSERT_TRUE(m_packets.wait([&](const s_packet_log& p) {
      for (const auto& l : p.lines)
        if (l.channel == 1 && l.gain == gain)
          return true;
      return false;
    })) << m_log.text();
    // One settings frame per ping until the change shows: the device sent
    // them all before it took the line that confirms, but the fake's thread
    // may not have read the last of them yet, so they are awaited. A ping
    // that goes out before a frame arrives may cost one more.
    ASSERT_TRUE(m_fake->wait_until(
        [&](const s_fake_heard& h) { return h.settings_frames - settings >= lag + 1; }, 5000ms))
        << m_fake->heard().settings_frames - settings << " settings frames";
    const s_fake_heard confirmed = m_fake->heard();
    EXPECT_LE(confirmed.settings_frames - settings, lag + 3);
    ASSERT_TRUE(m_fake->wait_until(
        [&](const s_fake_heard& h) { return h.keep_alives >= confirmed.keep_alives + 3; }, 5000ms));
    EXPECT_LE(m_fake->heard().settings_frames, confirmed.settings_frames + 1);
  }
}

// 2,000 junk datagrams of every kind between the transceiver's echo frames:
// from a stray sender they are dropped whole, with one line; from the
// transceiver's own address (a faulty unit) the receive path logs each kind
// once, and its frames of unknown numbers have it asked who it is. Either
// way, a handful of log lines, and the echo lines go on.
TEST_F(sounder_link_recovery, junk_between_echo_frames_writes_a_handful_of_lines) {
  run_pinging(false);
  const auto junk = s_devices::s_ktrb_network::junk_datagrams(uint8_t(m_fake->heard().active_sequence + 100));
  struct row {
    const char* what;
    bool from_second;
    size_t least_lines;
  };
  const row rows[] = {{"a stray sender", true, 1}, {"the transceiver's address", false, junk.size()}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const size_t before = m_log.lines().size();
    for (int batch = 0; batch < 20; ++batch) {
      m_fake->send_from_second(r.from_second);
      for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(m_fake->send_raw(junk[size_t(batch * 100 + i) % junk.size()]));
      m_fake->send_from_second(false);
      // The link delivers in order: a line from this frame means the batch
      // before it went through the device. From the transceiver's address,
      // the batch's frames of unknown numbers have it asked who it is: a
      // frame that overtakes its answer is nobody's, and the next one counts.
      const size_t now = lines();
      bool drawn = false;
      for (int attempt = 0; attempt < 5 && !drawn; ++attempt) {
        ASSERT_TRUE(m_fake->send_echo());
        drawn = wait_lines(now + 2, 1000ms);
      }
      ASSERT_TRUE(drawn) << batch << "\n" << m_log.text();
    }
    const size_t written = m_log.lines().size() - before;
    EXPECT_GE(written, r.least_lines) << m_log.text(); // the first of each kind
    EXPECT_LE(written, r.least_lines + 2) << m_log.text();
  }
  EXPECT_EQ(m_log.count("Datagram from 127.0.0.2 dropped: not the transceiver of 'KTRB1'"), 1u)
      << m_log.text();
}

// Echo frames from a second address on the LAN, between the transceiver's
// own and under the same settings number: dropped with one line, and the
// transceiver's frames give their lines as before, one a channel.
TEST_F(sounder_link_recovery, echo_frames_from_another_address_are_dropped) {
  run_pinging(false);
  const size_t first = lines();
  constexpr size_t frames = 20;
  for (size_t i = 1; i <= frames; ++i) {
    m_fake->send_from_second(true);
    ASSERT_TRUE(m_fake->send_echo(100));
    ASSERT_TRUE(m_fake->send_echo(100));
    m_fake->send_from_second(false);
    ASSERT_TRUE(m_fake->send_echo(100));
    ASSERT_TRUE(wait_lines(first + 2 * i)) << i << "\n" << m_log.text();
  }
  // The link delivers in order: every frame sent has gone through the device.
  EXPECT_EQ(lines(), first + 2 * frames) << m_log.text();
  EXPECT_EQ(m_log.count("Datagram from 127.0.0.2 dropped: not the transceiver of 'KTRB1'"), 1u)
      << m_log.text();
}
