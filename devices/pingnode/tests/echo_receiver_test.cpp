#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <rapidcheck/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "devices/pingnode/s_echo_receiver.h"
#include "devices/pingnode/tests/recording_sink.h"
#include "devices/pingnode/tests/script_random.h"
#include "tests/support/echo_frame_writer.h"
#include "tests/support/fake_transceiver.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;
using namespace s_core::s_test;

namespace {

class recording_owner final : public i_sounder_rx_owner {
public:
  void on_reply(const s_exchange_cmd& reply) override { replies.push_back(reply.kind()); }
  void on_echo_frame(uint8_t sequence) override {
    sequences.push_back(sequence);
    if (on_frame)
      on_frame(sequence);
  }
  std::vector<e_exchange_cmd_kind> replies;
  std::vector<uint8_t> sequences;
  std::function<void(uint8_t)> on_frame;
};

class null_sink final : public i_echo_sink {
public:
  void put(uint32_t, const void*, uint32_t, int32_t) override { ++count; }
  size_t count = 0;
};

class echo_receiver : public testing::Test {
protected:
  echo_receiver() { m_config.source_id = L"KTRB1"; }

  // Sends a body with range r the way the device does; returns its sequence.
  uint8_t send_body(uint16_t range) {
    s_settings_body b{};
    put_le16(&b[body::ch1_range], range);
    m_rx.history().set_current(b);
    m_rx.history().stamp(m_rx.history().current());
    return m_rx.history().current()[body::sequence];
  }

  e_rx_result feed(const std::vector<uint8_t>& datagram, bool pinging = true) {
    const s_rx_context context{pinging, true, m_config};
    return m_rx.on_datagram(datagram.data(), datagram.size(), context, m_owner, m_sink);
  }

  e_rx_result feed_frame(uint8_t sequence, size_t datagram_size = 1400) {
    s_fake_echo_line line;
    line.channel1 = {1, 2, 3};
    line.trailer.sequence = sequence;
    line.unused_trailer = ++m_pings; // each ping's frame its own
    e_rx_result r = e_rx_result::ignored;
    for (const auto& d : split_datagrams(write_echo_frame(line), datagram_size))
      r = feed(d);
    return r;
  }

  s_script_random m_random;
  s_echo_receiver m_rx{m_random, 4096};
  s_data::s_cfg_sounder_struct m_config;
  recording_owner m_owner;
  s_recording_sink m_sink;
  uint32_t m_pings = 0;
};

} // namespace

TEST_F(echo_receiver, replies_go_to_the_owner_echo_data_to_the_decoder) {
  s_exchange_cmd out(e_cmd_direction::outgoing, m_random);
  ASSERT_TRUE(out.build_search()); // a search frame reads as a search reply
  std::vector<uint8_t> reply(out.frame(), out.frame() + 64);
  EXPECT_EQ(feed(reply, false), e_rx_result::reply);
  EXPECT_EQ(feed(reply, true), e_rx_result::reply);
  EXPECT_EQ(m_owner.replies, (std::vector<e_exchange_cmd_kind>{cmd_search_reply, cmd_search_reply}));

  const uint8_t s = send_body(300);
  s_fake_echo_line line;
  line.channel1 = {7};
  line.trailer.sequence = s;
  const auto frame = write_echo_frame(line);
  EXPECT_EQ(feed(frame, false), e_rx_result::ignored); // not pinging
  EXPECT_TRUE(m_sink.puts.empty());
  EXPECT_EQ(feed(split_datagrams(frame, 10)[0]), e_rx_result::collecting);
  EXPECT_EQ(feed(std::vector<uint8_t>(frame.begin() + 10, frame.end())), e_rx_result::decoded);
  ASSERT_EQ(m_sink.sounder.size(), 1u);
  EXPECT_EQ(m_sink.sounder[0].range, 300);
  EXPECT_EQ(m_owner.sequences, std::vector<uint8_t>{s});
}

TEST_F(echo_receiver, settings_found_in_current_history_or_nowhere) {
  const uint8_t first = send_body(100);
  const uint8_t second = send_body(200);
  const uint8_t third = send_body(300);

  // The transceiver takes bodies late: each frame is decoded with its own.
  EXPECT_EQ(feed_frame(first), e_rx_result::decoded); // history
  EXPECT_EQ(feed_frame(first), e_rx_result::decoded); // current now
  EXPECT_EQ(feed_frame(third), e_rx_result::decoded); // the newest, skipping one
  EXPECT_EQ(feed_frame(third), e_rx_result::decoded);
  ASSERT_EQ(m_sink.sounder.size(), 4u);
  EXPECT_EQ(m_sink.sounder[0].range, 100);
  EXPECT_EQ(m_sink.sounder[1].range, 100);
  EXPECT_EQ(m_sink.sounder[2].range, 300);
  EXPECT_EQ(m_sink.puts[3].tag, 3);

  // Bodies older than the newest taken: an old frame again, dropped.
  for (uint8_t old : {first, second})
    EXPECT_EQ(feed_frame(old), e_rx_result::behind);
  // Never sent: dropped without a packet.
  EXPECT_EQ(feed_frame(uint8_t(third + 1)), e_rx_result::no_settings);
  // Neither told the owner, and the counter stands still.
  EXPECT_EQ(m_owner.sequences, (std::vector<uint8_t>{first, first, third, third}));
  EXPECT_EQ(m_sink.puts.size(), 4u);
  EXPECT_EQ(m_rx.frame_counter(), 4u);
}

// Frames a transceiver sent, sent again in any order among new ones (a
// replay from its address, a stuck transceiver): a frame is a line exactly
// when no frame the same byte for byte was one within the last window of
// lines, and only a line tells the owner of a ping. Frames differ in a
// sample or in the trailer's unused bytes, which decoding never reads.
RC_GTEST_PROP(echo_receiver_repeats, a_frame_is_a_line_unless_the_same_was_one_lately, ()) {
  const size_t pool = *rc::gen::inRange<size_t>(1, 3 * s_recent_frames::window);
  const auto picks = *rc::gen::container<std::vector<size_t>>(
      *rc::gen::inRange<size_t>(0, 3 * s_recent_frames::window), rc::gen::inRange<size_t>(0, pool));
  s_script_random random;
  s_echo_receiver rx{random, 4096};
  s_settings_body settings{};
  put_le16(&settings[body::ch1_range], 100);
  rx.history().set_current(settings);
  rx.history().stamp(rx.history().current());
  s_data::s_cfg_sounder_struct config;
  const s_rx_context context{true, true, config};
  recording_owner owner;
  null_sink sink;
  std::deque<size_t> lines; // the frames of the last window of lines, oldest first
  std::vector<bool> ever(pool, false);
  bool forgotten = false; // a frame was a line again once the window forgot it
  for (size_t pick : picks) {
    s_fake_echo_line line;
    line.channel1 = {uint16_t(pick % 1024), uint16_t(pick / 1024)};
    line.unused_trailer = uint32_t(pick % 7);
    line.trailer.sequence = rx.history().current()[body::sequence];
    const std::vector<uint8_t> frame = write_echo_frame(line);
    const bool seen = std::find(lines.begin(), lines.end(), pick) != lines.end();
    RC_LOG() << "frame " << pick << (seen ? ", a line lately" : "") << "\n";
    const size_t told = owner.sequences.size(), puts = sink.count;
    const e_rx_result result = rx.on_datagram(frame.data(), frame.size(), context, owner, sink);
    RC_ASSERT(result == (seen ? e_rx_result::repeated : e_rx_result::decoded));
    RC_ASSERT(owner.sequences.size() == told + (seen ? 0 : 1));
    RC_ASSERT((sink.count > puts) == !seen);
    if (!seen) {
      forgotten = forgotten || ever[pick];
      ever[pick] = true;
      lines.push_back(pick);
      if (lines.size() > s_recent_frames::window)
        lines.pop_front();
    }
  }
  RC_CLASSIFY(forgotten, "a line again once forgotten");
}

TEST_F(echo_receiver, nothing_sent_means_nothing_decoded) {
  // The history starts with zero bodies; sequence 0 must not match them.
  for (uint8_t s : {0, 1, 255})
    EXPECT_EQ(feed_frame(s), e_rx_result::no_settings);
  EXPECT_TRUE(m_sink.puts.empty());
}

TEST_F(echo_receiver, a_body_sent_on_the_frame_leaves_its_decoding_alone) {
  // The device re-sends its pending body from on_echo_frame; the frame is
  // still decoded with the body it carries.
  const uint8_t s = send_body(300);
  s_settings_body pending{};
  put_le16(&pending[body::ch1_range], 450);
  m_owner.on_frame = [&](uint8_t) { m_rx.history().stamp(pending); };
  EXPECT_EQ(feed_frame(s), e_rx_result::decoded);
  ASSERT_EQ(m_sink.sounder.size(), 1u);
  EXPECT_EQ(m_sink.sounder[0].range, 300);
}

TEST_F(echo_receiver, frame_counter_wraps_after_999999) {
  const uint8_t s = send_body(5);
  s_fake_echo_line line;
  line.channel1 = {1};
  line.trailer.sequence = s;
  std::vector<uint8_t> frame = write_echo_frame(line);
  // Each ping its own frame: its number in the trailer's unused bytes.
  const auto ping = [&frame](uint32_t n) -> const std::vector<uint8_t>& {
    set_unused_trailer(frame, n);
    return frame;
  };
  const s_rx_context context{true, false, m_config};
  null_sink sink;
  for (uint32_t i = 0; i < 999999; ++i)
    m_rx.on_datagram(ping(i).data(), frame.size(), context, m_owner, sink);
  EXPECT_EQ(m_rx.frame_counter(), 999999u);
  EXPECT_EQ(sink.count, 999999u);
  ASSERT_EQ(feed(ping(999999)), e_rx_result::decoded);
  EXPECT_EQ(m_sink.puts.back().tag, 999999);
  ASSERT_EQ(feed(ping(1000000)), e_rx_result::decoded);
  EXPECT_EQ(m_sink.puts.back().tag, 0);
}

TEST(echo_receiver_net, frames_from_the_fake_transceiver) {
  // The PC end on loopback, the fake sending to it.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in pc{};
  pc.sin_family = AF_INET;
  pc.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof pc;
  const int buffer = 1 << 20; // a whole frame arrives in one burst
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&pc), sizeof pc), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&pc), &len);
  s_fake_config config;
  config.pc_port = ntohs(pc.sin_port);
  s_fake_transceiver fake(config);
  ASSERT_TRUE(fake.start());

  s_frame_random random;
  s_echo_receiver rx(random);
  s_exchange_cmd out(e_cmd_direction::outgoing, random);
  s_settings_body b{};
  put_le16(&b[body::ch1_range], 250);
  put_le16(&b[body::ch0_range], 80);
  rx.history().set_current(b);
  rx.history().stamp(rx.history().current());
  ASSERT_TRUE(out.build_settings(rx.history().current().data(), true, 100, false));
  sockaddr_in to = pc;
  to.sin_port = htons(fake.port());
  ::sendto(fd, out.frame(), 64, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ASSERT_TRUE(fake.wait_until([](const s_fake_heard& h) { return h.settings_frames == 1; }));

  s_fake_echo_line line;
  line.channel0.assign(33346, 100);
  line.channel1.assign(33346, 900);
  fake.set_echo_line(line);
  ASSERT_TRUE(fake.send_echo(1472));

  s_data::s_cfg_sounder_struct cfg;
  recording_owner owner;
  s_recording_sink sink;
  std::vector<uint8_t> d(65536);
  e_rx_result r = e_rx_result::ignored;
  while (r != e_rx_result::decoded) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 3000), 1);
    const ssize_t n = ::recv(fd, d.data(), d.size(), 0);
    ASSERT_GT(n, 0);
    r = rx.on_datagram(d.data(), size_t(n), s_rx_context{true, true, cfg}, owner, sink);
    ASSERT_NE(r, e_rx_result::ignored);
  }
  ::close(fd);
  ASSERT_EQ(sink.sounder.size(), 2u);
  EXPECT_EQ(sink.sounder[0].range, 250);
  EXPECT_EQ(sink.sounder[0].samples.count, 33346u);
  EXPECT_EQ(sink.sounder[1].range, 80);
  EXPECT_EQ(sink.sounder[1].samples.data[33345], 100);
}
