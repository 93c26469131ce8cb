// Recovery while pinging, on the control's own time (the ticks): silence
// has the identity asked again, paced, with one log line for the outage and
// one for its end, and the configured transceiver's answer brings the
// settings again; echo frames whose numbers no sent body carries do too;
// a stray sender's datagrams cost a log line a minute, not one each.
#include <gtest/gtest.h>

#include <vector>

#include "devices/pingnode/tests/control_fixture.h"
#include "devices/pingnode/tests/junk_datagrams.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;
using s_core::s_test::s_log_capture;

namespace {

class sounder_recovery : public s_control_fixture {
protected:
  void ticks(unsigned seconds) {
    for (unsigned i = 0; i < seconds; ++i)
      m_control.tick(1000);
  }
  // The types of the frames sent from frame `from` on.
  std::vector<uint8_t> types_since(size_t from) const {
    std::vector<uint8_t> types;
    for (size_t i = from; i < sent(); ++i)
      types.push_back(m_port.type(i));
    return types;
  }
  // The settings frames sent from frame `from` on, all of the ping type.
  std::vector<uint8_t> settings_since(size_t from) const {
    std::vector<uint8_t> numbers;
    for (size_t i = from; i < sent(); ++i) {
      if (m_port.type(i) == frame_keep_alive)
        continue;
      EXPECT_EQ(m_port.type(i), frame_settings_ping) << i;
      numbers.push_back(m_port.sequence(i));
    }
    return numbers;
  }
};

} // namespace

TEST_F(sounder_recovery, silence_asks_who_answers_paced_and_logs_the_outage_once) {
  s_log_capture log;
  const uint8_t started = start_pinging();
  ASSERT_EQ(echo(started), e_rx_result::decoded);
  const uint8_t next = m_control.receiver().history().next_sequence();
  const size_t before = sent();

  ticks(2); // two seconds of silence: still within the limit
  EXPECT_EQ(sent(), before);
  ticks(1);
  ASSERT_EQ(types_since(before), std::vector<uint8_t>{frame_connect});

  // A minute more: one connect per pacing interval, nothing else, and one
  // line for the whole outage; frames meanwhile are nobody's lines.
  ticks(60);
  const unsigned pace = m_control.recovery_pace_ms();
  EXPECT_EQ(pace, 5000u);
  EXPECT_EQ(types_since(before), std::vector<uint8_t>(1 + 60000 / pace, frame_connect));
  EXPECT_EQ(echo(started), e_rx_result::ignored);
  EXPECT_EQ(
      log.count("No echo frames from 'KTRB1' for 3000 ms: asking the transceiver at its address who it is"),
      1u)
      << log.text();

  // The transceiver answers as itself: the settings in force again, their
  // number kept, then its frames are lines.
  const size_t asked = sent();
  s_data::s_cfg_sounder_struct report;
  m_control.take_report(report); // the connection's own, from its start
  ASSERT_EQ(answer_connect(), e_rx_result::reply);
  EXPECT_EQ(settings_since(asked), std::vector<uint8_t>{started});
  // No second report: one would pass for the lines that are not there.
  EXPECT_FALSE(m_control.take_report(report));
  EXPECT_EQ(m_control.receiver().history().next_sequence(), next);
  ASSERT_EQ(echo(started), e_rx_result::decoded);
  EXPECT_EQ(log.count("Echo frames from 'KTRB1' again after 63000 ms"), 1u) << log.text();
  const size_t back = sent();
  for (int i = 0; i < 6; ++i) {
    m_control.tick(500);
    echo(started);
  }
  EXPECT_TRUE(settings_since(back).empty());
  EXPECT_EQ(sent(), back + 2); // two keep-alives
  EXPECT_EQ(log.count("Echo frames from"), 1u);
}

TEST_F(sounder_recovery, the_answer_after_silence_sends_a_change_that_waits_else_the_body_in_force) {
  const uint8_t started = start_pinging(); // lost: the transceiver never pings
  blob(L"set_gain", {1, 0, 0, 0, 20, 0, 0, 0});
  cmd(); // waits for an echo frame that does not come
  ticks(3);
  ASSERT_EQ(types_since(1), std::vector<uint8_t>{frame_connect});
  ASSERT_EQ(answer_connect(), e_rx_result::reply);
  ASSERT_EQ(settings_since(2), std::vector<uint8_t>(1, m_port.sequence(2)));
  EXPECT_EQ(m_port.body(2)[body::ch1_gain], 20);
  const uint8_t changed = m_port.sequence(2);
  EXPECT_NE(changed, started);

  m_sink.clear();
  ASSERT_EQ(echo(changed), e_rx_result::decoded); // confirmed
  EXPECT_EQ(hf_gain(), 20);
  ticks(2); // silent again, but within the limit counted from the frame
  EXPECT_EQ(sent(), 3u);
  ticks(1);
  ASSERT_EQ(types_since(3), std::vector<uint8_t>{frame_connect});
  ASSERT_EQ(answer_connect(), e_rx_result::reply);
  ASSERT_EQ(settings_since(4), std::vector<uint8_t>{changed}); // the body in force

  // Not pinging: nothing to recover.
  uchar(L"enable_ping", 0);
  cmd();
  ticks(30);
  EXPECT_EQ(sent(), 6u);
}

TEST_F(sounder_recovery, long_ranges_wait_two_ping_periods) {
  blob(L"enable_frequency", {1, 0, 0, 0, 1, 0, 0, 0});
  blob(L"set_ranges", {1, 0, 0, 0, 0, 0, 0xDC, 0x05}); // 1500 m: 2070 ms a ping
  start_pinging();
  EXPECT_EQ(m_control.silence_limit_ms(), 4140u);
  EXPECT_EQ(m_control.recovery_pace_ms(), 5000u);
  m_control.tick(4000);
  EXPECT_EQ(sent(), 1u);
  m_control.tick(200);
  EXPECT_EQ(sent(), 2u);
}

// A restarted transceiver pings with a number of its own, and so does
// another transceiver put at its address: a few such frames in a row have
// it asked who it is, and only the configured one's answer brings the
// settings again.
TEST_F(sounder_recovery, echo_frames_with_unknown_numbers_have_the_identity_asked_again) {
  s_log_capture log;
  const uint8_t started = start_pinging();
  ASSERT_EQ(echo(started), e_rx_result::decoded);
  const uint8_t stranger = uint8_t(started + 128);
  const size_t before = sent();
  for (unsigned i = 1; i < s_sounder_control::unknown_frames_in_a_row; ++i)
    ASSERT_EQ(echo(stranger), e_rx_result::no_settings);
  EXPECT_EQ(sent(), before);
  echo(stranger);
  EXPECT_EQ(types_since(before), std::vector<uint8_t>{frame_connect});

  for (int i = 0; i < 10; ++i) // within the pace: no more, and no lines
    EXPECT_EQ(echo(stranger), e_rx_result::ignored);
  EXPECT_EQ(sent(), before + 1);
  m_control.tick(m_control.recovery_pace_ms());
  EXPECT_EQ(types_since(before), std::vector<uint8_t>(2, frame_connect));
  EXPECT_EQ(log.count_lines("| DEBUG |\tEcho frame dropped: no settings sent with sequence number " +
                            std::to_string(stranger)),
            1u)
      << log.text();

  ASSERT_EQ(answer_connect(), e_rx_result::reply); // it is the configured one, restarted
  EXPECT_EQ(settings_since(before + 2), std::vector<uint8_t>{started});
  ASSERT_EQ(echo(started), e_rx_result::decoded); // the transceiver took them
  for (int i = 0; i < 2; ++i)
    echo(stranger); // a run starts afresh after a decoded frame
  EXPECT_EQ(sent(), before + 3);
}

// Junk of every kind from a stray sender while pinging: one line per kind,
// then, a minute later, one count line per kind.
TEST_F(sounder_recovery, junk_datagrams_cost_a_line_a_minute) {
  const uint8_t started = start_pinging();
  ASSERT_EQ(echo(started), e_rx_result::decoded);

  const auto kinds = junk_datagrams(uint8_t(started + 99));
  s_log_capture log;
  for (int i = 0; i < 2000; ++i) {
    const auto& d = kinds[size_t(i) % kinds.size()];
    m_control.on_datagram(d.data(), d.size(), m_sink);
  }
  EXPECT_EQ(log.lines().size(), kinds.size()) << log.text();
  ticks(30);
  EXPECT_EQ(log.count("times since the last line"), 0u);
  ticks(31); // the minute is over: counts, and the silence's own line
  EXPECT_EQ(log.count("times since the last line"), kinds.size()) << log.text();
  EXPECT_EQ(log.count("Not corrected checksumm: recv: '01' calc: '00' (333 times since the last line)"), 1u)
      << log.text();
  EXPECT_LE(log.lines().size(), 2 * kinds.size() + 1) << log.text();
}
