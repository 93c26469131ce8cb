#pragma once
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "devices/pingnode/settings_body.h"
#include "platform/stoppable_thread.h"
#include "tests/support/echo_frame_writer.h"

namespace s_core::s_test {

// What the fake reports about itself in its replies.
struct s_fake_identity {
  uint32_t serial = 4711;
  uint8_t type_code = 196; // both channels
  uint16_t version = 0x0203;
  uint16_t crc = 0xBEEF;
  uint16_t trawl_word = 0; // 1..4 name a trawl type
  uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
  uint8_t identifier[4] = {'F', 'A', 'K', 'E'};
  uint32_t lf_freq = 50000;
  uint32_t hf_freq = 200000;
  uint8_t calibration_done = 1; // body byte 4 of the calibration reply
};

struct s_fake_config {
  std::string address = "127.0.0.1"; // loopback address it listens on and answers from
  uint16_t listen_port = 0;          // 0: any free port, see port()
  // When set, it also listens on this loopback broadcast address (such as
  // 127.255.255.255) and the same port, sharing it with other fakes, so that
  // one broadcast search reaches every fake in the network namespace.
  std::string broadcast_address;
  std::string pc_address = "127.0.0.1";
  uint16_t pc_port = 0; // where replies and echo frames go; 0: the port the last frame came from
  s_fake_identity identity;
};

// What the fake has heard from the PC.
struct s_fake_heard {
  unsigned settings_frames = 0, keep_alives = 0, connects = 0, searches = 0, changes = 0, identities = 0,
           calibrations = 0, bad_frames = 0;
  bool pinging = false;                                  // the last settings frame was of the ping type
  s_devices::s_ktrb_network::s_settings_body settings{}; // plain body of the last settings frame
  uint16_t period_field = 0; // its ping period word, bit 15 = external synchronisation
  uint8_t last_connect_rescan = 0;
  uint16_t last_calibration_value = 0;
  uint8_t last_calibration_flag = 0;
};

// A transceiver on loopback UDP for tests: it answers connect, search and
// service frames, records settings frames and sends echo frames that carry
// the last settings sequence number it heard. It sends only to 127.0.0.0/8
// and aborts the process rather than send anywhere else.
class s_fake_transceiver {
public:
  explicit s_fake_transceiver(s_fake_config config = {});
  ~s_fake_transceiver();
  s_fake_transceiver(const s_fake_transceiver&) = delete;
  s_fake_transceiver& operator=(const s_fake_transceiver&) = delete;

  // Binds and starts answering; false when the socket cannot be bound.
  bool start();
  void stop();
  uint16_t port() const { return m_port; }

  // The line the echo frames carry; the trailer's sequence number is replaced
  // by the last one heard unless keep_sequence is set.
  void set_echo_line(const s_fake_echo_line& line, bool keep_sequence = false);
  // Sends one echo frame now, cut into datagrams of at most datagram_size bytes.
  bool send_echo(size_t datagram_size = 1400);
  // While set, an echo frame goes out every ping period whenever the last
  // settings frame told the fake to ping.
  void set_auto_ping(bool on, size_t datagram_size = 1400);
  // Any bytes, for frames a real transceiver should never send.
  bool send_raw(const std::vector<uint8_t>& datagram);

  s_fake_heard heard() const;
  // Waits until the predicate holds for what was heard; false on time-out.
  bool wait_until(const std::function<bool(const s_fake_heard&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

private:
  bool bind_broadcast_socket();
  void run(s_platform::s_stoppable_thread& thread);
  void receive(int socket, std::vector<uint8_t>& buffer);
  void on_datagram(const uint8_t* data, size_t size, const sockaddr_in& from);
  void answer(const uint8_t* plain);
  void send_reply(uint8_t* frame, uint8_t type, size_t key_at);
  bool send_frame_locked(size_t datagram_size);
  bool send_to_pc(const uint8_t* data, size_t size);

  s_fake_config m_config;
  int m_socket = -1;
  int m_broadcast_socket = -1;
  uint16_t m_port = 0;
  in_addr_t m_own_address = 0; // network order
  sockaddr_in m_pc{};          // port 0 until known
  s_platform::s_stoppable_thread m_thread;

  mutable std::mutex m_lock; // over everything below
  mutable std::condition_variable m_changed;
  s_fake_heard m_heard;
  s_fake_identity m_identity;
  uint8_t m_reported_ip[4] = {};
  s_fake_echo_line m_line;
  bool m_keep_sequence = false;
  bool m_auto_ping = false;
  size_t m_auto_size = 1400;
  std::chrono::steady_clock::time_point m_next_ping{};
  std::minstd_rand m_keys{12345};
};

} // namespace s_core::s_test
