#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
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

  void send_to(uint16_t port, const uint8_t* data, size_t size) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    ::sendto(m_fd, data, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }

  // One datagram, or empty after the time-out.
  std::vector<uint8_t> receive(int timeout_ms = 3000) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) != 1)
      return {};
    std::vector<uint8_t> d(65536);
    const ssize_t n = ::recv(m_fd, d.data(), d.size(), 0);
    d.resize(n > 0 ? size_t(n) : 0);
    return d;
  }

private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

class fake_transceiver : public testing::Test {
protected:
  void SetUp() override {
    s_fake_config config;
    config.pc_port = m_pc.port();
    config.identity.trawl_word = 3;
    m_fake = std::make_unique<s_fake_transceiver>(config);
    ASSERT_TRUE(m_fake->start());
  }

  // Sends a built frame and reads the reply with the incoming object.
  bool exchange() {
    m_pc.send_to(m_fake->port(), m_out.frame(), 64);
    const auto reply = m_pc.receive();
    return m_in.parse(reply.data(), reply.size());
  }

  pc_socket m_pc;
  std::unique_ptr<s_fake_transceiver> m_fake;
  s_frame_random m_random;
  s_exchange_cmd m_out{e_cmd_direction::outgoing, m_random};
  s_exchange_cmd m_in{e_cmd_direction::incoming, m_random};
};

} // namespace

TEST_F(fake_transceiver, answers_connect_with_the_inner_key) {
  m_in.set_reply_key_pos(m_out.new_reply_key_pos());
  ASSERT_TRUE(m_out.build_connect(true));
  ASSERT_TRUE(exchange());
  EXPECT_EQ(m_in.kind(), cmd_connect_reply);
  EXPECT_EQ(get_le32(m_in.body()), 4711u);
  EXPECT_EQ(m_in.body()[4], 196);
  EXPECT_EQ(get_le16(m_in.body() + 6), 0x0203);
  EXPECT_EQ(get_le16(m_in.body() + 8), 0xBEEF);
  EXPECT_EQ(get_le16(m_in.body() + 18), 3);
  EXPECT_EQ(m_fake->heard().last_connect_rescan, 1);
}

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
  ASSERT_TRUE(m_fake->send_echo(9));
  s_rx_data_sounder rx;
  bool done = false;
  while (!done) {
    const auto d = m_pc.receive();
    ASSERT_FALSE(d.empty());
    EXPECT_LE(d.size(), 9u);
    done = rx.append(d.data(), d.size());
  }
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
  ASSERT_TRUE(m_out.build_keep_alive());
  m_pc.send_to(m_fake->port(), m_out.frame(), 64);
  EXPECT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.keep_alives == 1; }));
}

TEST_F(fake_transceiver, counts_what_is_not_a_frame) {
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
}
