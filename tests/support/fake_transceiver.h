#pragma once
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

// How much the fake behaves like hardware. Everything is off by default, and
// the fake then applies every frame at once, pings for ever and loses nothing.
struct s_fake_hardware {
  // A settings frame that arrives while pinging takes effect only after this
  // many more pings; the echo frames meanwhile carry the old number.
  unsigned settings_lag_pings = 0;
  // Stops pinging after this long without a frame from the PC (it missed the
  // keep-alives); 0: pings on for ever.
  unsigned keep_alive_timeout_ms = 0;
  // After a restart it pings at once with its power-on settings, under a
  // sequence number of its own, instead of waiting to be told.
  bool pings_after_restart = false;
  // Faults on the datagrams of every echo frame, in percent, drawn from a
  // generator seeded with fault_seed: lost, sent twice, swapped with the next.
  unsigned drop_percent = 0;
  unsigned duplicate_percent = 0;
  unsigned reorder_percent = 0;
  uint32_t fault_seed = 1;
};

struct s_fake_config {
  std::string address = "127.0.0.1"; // address it listens on and answers from
  uint16_t listen_port = 0;          // 0: any free port, see port()
  // When set, it also listens on this loopback broadcast address (such as
  // 127.255.255.255) and the same port, sharing it with other fakes, so that
  // one broadcast search reaches every fake in the network namespace.
  std::string broadcast_address;
  // Where replies and echo frames go. Empty address: the one the last frame
  // came from, as hardware answers; port 0: likewise the port.
  std::string pc_address = "127.0.0.1";
  uint16_t pc_port = 0;
  // A LAN made inside a private network namespace (such as 10.250.0.0/24 on
  // a veth interface): its addresses may be listened on and answered besides
  // loopback. The fake refuses it unless KVR_IN_NETNS is 1, as the namespace
  // runner sets it. Empty: loopback only.
  std::string lan_network;
  unsigned lan_prefix = 24;
  // A second loopback address it can send from (send_from_second); empty: none.
  std::string second_address;
  s_fake_identity identity;
  s_fake_hardware hardware;
};

// What the fake has heard from the PC.
struct s_fake_heard {
  unsigned settings_frames = 0, keep_alives = 0, connects = 0, searches = 0, changes = 0, identities = 0,
           calibrations = 0, bad_frames = 0;
  unsigned restarts = 0;
  unsigned moves = 0;                    // answered changes of its address that moved it there
  unsigned settings_while_unplugged = 0; // settings frames the pulled cable lost
  unsigned connects_while_unplugged = 0; // connect frames the pulled cable lost
  unsigned echo_frames = 0;              // pings made, whether or not they reached the PC
  bool pinging = false;                  // the last settings frame was of the ping type
  bool active = false;                   // pinging now (lag, restarts and missed keep-alives count)
  uint8_t active_sequence = 0;           // the settings number its echo frames carry
  s_devices::s_ktrb_network::s_settings_body settings{}; // plain body of the last settings frame
  uint16_t period_field = 0; // its ping period word, bit 15 = external synchronisation
  uint8_t last_connect_rescan = 0;
  uint16_t last_calibration_value = 0;
  uint8_t last_calibration_flag = 0;
};

// A transceiver on loopback UDP for tests: it answers connect, search and
// service frames, records settings frames and sends echo frames that carry
// the sequence number of the settings in force. Like hardware, when a test
// asks (s_fake_hardware), it applies settings late, stops pinging when the
// keep-alives stop, forgets everything on a restart, loses its datagrams to a
// pulled cable or to faults, and sends from a second address. An answered
// change of its address moves it there when that address is loopback or of
// its private LAN and can be bound. It sends only
// to 127.0.0.0/8 (or the private LAN it was given) and aborts the process
// rather than send anywhere else.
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
  // by the one in force unless keep_sequence is set, and its unused bytes
  // count the pings, so that the same line is never the same frame twice.
  void set_echo_line(const s_fake_echo_line& line, bool keep_sequence = false);
  // Makes the line of each ping from the settings in force (`settings`) and
  // the number of pings made before it; while set, it takes the place of the
  // line of set_echo_line. It runs on the fake's thread under its lock, so it
  // must not call the fake.
  using t_line_source = std::function<void(const s_devices::s_ktrb_network::s_settings_body& settings,
                                           unsigned ping, s_fake_echo_line& line)>;
  void set_line_source(t_line_source source);
  // Sends one echo frame now, cut into datagrams of at most datagram_size bytes.
  bool send_echo(size_t datagram_size = 1400);
  // While set, an echo frame goes out every ping period whenever the
  // settings in force tell the fake to ping.
  void set_auto_ping(bool on, size_t datagram_size = 1400);
  // Any bytes, for frames a real transceiver should never send.
  bool send_raw(const std::vector<uint8_t>& datagram);

  // Switches hardware behaviour while running.
  void set_hardware(const s_fake_hardware& hardware);
  // A power cycle: settings, pinging and the sequence number in force are
  // forgotten (as is the PC's port, unless configured). What service
  // commands changed stays, as in the transceiver's flash.
  void restart();
  // A pulled cable loses every datagram both ways; the fake goes on pinging
  // until it misses the keep-alives.
  void set_cable(bool plugged);
  // Everything it sends leaves from the second address while set.
  void send_from_second(bool on);

  s_fake_heard heard() const;
  // Waits until the predicate holds for what was heard; false on time-out.
  bool wait_until(const std::function<bool(const s_fake_heard&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

private:
  using clock = std::chrono::steady_clock;

  // Settings in force, or waiting for their ping.
  struct s_settings {
    s_devices::s_ktrb_network::s_settings_body body{};
    bool ping = false;
    uint16_t period_field = 0;
    unsigned pings_left = 0;
  };

  bool bind_socket(int& socket, in_addr_t address, uint16_t port, bool shared);
  void run(s_platform::s_stoppable_thread& thread);
  int step_locked(); // pings when due, drops the pinging when the PC fell silent; the next wake-up
  void receive(int socket, std::vector<uint8_t>& buffer);
  void on_datagram(const uint8_t* data, size_t size, const sockaddr_in& from);
  void answer(const uint8_t* plain);
  // After a change of its address: listens and answers there from now on.
  void move_to_reported_address();
  void take_settings(const uint8_t* plain);
  void apply(const s_settings& settings);
  void send_reply(uint8_t* frame, uint8_t type, size_t key_at);
  bool send_frame_locked(size_t datagram_size);
  void after_ping();
  bool send_to_pc(const uint8_t* data, size_t size);
  // Whether the address is loopback or of the private LAN.
  bool allowed(in_addr_t network_order) const;
  // Aborts unless it is.
  in_addr_t allowed_address(const std::string& text, const char* what) const;
  void require_allowed(in_addr_t network_order, const char* what) const;

  s_fake_config m_config;
  in_addr_t m_lan_network = 0; // host order; with m_lan_mask 0: no LAN
  in_addr_t m_lan_mask = 0;
  int m_socket = -1;
  int m_broadcast_socket = -1;
  int m_second_socket = -1;
  uint16_t m_port = 0;
  in_addr_t m_own_address = 0; // network order
  sockaddr_in m_pc{};          // port 0 until known
  s_platform::s_stoppable_thread m_thread;

  mutable std::mutex m_lock; // over everything below
  mutable std::condition_variable m_changed;
  s_fake_heard m_heard;
  s_fake_identity m_identity;
  s_fake_hardware m_hardware;
  uint8_t m_reported_ip[4] = {};
  s_fake_echo_line m_line;
  t_line_source m_line_source;
  bool m_keep_sequence = false;
  bool m_auto_ping = false;
  size_t m_auto_size = 1400;
  bool m_plugged = true;
  bool m_from_second = false;
  s_settings m_active;           // in force
  std::deque<s_settings> m_late; // arrived, not yet in force
  clock::time_point m_next_ping{};
  clock::time_point m_heard_at{}; // the last frame from the PC
  std::minstd_rand m_keys{12345};
  std::minstd_rand m_faults{1};
};

} // namespace s_core::s_test
