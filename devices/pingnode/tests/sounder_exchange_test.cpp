// The settings exchange over a capturing port: "cmd", resend until confirmed,
// the history, the period field, the keep-alive and the lost-frame resend.
#include <gtest/gtest.h>

#include <vector>

#include "devices/pingnode/tests/capture_port.h"
#include "devices/pingnode/tests/script_random.h"
#include "shared/s_variant.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;

namespace {

class sounder_exchange : public testing::Test {
protected:
  sounder_exchange() {
    m_control.apply_config({L"device", {{L"id", L"KTRB1"}}, {{L"config", {{L"type", L"196"}}, {}}}});
  }

  bool uchar(const wchar_t* name, unsigned char value) {
    s_variant v;
    v.set_uchar(value);
    return m_control.set_param(name, &v);
  }
  bool blob(const wchar_t* name, std::vector<uint8_t> bytes) {
    s_variant v;
    v.set_blob_copy(bytes.data(), uint32_t(bytes.size()));
    return m_control.set_param(name, &v);
  }
  bool cmd() { return m_control.set_param(L"cmd", nullptr); }
  e_rx_result echo(uint8_t sequence) { return feed_echo(m_control, sequence, m_sink); }
  size_t sent() const { return m_port.frames.size(); }

  // Pinging started: one frame of the ping type went out.
  uint8_t start_pinging() {
    uchar(L"enable_ping", 1);
    cmd();
    return m_port.sequence(sent() - 1);
  }

  s_script_random m_random;
  s_capture_port m_port;
  s_sounder_control m_control{m_random, m_port, 4096};
  s_recording_sink m_sink;
};

} // namespace

TEST_F(sounder_exchange, enable_ping_and_cmd_send_at_once_then_cmd_only_asks_for_a_resend) {
  blob(L"set_power", {0, 0, 0, 0, 5, 0, 0, 0});
  EXPECT_TRUE(uchar(L"enable_ping", 1));
  EXPECT_EQ(sent(), 0u);
  EXPECT_TRUE(cmd());
  ASSERT_EQ(sent(), 1u);
  EXPECT_EQ(m_port.type(0), frame_settings_ping);
  EXPECT_EQ(m_port.body(0)[body::ch0_power], 5);
  EXPECT_EQ(m_port.period_field(0), 100);
  EXPECT_TRUE(m_port.checksums_good);
  const uint8_t first = m_port.sequence(0);
  EXPECT_EQ(m_control.receiver().history().current()[body::sequence], first);

  EXPECT_TRUE(cmd()); // nothing changed: wait for the next echo frame
  EXPECT_EQ(sent(), 1u);
  EXPECT_EQ(echo(first), e_rx_result::decoded);
  ASSERT_EQ(sent(), 2u);
  EXPECT_EQ(m_port.sequence(1), uint8_t(first + 1));

  uchar(L"enable_ping", 0);
  cmd();
  ASSERT_EQ(sent(), 3u);
  EXPECT_EQ(m_port.type(2), frame_settings_stop);
  EXPECT_EQ(echo(first), e_rx_result::ignored); // decoding stops at once
}

TEST_F(sounder_exchange, change_while_pinging_resends_on_each_echo_until_confirmed) {
  const uint8_t started = start_pinging();
  blob(L"set_gain", {1, 0, 0, 0, 33, 0, 0, 0});
  cmd();
  EXPECT_EQ(sent(), 1u); // nothing at once

  std::vector<uint8_t> carried = {started};
  for (int i = 0; i < 3; ++i) { // the transceiver keeps pinging with the old settings
    EXPECT_EQ(echo(started), e_rx_result::decoded);
    ASSERT_EQ(sent(), size_t(2 + i));
    EXPECT_EQ(m_port.type(sent() - 1), frame_settings_ping);
    EXPECT_EQ(m_port.body(sent() - 1)[body::ch1_gain], 33);
    carried.push_back(m_port.sequence(sent() - 1));
    EXPECT_NE(carried.back(), carried[carried.size() - 2]); // a new number every time
  }
  // An echo frame with the last number confirms it: no more settings frames,
  // and its lines decode with the new gain.
  m_sink.clear();
  EXPECT_EQ(echo(carried.back()), e_rx_result::decoded);
  EXPECT_EQ(sent(), 4u);
  ASSERT_FALSE(m_sink.sounder.empty());

  // Three echo frames without a settings frame bring a keep-alive.
  echo(carried.back());
  EXPECT_EQ(sent(), 4u);
  echo(carried.back());
  ASSERT_EQ(sent(), 5u);
  EXPECT_EQ(m_port.type(4), frame_keep_alive);
}

TEST_F(sounder_exchange, the_eleventh_send_reuses_the_first_slot) {
  const uint8_t first = start_pinging();
  for (int i = 0; i < 10; ++i)
    uchar(L"set_ext_synchro", 0); // sends the current body each time
  ASSERT_EQ(sent(), 11u);
  EXPECT_EQ(m_port.sequence(10), uint8_t(first + 10));
  EXPECT_EQ(echo(first), e_rx_result::no_settings); // slot 0 now holds the eleventh
  EXPECT_EQ(echo(uint8_t(first + 1)), e_rx_result::decoded);
}

TEST_F(sounder_exchange, period_field_external_sync_and_clamps) {
  struct s_case {
    uint16_t forced;
    unsigned char ext;
    uint16_t field;
  };
  const s_case cases[] = {
      {50, 0, 100},      {100, 0, 100},      {250, 1, 0x8000 | 250}, {32767, 0, 32767},
      {40000, 0, 32767}, {65535, 1, 0xFFFF}, {65535, 0, 0x7FFF},
  };
  for (const auto& c : cases) {
    blob(L"forced_pingrate", {uint8_t(c.forced), uint8_t(c.forced >> 8), 0, 0});
    EXPECT_TRUE(uchar(L"set_ext_synchro", c.ext)); // sends the current body now
    EXPECT_EQ(m_port.period_field(sent() - 1), c.field) << c.forced << " ext " << int(c.ext);
    EXPECT_EQ(m_port.type(sent() - 1), frame_settings_stop);
  }
}

TEST_F(sounder_exchange, a_closed_link_sends_nothing_and_keeps_the_sequence) {
  m_port.open = false;
  const uint8_t next = m_control.receiver().history().next_sequence();
  uchar(L"enable_ping", 1);
  cmd();
  uchar(L"set_ext_synchro", 1);
  m_control.tick(5000);
  EXPECT_EQ(sent(), 0u);
  EXPECT_EQ(m_control.receiver().history().next_sequence(), next);
}

TEST_F(sounder_exchange, a_lost_start_frame_is_sent_again_on_the_tick) {
  const uint8_t first = start_pinging();
  m_control.tick(600);
  EXPECT_EQ(sent(), 1u);
  m_control.tick(600);
  ASSERT_EQ(sent(), 2u);
  EXPECT_EQ(m_port.type(1), frame_settings_ping);
  EXPECT_EQ(m_port.sequence(1), uint8_t(first + 1));
  // Once an echo frame came, the tick leaves the exchange to the echo side.
  echo(m_port.sequence(1));
  m_control.tick(5000);
  EXPECT_EQ(sent(), 2u);
  // Not pinging: nothing to resend.
  uchar(L"enable_ping", 0);
  cmd();
  m_control.tick(5000);
  EXPECT_EQ(sent(), 3u);
}

TEST_F(sounder_exchange, the_tick_waits_two_ping_periods_for_long_ranges) {
  blob(L"enable_frequency", {1, 0, 0, 0, 1, 0, 0, 0});
  blob(L"set_ranges", {1, 0, 0, 0, 0, 0, 0xDC, 0x05}); // 1500 m: 2070 ms a ping
  start_pinging();
  m_control.tick(4000);
  EXPECT_EQ(sent(), 1u);
  m_control.tick(200);
  EXPECT_EQ(sent(), 2u);
}

TEST_F(sounder_exchange, stop_sends_the_current_body_only_while_pinging) {
  EXPECT_FALSE(m_control.send_stop());
  EXPECT_EQ(sent(), 0u);
  start_pinging();
  EXPECT_TRUE(m_control.send_stop());
  ASSERT_EQ(sent(), 2u);
  EXPECT_EQ(m_port.type(1), frame_settings_stop);
  EXPECT_FALSE(m_control.pinging());
}
