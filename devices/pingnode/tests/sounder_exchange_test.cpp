// The settings exchange over a capturing port: "cmd", resend until confirmed,
// the history, the period field and the keep-alive.
#include <gtest/gtest.h>

#include <vector>

#include "devices/pingnode/tests/control_fixture.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;

using sounder_exchange = s_control_fixture;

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
  EXPECT_EQ(m_port.sequence(1), first); // the same body keeps its number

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

  for (int i = 0; i < 3; ++i) { // the transceiver keeps pinging with the old settings
    EXPECT_EQ(echo(started), e_rx_result::decoded);
    ASSERT_EQ(sent(), size_t(2 + i));
    EXPECT_EQ(m_port.type(sent() - 1), frame_settings_ping);
    EXPECT_EQ(m_port.body(sent() - 1)[body::ch1_gain], 33);
  }
  // A new body takes a new number; resending it takes none, so the counter
  // stays put however long the transceiver takes.
  const uint8_t changed = m_port.sequence(1);
  EXPECT_NE(changed, started);
  EXPECT_EQ(m_port.sequence(2), changed);
  EXPECT_EQ(m_port.sequence(3), changed);
  EXPECT_EQ(m_control.receiver().history().next_sequence(), uint8_t(changed + 1));

  // An echo frame with its number confirms it: no more settings frames, and
  // its lines decode with the new gain.
  m_sink.clear();
  EXPECT_EQ(echo(changed), e_rx_result::decoded);
  EXPECT_EQ(sent(), 4u);
  EXPECT_EQ(hf_gain(), 33);

  // Three echo frames without a settings frame bring a keep-alive.
  echo(changed);
  EXPECT_EQ(sent(), 4u);
  echo(changed);
  ASSERT_EQ(sent(), 5u);
  EXPECT_EQ(m_port.type(4), frame_keep_alive);
}

// A transceiver that applies each settings frame some pings late still
// confirms the change, and the exchange falls back to keep-alives. The
// transceiver here is a queue of frames, each taking effect `lag` pings after
// it arrived; every echo frame carries the number in force.
TEST_F(sounder_exchange, a_lagging_transceiver_confirms_and_falls_back_to_keep_alives) {
  for (const int lag : {0, 1, 2, 4}) {
    SCOPED_TRACE(lag);
    uchar(L"enable_ping", 0);
    cmd();
    uint8_t in_force = start_pinging();
    const uint8_t gain = uint8_t(40 + lag);
    blob(L"set_gain", {1, 0, 0, 0, gain, 0, 0, 0});
    cmd();

    struct s_queued {
      uint8_t sequence;
      int left;
    };
    std::vector<s_queued> queue;
    size_t seen = sent();
    const size_t first = seen;
    size_t settings_after_change = 0;
    int confirmed_at = -1;
    for (int ping = 0; ping < 30; ++ping) {
      while (!queue.empty() && queue.front().left == 0) {
        in_force = queue.front().sequence;
        queue.erase(queue.begin());
      }
      m_sink.clear();
      ASSERT_EQ(echo(in_force), e_rx_result::decoded);
      if (confirmed_at < 0 && hf_gain() == gain)
        confirmed_at = ping;
      for (auto& q : queue)
        --q.left;
      for (; seen < sent(); ++seen) {
        if (m_port.type(seen) != frame_settings_ping)
          continue;
        ++settings_after_change;
        queue.push_back({m_port.sequence(seen), lag});
      }
    }
    // One settings frame per echo frame until the first one applied shows.
    EXPECT_EQ(settings_after_change, size_t(lag + 1));
    EXPECT_EQ(confirmed_at, lag + 1);
    size_t keep_alives = 0;
    for (size_t i = first; i < sent(); ++i)
      keep_alives += m_port.type(i) == frame_keep_alive;
    EXPECT_GE(keep_alives, 8u);
  }
}

TEST_F(sounder_exchange, a_new_body_takes_the_next_slot_and_the_eleventh_reuses_the_first) {
  const uint8_t first = start_pinging();
  // Resending the same body over and over keeps its number and its slot.
  for (int i = 0; i < 20; ++i)
    uchar(L"set_ext_synchro", 0);
  EXPECT_EQ(last_sequence(), first);
  EXPECT_EQ(echo(first), e_rx_result::decoded);

  // Ten different bodies, each started afresh, fill the other nine slots and
  // the first one.
  for (uint8_t i = 1; i <= 10; ++i) {
    blob(L"set_ranges", {0, 0, 0, 0, 0, 0, i, 0});
    uchar(L"enable_ping", i % 2 == 0);
    cmd();
    EXPECT_EQ(last_sequence(), uint8_t(first + i));
  }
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

TEST_F(sounder_exchange, stop_sends_the_current_body_only_while_pinging) {
  EXPECT_FALSE(m_control.send_stop());
  EXPECT_EQ(sent(), 0u);
  start_pinging();
  EXPECT_TRUE(m_control.send_stop());
  ASSERT_EQ(sent(), 2u);
  EXPECT_EQ(m_port.type(1), frame_settings_stop);
  EXPECT_FALSE(m_control.pinging());
}
