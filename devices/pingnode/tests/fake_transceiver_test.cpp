/*
 * Drives the fake transceiver over real loopback UDP, with this file playing the PC's end. Each
 * test builds a frame with the outgoing s_exchange_cmd, sends it from pc_socket to the fake's
 * port, and either parses the reply with the incoming object or reassembles echo datagrams with
 * s_rx_data_sounder. The fake answers on its own thread, so tests check its state through heard()
 * and wait_until rather than reading it straight after a send. A fresh fake is started for each
 * test and told to send to the port that pc_socket's constructor was given.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "devices/pingnode/s_exchange_cmd.h"
#include "devices/pingnode/s_rx_data_sounder.h"
#include "tests/support/fake_transceiver.h"

using namespace s_core::s_devices::s_ktrb_network;
using namespace s_core::s_test;

namespace {

// The PC's end: a UDP socket on loopback.
class pc_socket {
public:
  // Binding to port 0 lets the system choose a free loopback port, and getsockname reads back
  // which one, so SetUp can tell the fake where the PC listens.
  pc_socket() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
  }
  ~pc_socket() { ::close(m_fd); }
  uint16_t port() const { return m_port; }

  // The address is in network byte order, like the loopback default, so callers pass other
  // loopback hosts through htonl.
  void send_to(uint16_t port, const uint8_t* data, size_t size, in_addr_t address = htonl(INADDR_LOOPBACK)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    ::sendto(m_fd, data, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }

  // One datagram, or empty after the time-out; `from` gets its sender.
  std::vector<uint8_t> receive(int timeout_ms = 3000, sockaddr_in* from = nullptr) {
    // Any poll result but exactly one ready descriptor (0 on time-out, -1 on error) returns empty,
    // so an empty vector also stands for an empty datagram.
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) != 1)
      return {};
    // 65536 bytes holds any UDP datagram; the buffer is cut down to what arrived, and a failed
    // recvfrom leaves it empty.
    std::vector<uint8_t> d(65536);
    sockaddr_in sender{};
    socklen_t len = sizeof sender;
    const ssize_t n = ::recvfrom(m_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&sender), &len);
    d.resize(n > 0 ? size_t(n) : 0);
    if (from)
      *from = sender;
    return d;
  }

private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

// Each test gets its own socket and fake. m_pc is constructed before SetUp runs, so its port is
// known when the fake's config is filled in.
class fake_transceiver : public testing::Test {
protected:
  void SetUp() override {
    s_fake_config config;
    config.pc_port = m_pc.port();
    // The trawl word comes back at byte 18 of the connect reply body.
    config.identity.trawl_word = 3;
    // Replies can be sent from this second loopback host; sends_from_the_second_address checks the
    // source address.
    config.second_address = "127.0.0.2";
    m_fake = std::make_unique<s_fake_transceiver>(config);
    ASSERT_TRUE(m_fake->start());
  }

  // Sends a settings frame with this number and waits until it was heard.
  void send_settings(uint8_t sequence, bool ping, uint16_t period = 30) {
    s_settings_body body{};
    body[body::sequence] = sequence;
    ASSERT_TRUE(m_out.build_settings(body.data(), ping, period, false));
    // The counter is read before sending so the wait is met by this frame and not by one heard
    // earlier.
    const unsigned before = m_fake->heard().settings_frames;
    m_pc.send_to(m_fake->port(), m_out.frame(), 64);
    ASSERT_TRUE(m_fake->wait_until([&](const s_fake_heard& h) { return h.settings_frames > before; }));
  }
  void send_keep_alive() {
    ASSERT_TRUE(m_out.build_keep_alive());
    m_pc.send_to(m_fake->port(), m_out.frame(), 64);
  }
  // The datagrams of one echo frame sent now, as they arrive.
  std::vector<std::vector<uint8_t>> echo_datagrams(size_t datagram_size = 1400) {
    // The frame's end is taken to be 100 ms with no datagram. Datagrams from auto-pinging that
    // arrive in that window are collected as well.
    EXPECT_TRUE(m_fake->send_echo(datagram_size));
    std::vector<std::vector<uint8_t>> out;
    for (auto d = m_pc.receive(100); !d.empty(); d = m_pc.receive(100))
      out.push_back(d);
    return out;
  }
  // The sequence number of the next whole echo frame sent now.
  int echo_sequence() {
    // Returns the trailer's sequence byte from the first datagram that completes a frame, and -1
    // if none does.
    s_rx_data_sounder rx;
    for (const auto& d : echo_datagrams())
      if (rx.append(d.data(), d.size()))
        return rx.trailer()[trailer_sequence];
    return -1;
  }

  // Sends a built frame and reads the reply with the incoming object.
  bool exchange() {
    // If no reply comes within 3 s, the reply is empty and parse rejects it, because a frame must
    // be exactly 64 bytes.
    m_pc.send_to(m_fake->port(), m_out.frame(), 64);
    const auto reply = m_pc.receive();
    return m_in.parse(reply.data(), reply.size());
  }

  pc_socket m_pc;
  std::unique_ptr<s_fake_transceiver> m_fake;
  s_frame_random m_random;
  // Both command objects are built from m_random, which is declared above them and so is
  // constructed first.
  s_exchange_cmd m_out{e_cmd_direction::outgoing, m_random};
  s_exchange_cmd m_in{e_cmd_direction::incoming, m_random};
};

} // namespace

TEST_F(fake_transceiver, answers_connect_with_the_inner_key) {
  // A connect reply hides its key at a position chosen by the outgoing side, so the incoming side
  // must be told that position before it parses.
  m_in.set_reply_key_pos(m_out.new_reply_key_pos());
  ASSERT_TRUE(m_out.build_connect(true));
  ASSERT_TRUE(exchange());
  EXPECT_EQ(m_in.kind(), cmd_connect_reply);
  EXPECT_EQ(get_le32(m_in.body()), 4711u);
  EXPECT_EQ(m_in.body()[4], 196);
  EXPECT_EQ(get_le16(m_in.body() + 6), 0x0203);
  EXPECT_EQ(get_le16(m_in.body() + 8), 0xBEEF);
  EXPECT_EQ(get_le16(m_in.body() + 18), 3);
  // The rescan flag was set by build_connect(true).
  EXPECT_EQ(m_fake->heard().last_connect_rescan, 1);
}

// The search reply carries the fake's address at body offset 16. A change with sub-command 8
// replaces the frequency at offset 20, which read 50000 before the change.
TEST_F(fake_transceiver, answers_search_and_service_frames) {
  ASSERT_TRUE(m_out.build_search());
  ASSERT_TRUE(exchange());
  EXPECT_EQ(m_in.kind(), cmd_search_reply);
  const uint8_t loopback[4] = {127, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(m_in.body() + 16, loopback, 4));
  EXPECT_EQ(get_le32(m_in.body() + 20), 50000u);
  EXPECT_EQ(get_le32(m_in.body() + 24), 200000u);

  s_change_request change;
  change.sub_command = 8;
  change.freq_sub8 = 210000;
  ASSERT_TRUE(m_out.build_change(change));
  ASSERT_TRUE(exchange());
  EXPECT_EQ(m_in.kind(), cmd_change_reply);
  EXPECT_EQ(get_le32(m_in.body() + 20), 210000u);

  s_identity_request identity;
  // The identity reply starts with the serial number that the request carried.
  identity.sub_command = 2;
  put_le32(identity.serial, 99);
  ASSERT_TRUE(m_out.build_identity(identity));
  ASSERT_TRUE(exchange());
  EXPECT_EQ(m_in.kind(), cmd_identity_reply);
  EXPECT_EQ(get_le32(m_in.body()), 99u);

  ASSERT_TRUE(m_out.build_calibration(true, 777));
  ASSERT_TRUE(exchange());
  EXPECT_EQ(m_in.kind(), cmd_calibration_reply);
  EXPECT_EQ(m_in.body()[4], 1);
  EXPECT_EQ(m_fake->heard().last_calibration_value, 777);
}

// Told a new address, it answers from where it was asked, then listens and
// answers at the new one only.
TEST_F(fake_transceiver, an_answered_change_of_address_moves_it_there) {
  s_change_request change;
  change.sub_command = 2;
  const uint8_t moved[4] = {127, 0, 0, 9};
  std::memcpy(change.ip, moved, 4);
  ASSERT_TRUE(m_out.build_change(change));
  sockaddr_in from{};
  m_pc.send_to(m_fake->port(), m_out.frame(), 64);
  auto reply = m_pc.receive(3000, &from);
  ASSERT_TRUE(m_in.parse(reply.data(), reply.size()));
  EXPECT_EQ(m_in.kind(), cmd_change_reply);
  EXPECT_EQ(0, std::memcmp(m_in.body(), moved, 4));
  EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x7F000001u);
  EXPECT_EQ(m_fake->heard().moves, 1u);

  ASSERT_TRUE(m_out.build_search());
  m_pc.send_to(m_fake->port(), m_out.frame(), 64); // the old address: nobody there
  // 300 ms of silence counts as no answer.
  EXPECT_TRUE(m_pc.receive(300).empty());
  m_pc.send_to(m_fake->port(), m_out.frame(), 64, htonl(0x7F000009));
  reply = m_pc.receive(3000, &from);
  ASSERT_TRUE(m_in.parse(reply.data(), reply.size()));
  EXPECT_EQ(m_in.kind(), cmd_search_reply);
  EXPECT_EQ(0, std::memcmp(m_in.body() + 16, moved, 4));
  EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x7F000009u);
}

TEST_F(fake_transceiver, echo_frames_carry_the_last_settings_sequence) {
  s_settings_body body{};
  body[body::sequence] = 0x5C;
  ASSERT_TRUE(m_out.build_settings(body.data(), true, 30, false));
  m_pc.send_to(m_fake->port(), m_out.frame(), 64);
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.settings_frames == 1; }));
  const s_fake_heard heard = m_fake->heard();
  EXPECT_TRUE(heard.pinging);
  EXPECT_EQ(heard.period_field, 30);

  s_fake_echo_line line;
  line.channel0 = {1, 2, 3};
  line.channel1 = {1023, 512};
  m_fake->set_echo_line(line);
  // A datagram size of 9 splits the frame into many small datagrams, and each is checked to be no
  // larger. append reports true only on the one that completes the frame.
  ASSERT_TRUE(m_fake->send_echo(9));
  s_rx_data_sounder rx;
  bool done = false;
  while (!done) {
    const auto d = m_pc.receive();
    ASSERT_FALSE(d.empty());
    EXPECT_LE(d.size(), 9u);
    done = rx.append(d.data(), d.size());
  }
  // Three channel-0 samples plus two channel-1 samples gives five. Channel-1 samples carry the
  // 0x8000 bit, and the second sample is channel 1's first.
  EXPECT_EQ(rx.sample_count(), 5u);
  EXPECT_EQ(rx.trailer()[trailer_sequence], 0x5C);
  EXPECT_EQ(get_le16(rx.samples() + 2), 0x8000 | 1023); // channels alternate

  // Pinging on its own: frames keep coming at the ping period.
  m_fake->set_auto_ping(true);
  rx.reset();
  int frames = 0;
  while (frames < 3) {
    const auto d = m_pc.receive();
    ASSERT_FALSE(d.empty());
    if (rx.append(d.data(), d.size())) {
      ++frames;
      rx.reset();
    }
  }
  // The keep-alive is sent after the auto-pinged frames to show the fake still reads frames while
  // it pings on its own.
  ASSERT_TRUE(m_out.build_keep_alive());
  m_pc.send_to(m_fake->port(), m_out.frame(), 64);
  EXPECT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.keep_alives == 1; }));
}

// A line source makes every ping's line from the settings in force and the
// ping's number: what a simulated transceiver builds its scenes on.
TEST_F(fake_transceiver, a_line_source_makes_each_pings_line_from_the_settings) {
  std::vector<std::pair<uint8_t, unsigned>> asked; // range byte and ping, per line made
  // The source is called once for each ping, with the settings in force and the ping number
  // counted from 0. Here it makes ch0_range samples (3) that hold the ping number.
  m_fake->set_line_source([&](const s_settings_body& settings, unsigned ping, s_fake_echo_line& line) {
    asked.emplace_back(settings[body::ch0_range], ping);
    line.channel0.assign(settings[body::ch0_range], uint16_t(ping));
    line.channel1.clear();
    line.trailer.transducer = uint8_t(ping % 2);
  });
  s_settings_body body{};
  body[body::sequence] = 7;
  body[body::ch0_range] = 3;
  ASSERT_TRUE(m_out.build_settings(body.data(), true, 30, false));
  m_pc.send_to(m_fake->port(), m_out.frame(), 64);
  ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.settings_frames == 1; }));

  for (unsigned ping = 0; ping < 2; ++ping) {
    s_rx_data_sounder rx;
    bool whole = false;
    for (const auto& d : echo_datagrams())
      whole = rx.append(d.data(), d.size());
    ASSERT_TRUE(whole);
    ASSERT_EQ(rx.sample_count(), 3u);
    EXPECT_EQ(get_le16(rx.samples()), ping);
    EXPECT_EQ(rx.trailer()[trailer_sequence], 7) << "the number in force, whatever the source wrote";
    EXPECT_EQ(rx.trailer()[trailer_transducer], ping % 2);
  }
  EXPECT_EQ(asked, (std::vector<std::pair<uint8_t, unsigned>>{{3, 0}, {3, 1}}));
}

TEST_F(fake_transceiver, counts_what_is_not_a_frame) {
  // Type 3 is the type byte that built search frames carry. Because searches stays 0, the frame
  // with a bad checksum was counted as bad and not as a search. The 10-byte datagram is rejected
  // for its length.
  uint8_t junk[64] = {0xFF, 3};
  junk[63] = 1; // wrong checksum
  m_pc.send_to(m_fake->port(), junk, 64);
  m_pc.send_to(m_fake->port(), junk, 10);
  EXPECT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.bad_frames == 2; }));
  EXPECT_EQ(m_fake->heard().searches, 0u);
}

TEST(fake_transceiver_guard, refuses_to_send_off_loopback) {
  s_fake_config config;
  config.pc_address = "192.0.2.1";
  EXPECT_DEATH(s_fake_transceiver{config}, "not a loopback address");
  // A private LAN widens it to the LAN's addresses only, and only inside
  // the namespace runner's namespace.
  config.lan_network = "10.250.0.0";
  config.lan_prefix = 24;
  config.address = "10.250.0.11";
  config.pc_address = "10.250.0.1";
  EXPECT_DEATH(
      {
        ::unsetenv("KVR_IN_NETNS");
        s_fake_transceiver{config};
      },
      "outside a private network namespace");
  config.pc_address = "10.250.1.1";
  EXPECT_DEATH(
      {
        ::setenv("KVR_IN_NETNS", "1", 1);
        s_fake_transceiver{config};
      },
      "10.250.1.1 is not a loopback address nor one of the private LAN");
}

TEST_F(fake_transceiver, settings_take_effect_pings_late_and_a_restart_forgets_them) {
  s_fake_echo_line line;
  line.channel1 = {1, 2};
  m_fake->set_echo_line(line);
  // settings_lag_pings = 2 delays settings that arrive while the fake is pinging by two pings.
  // Settings that arrive while it is idle take effect at once.
  s_fake_hardware hardware;
  hardware.settings_lag_pings = 2;
  m_fake->set_hardware(hardware);

  send_settings(10, true); // not pinging yet: in force at once
  EXPECT_TRUE(m_fake->heard().active);
  EXPECT_EQ(echo_sequence(), 10);
  // Sequence 11 arrives during pinging, so the next two echoes still carry 10 and the third
  // carries 11. With the echo for 10, that makes four echo frames.
  send_settings(11, true);
  EXPECT_EQ(m_fake->heard().active_sequence, 10);
  EXPECT_EQ(echo_sequence(), 10);
  EXPECT_EQ(echo_sequence(), 10);
  EXPECT_EQ(echo_sequence(), 11);
  EXPECT_EQ(m_fake->heard().echo_frames, 4u);

  // Each restart adds 128 to the sequence in force, modulo 256: 11 becomes 139, and after the
  // second restart 139 becomes 267 mod 256 = 11.
  m_fake->restart();
  s_fake_heard heard = m_fake->heard();
  EXPECT_EQ(heard.restarts, 1u);
  EXPECT_FALSE(heard.active);
  EXPECT_FALSE(heard.pinging);
  EXPECT_EQ(heard.active_sequence, uint8_t(11 + 128)); // a number of its own

  // One that pings on its own after power-on.
  hardware.pings_after_restart = true;
  m_fake->set_hardware(hardware);
  m_fake->restart();
  EXPECT_TRUE(m_fake->heard().active);
  EXPECT_EQ(echo_sequence(), uint8_t(11 + 128 + 128));
}

TEST_F(fake_transceiver, missed_keep_alives_stop_the_pinging) {
  s_fake_hardware hardware;
  // Keep-alives go out every 100 ms for one second, well inside the 400 ms time-out. After they
  // stop, the fake goes inactive but still reports that it was told to ping.
  hardware.keep_alive_timeout_ms = 400;
  m_fake->set_hardware(hardware);
  send_settings(5, true);
  // Kept alive: still pinging well past the time-out.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  while (std::chrono::steady_clock::now() < end) {
    send_keep_alive();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(m_fake->heard().active);
  EXPECT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return !h.active; }));
  EXPECT_TRUE(m_fake->heard().pinging); // it was told to ping; it gave up
}

TEST_F(fake_transceiver, a_pulled_cable_loses_datagrams_both_ways) {
  send_settings(1, true);
  // A settings frame sent while unplugged is counted apart and does not add to settings_frames.
  // Once the cable is back, echoes still carry sequence 1, so the all-zero settings never took
  // effect.
  m_fake->set_cable(false);
  ASSERT_TRUE(m_out.build_settings(s_settings_body{}.data(), true, 30, false));
  m_pc.send_to(m_fake->port(), m_out.frame(), 64);
  EXPECT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.settings_while_unplugged == 1; }));
  EXPECT_EQ(m_fake->heard().settings_frames, 1u);
  EXPECT_TRUE(echo_datagrams().empty());
  m_fake->set_cable(true);
  EXPECT_EQ(echo_sequence(), 1);
}

TEST_F(fake_transceiver, datagram_faults_on_echo_frames) {
  s_fake_echo_line line;
  // A rate of 100 percent makes each fault certain: every datagram dropped, every one sent twice,
  // or each pair swapped.
  line.channel1.assign(100, 7); // 224 bytes: four datagrams of 64 or less
  m_fake->set_echo_line(line);
  const auto clean = echo_datagrams(64);
  ASSERT_EQ(clean.size(), 4u);

  struct s_case {
    const char* name;
    unsigned drop, duplicate, reorder;
    std::vector<int> order; // which clean datagrams arrive, in order
  };
  const s_case cases[] = {
      {"lost", 100, 0, 0, {}},
      {"twice", 0, 100, 0, {0, 0, 1, 1, 2, 2, 3, 3}},
      {"swapped", 0, 0, 100, {1, 0, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s_fake_hardware hardware;
    hardware.drop_percent = c.drop;
    hardware.duplicate_percent = c.duplicate;
    hardware.reorder_percent = c.reorder;
    m_fake->set_hardware(hardware);
    // The clean frame again, but for the ping count in its trailer's
    // unused bytes (the last datagram's last 16 bytes are the trailer).
    std::vector<std::vector<uint8_t>> pinged = clean;
    // The count is read before the send, so the expected trailer holds the number of echo frames
    // sent before this one.
    set_unused_trailer(pinged.back(), m_fake->heard().echo_frames);
    std::vector<std::vector<uint8_t>> expected;
    for (int i : c.order)
      expected.push_back(pinged[size_t(i)]);
    EXPECT_EQ(echo_datagrams(64), expected);
  }
}

TEST_F(fake_transceiver, sends_from_the_second_address) {
  m_fake->send_from_second(true);
  ASSERT_TRUE(m_fake->send_raw({1, 2, 3}));
  sockaddr_in from{};
  EXPECT_EQ(m_pc.receive(3000, &from), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x7F000002u);
  m_fake->send_from_second(false);
  ASSERT_TRUE(m_fake->send_raw({4}));
  EXPECT_EQ(m_pc.receive(3000, &from), std::vector<uint8_t>{4});
  EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x7F000001u);
}
