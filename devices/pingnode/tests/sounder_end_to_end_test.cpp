// The sounder device as the programs run it: connecting, echo lines, the stop
// frame, and parameters from the dispatcher while echo frames stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

#include "devices/pingnode/tests/end_to_end_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using namespace std::chrono_literals;

using sounder_end_to_end = s_sounder_rig;

TEST_F(sounder_end_to_end, connect_report_echo_lines_and_the_stop_frame) {
  ASSERT_TRUE(connect()) << m_log.text();
  EXPECT_EQ(m_fake->heard().connects, 1u);
  {
    const auto& report = m_packets.reports.front();
    EXPECT_EQ(report.source_id, L"KTRB1");
    EXPECT_EQ(report.serial_number, 4711u);
    EXPECT_EQ(report.version, 0x0203); // the transceiver's, not the file's
    EXPECT_EQ(report.crc, 0xBEEF);
    EXPECT_EQ(report.hf_channel_kind, 1u);
  }

  ping_with_line(200, true);
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.pinging; }));
  const bool both = m_packets.wait([](const s_packet_log& p) {
    bool lf = false, hf = false;
    for (const auto& l : p.lines)
      (l.channel == 1 ? hf : lf) = true;
    return lf && hf;
  });
  ASSERT_TRUE(both) << m_log.text();
  for (const auto& l : m_packets.lines) {
    EXPECT_EQ(l.source_id, L"KTRB1");
    if (l.channel == 1)
      EXPECT_EQ(l.gain, 11);
    else
      EXPECT_EQ(l.range, 250);
  }

  const unsigned frames = m_fake->heard().settings_frames;
  safe_release(m_device);
  safe_release(m_units);
  EXPECT_TRUE(
      m_fake->wait_until([&](const s_fake_heard& h) { return h.settings_frames > frames && !h.pinging; }));
}

// The application calls the device from the store's dispatcher, and
// reconnects it, while echo frames stream in: neither the receive path nor
// the parameters may wait for each other.
TEST_F(sounder_end_to_end, parameters_from_the_dispatcher_while_echo_frames_stream) {
  std::atomic<unsigned> calls{0};
  m_packets.on_each = [&](s_proto::i_packet* packet) {
    if ((packet->get_type() & 0xFFFFFF00u) != fourcc('S', 'C', '1', 0))
      return;
    s_variant v;
    const uint8_t gain[8] = {1, 0, 0, 0, uint8_t(calls % 16), 0, 0, 0};
    v.set_blob_copy(gain, 8);
    m_device->set_param(L"set_gain", &v);
    m_device->set_param(L"cmd", nullptr);
    m_device->get_param(L"min_pingrate", &v);
    m_device->get_param(L"config", &v);
    ++calls;
  };
  ASSERT_TRUE(connect()) << m_log.text();
  s_fake_echo_line line;
  line.channel0.assign(100, 100);
  line.channel1.assign(100, 200);
  m_fake->set_echo_line(line);
  start_pinging();
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.pinging; }));

  // Stream frames as fast as the socket takes them, with a watchdog on
  // every step: a deadlock shows as a step that never finishes.
  const auto step = [&](bool reconnect) {
    auto done = std::async(std::launch::async, [&] {
      for (int i = 0; i < 20; ++i)
        m_fake->send_echo(700);
      s_variant v;
      m_device->get_param(L"gain_hf", &v);
      m_device->tick(10);
      if (reconnect) {
        // Reconnecting closes the link while its receive thread delivers.
        v.set_bool(true);
        m_device->set_param(L"set_can_connect", &v);
      }
      start_pinging();
    });
    if (done.wait_for(5s) != std::future_status::ready) {
      // The stuck threads cannot be freed: end here rather than hang.
      std::fprintf(stderr, "device deadlocked\n");
      std::abort();
    }
  };
  const auto end = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < end)
    step(true);
  // Frames still in the socket when a reconnect closes it are lost; on one
  // core the receive thread seldom gets to them first. Streaming on without
  // reconnecting, the dispatcher's calls come whatever the interleaving.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while ((calls.load() <= 10u || m_fake->heard().settings_frames <= 2u) &&
         std::chrono::steady_clock::now() < give_up)
    step(false);
  EXPECT_GT(calls.load(), 10u);
  EXPECT_GT(m_fake->heard().settings_frames, 2u);
}
