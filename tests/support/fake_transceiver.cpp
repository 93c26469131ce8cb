/*
 * Simulates a networked transceiver over UDP. It binds only loopback or private-LAN addresses,
 * unscrambles command frames, answers connect, search, change, identity and calibration requests,
 * and sends echo frames to the PC address. A background thread runs step_locked for timers and
 * polls the sockets. Everything shared with test calls (m_heard, the settings, the PC address, the
 * fault generator) is guarded by m_lock, and m_changed wakes wait_until whenever heard state may
 * have changed. Settings can lag a set number of echo frames, and a seeded generator drops,
 * duplicates and reorders outgoing datagrams.
 */
#include "tests/support/fake_transceiver.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/pingnode/command_frame.h"
#include "tests/support/reply_frame.h"

namespace s_core::s_test {

using namespace s_devices::s_ktrb_network;

namespace {

// Printing and aborting, rather than returning an error, ends the whole test process, so no later
// step can send with a rejected configuration.
[[noreturn]] void refuse(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fake transceiver: %s %s, aborting\n", what, detail.c_str());
  std::abort();
}

// At least the largest IPv4 UDP payload, so recvfrom never truncates a datagram.
constexpr size_t max_datagram = 65536;

} // namespace

// Every configured address is checked before any socket exists. The fault generator is seeded from
// the hardware settings, so a test can fix the fault sequence.
s_fake_transceiver::s_fake_transceiver(s_fake_config config)
    : m_config(std::move(config)), m_identity(m_config.identity), m_hardware(m_config.hardware),
      m_faults(m_config.hardware.fault_seed) {
  if (!m_config.lan_network.empty()) {
    // A LAN only where no datagram can reach a real one.
    const char* in_netns = std::getenv("KVR_IN_NETNS");
    if (!in_netns || std::string(in_netns) != "1")
      refuse("LAN", m_config.lan_network + " outside a private network namespace (KVR_IN_NETNS is not 1)");
    in_addr network{};
    if (::inet_pton(AF_INET, m_config.lan_network.c_str(), &network) != 1 || m_config.lan_prefix < 8 ||
        m_config.lan_prefix > 30)
      refuse("LAN", m_config.lan_network + "/" + std::to_string(m_config.lan_prefix) + " is not a network");
    // For prefix 24 the shift is 8, which gives 0xFFFFFF00. The accepted prefixes 8 to 30 keep the
    // shift between 2 and 24, so it never shifts by 32.
    m_lan_mask = ~in_addr_t(0) << (32 - m_config.lan_prefix);
    // Kept in host byte order, as allowed compares it.
    m_lan_network = ntohl(network.s_addr) & m_lan_mask;
  }
  m_own_address = allowed_address(m_config.address, "listen address");
  m_pc.sin_family = AF_INET;
  // Left at 0 when unset; send_to_pc sends nothing until on_datagram fills it in from a sender.
  if (!m_config.pc_address.empty())
    m_pc.sin_addr.s_addr = allowed_address(m_config.pc_address, "PC address");
  m_pc.sin_port = htons(m_config.pc_port);
  // Search replies report the listen address at first; a change frame may overwrite it.
  std::memcpy(m_reported_ip, &m_own_address, 4);
}

// The one guard against a test sending off the machine: anything outside
// 127.0.0.0/8 and the private LAN ends the process before a byte leaves.
bool s_fake_transceiver::allowed(in_addr_t network_order) const {
  const in_addr_t host = ntohl(network_order);
  return (host >> 24) == 127 || (m_lan_mask != 0 && (host & m_lan_mask) == m_lan_network);
}

void s_fake_transceiver::require_allowed(in_addr_t network_order, const char* what) const {
  if (allowed(network_order))
    return;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &network_order, text, sizeof text);
  refuse(what, std::string(text) + " is not a loopback address nor one of the private LAN");
}

// Returns the address in network byte order, ready for sockaddr_in; an invalid or disallowed
// address aborts.
in_addr_t s_fake_transceiver::allowed_address(const std::string& text, const char* what) const {
  in_addr a{};
  if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
    refuse(what, "'" + text + "' is not an IPv4 address");
  require_allowed(a.s_addr, what);
  return a.s_addr;
}

s_fake_transceiver::~s_fake_transceiver() {
  stop();
}

// Does nothing more while the main socket is open. Any bind failure calls stop, so a retry begins
// with no sockets open.
bool s_fake_transceiver::start() {
  if (m_socket >= 0)
    return true;
  if (!bind_socket(m_socket, m_own_address, m_config.listen_port, false)) {
    stop();
    return false;
  }
  sockaddr_in own{};
  socklen_t len = sizeof own;
  ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&own), &len);
  // listen_port may be 0. The port the kernel chose is read back so the broadcast socket can bind
  // to the same one.
  m_port = ntohs(own.sin_port);
  // Shared with other fakes on the same port, so that one broadcast search
  // reaches them all.
  if (!m_config.broadcast_address.empty() &&
      !bind_socket(m_broadcast_socket, allowed_address(m_config.broadcast_address, "broadcast address"),
                   m_port, true)) {
    stop();
    return false;
  }
  // Port 0 lets the kernel choose. This socket is never polled; it only sends while
  // send_from_second is on.
  if (!m_config.second_address.empty() &&
      !bind_socket(m_second_socket, allowed_address(m_config.second_address, "second address"), 0, false)) {
    stop();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The keep-alive timeout counts from start, not from construction.
    m_heard_at = clock::now();
  }
  return m_thread.start("transceiver", [this](s_platform::s_stoppable_thread& t) { run(t); });
}

// On failure the descriptor stays in the out parameter. Callers release it through stop or their
// own close.
bool s_fake_transceiver::bind_socket(int& socket, in_addr_t address, uint16_t port, bool shared) {
  socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0)
    return false;
  const int on = 1;
  if (shared && ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
    return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = address;
  a.sin_port = htons(port);
  return ::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

// Stops the thread before closing, so run is not polling descriptors as they close. Resetting them
// to -1 lets start bind again.
void s_fake_transceiver::stop() {
  m_thread.stop(3000);
  for (int* socket : {&m_socket, &m_broadcast_socket, &m_second_socket}) {
    if (*socket >= 0)
      ::close(*socket);
    *socket = -1;
  }
}

void s_fake_transceiver::run(s_platform::s_stoppable_thread& thread) {
  std::vector<uint8_t> buffer(max_datagram);
  // Timers run under the lock, but the lock is released before poll, so test calls and wait_until
  // are not blocked while the thread is idle.
  while (!thread.stop_requested()) {
    int timeout;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      timeout = step_locked();
    }
    // A socket of -1 (no broadcast address) is skipped by poll.
    pollfd fds[3] = {{m_socket, POLLIN, 0}, {m_broadcast_socket, POLLIN, 0}, {thread.stop_fd(), POLLIN, 0}};
    // On a timeout or error the loop goes round again to re-run the timers. The stop fd only wakes
    // poll; the loop condition does the checking.
    if (::poll(fds, 3, timeout) <= 0)
      continue;
    // Only the main and broadcast sockets are read.
    for (int i = 0; i < 2; ++i)
      if (fds[i].revents & POLLIN)
        receive(fds[i].fd, buffer);
  }
}

// Returns the poll timeout in milliseconds, capped at about 200, so stop requests and timers are
// rechecked regularly.
int s_fake_transceiver::step_locked() {
  const auto now = clock::now();
  auto wake = now + std::chrono::milliseconds(200);
  // A timeout of 0 turns it off. Otherwise, once no valid frame has arrived within the timeout,
  // pinging stops and the test is notified.
  if (m_active.ping && m_hardware.keep_alive_timeout_ms != 0) {
    const auto silent_until = m_heard_at + std::chrono::milliseconds(m_hardware.keep_alive_timeout_ms);
    if (now >= silent_until) {
      m_active.ping = false;
      m_heard.active = false;
      m_changed.notify_all();
    } else {
      wake = std::min(wake, silent_until);
    }
  }
  if (m_auto_ping && m_active.ping) {
    if (now >= m_next_ping) {
      send_frame_locked(m_auto_size);
      // Uses the low 15 bits of the period field, with a floor of 5: 0x8064 gives 100 ms and 3
      // gives 5 ms.
      const unsigned period = std::max(5u, unsigned(m_active.period_field & 0x7FFF));
      m_next_ping = now + std::chrono::milliseconds(period);
    }
    wake = std::min(wake, m_next_ping);
  }
  // The +1 is there because duration_cast truncates. With 4.7 ms left the count is 4, and waiting
  // 5 wakes after the deadline rather than just before it.
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()) + 1;
}

void s_fake_transceiver::receive(int socket, std::vector<uint8_t>& buffer) {
  sockaddr_in from{};
  socklen_t len = sizeof from;
  const ssize_t n =
      ::recvfrom(socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (n > 0)
    on_datagram(buffer.data(), size_t(n), from);
}

void s_fake_transceiver::on_datagram(const uint8_t* data, size_t size, const sockaddr_in& from) {
  std::lock_guard<std::mutex> lock(m_lock);
  uint8_t frame[cmd_frame_size];
  // A valid frame is exactly one command frame long and starts with the start byte. A copy is
  // unscrambled and its checksum compared, so the receive buffer stays as it arrived.
  bool valid = size == cmd_frame_size && data[0] == cmd_start_byte;
  if (valid) {
    std::memcpy(frame, data, cmd_frame_size);
    valid = unscramble_cmd_frame(frame, frame[cmd_key_offset]) == frame[cmd_checksum_offset];
  }
  // While unplugged, nothing is answered and no address is learned, but settings and connect
  // frames are still counted for the test.
  if (!m_plugged) {
    if (valid && (frame[1] == frame_settings_ping || frame[1] == frame_settings_stop))
      ++m_heard.settings_while_unplugged;
    if (valid && frame[1] == frame_connect)
      ++m_heard.connects_while_unplugged;
  } else {
    // Unless configured, the PC address follows the latest sender, even one that sent an invalid
    // frame.
    if (m_config.pc_port == 0)
      m_pc.sin_port = from.sin_port;
    if (m_config.pc_address.empty())
      m_pc.sin_addr = from.sin_addr;
    if (valid) {
      // Only valid frames reset the keep-alive timer.
      m_heard_at = clock::now();
      answer(frame);
    } else {
      ++m_heard.bad_frames;
    }
  }
  m_changed.notify_all();
}

// Each reply is built in a zeroed frame and sealed by send_reply. Each request type bumps its
// counter in m_heard first.
void s_fake_transceiver::answer(const uint8_t* plain) {
  const uint8_t* in = plain + cmd_body_offset;
  uint8_t reply[cmd_frame_size] = {};
  uint8_t* out = reply + cmd_body_offset;
  s_fake_identity& id = m_identity;
  switch (plain[1]) {
  case frame_settings_stop:
  case frame_settings_ping: take_settings(plain); return;
  case frame_keep_alive: ++m_heard.keep_alives; return;
  case frame_connect: {
    ++m_heard.connects;
    m_heard.last_connect_rescan = in[36];
    put_le32(out, id.serial);
    out[4] = id.type_code;
    put_le16(out + 6, id.version);
    put_le16(out + 8, id.crc);
    put_le16(out + 18, id.trawl_word);
    // The key slot comes from the first body byte: with P positions, a first byte of P+1 gives the
    // base plus 1.
    send_reply(reply, frame_connect, cmd_reply_key_base + in[0] % cmd_reply_key_positions);
    return;
  }
  case frame_search:
    ++m_heard.searches;
    put_le32(out, id.serial);
    out[4] = id.type_code;
    put_le16(out + 6, id.version);
    put_le16(out + 8, id.crc);
    std::memcpy(out + 10, id.mac, 6);
    std::memcpy(out + 16, m_reported_ip, 4);
    put_le32(out + 20, id.lf_freq);
    put_le32(out + 24, id.hf_freq);
    send_reply(reply, frame_search, cmd_key_offset);
    return;
  // The selector byte chooses which single value to overwrite. The reply always reports the
  // reported address and both frequencies.
  case frame_change:
    ++m_heard.changes;
    if (in[16] == 2)
      std::memcpy(m_reported_ip, in, 4);
    else if (in[16] == 4)
      id.lf_freq = get_le32(in + 8);
    else if (in[16] == 8)
      id.hf_freq = get_le32(in + 12);
    std::memcpy(out, m_reported_ip, 4);
    put_le32(out + 16, id.lf_freq);
    put_le32(out + 20, id.hf_freq);
    // Answered from where it was asked, then it moves there.
    send_reply(reply, frame_change, cmd_key_offset);
    // The move comes after the reply, so the answer still leaves from the old address.
    if (in[16] == 2)
      move_to_reported_address();
    return;
  case frame_identity:
    ++m_heard.identities;
    // Works like change: the selector picks one field to overwrite, and all three are echoed back.
    if (in[14] == 1)
      std::memcpy(id.identifier, in + 4, 4);
    else if (in[14] == 2)
      id.serial = get_le32(in);
    else if (in[14] == 4)
      std::memcpy(id.mac, in + 8, 6);
    put_le32(out, id.serial);
    std::memcpy(out + 4, id.identifier, 4);
    std::memcpy(out + 8, id.mac, 6);
    send_reply(reply, frame_identity, cmd_key_offset);
    return;
  case frame_calibration:
    ++m_heard.calibrations;
    m_heard.last_calibration_flag = in[0];
    m_heard.last_calibration_value = get_le16(in + 6);
    out[4] = id.calibration_done;
    send_reply(reply, frame_calibration, cmd_key_offset);
    return;
  default: ++m_heard.bad_frames; return;
  }
}

void s_fake_transceiver::move_to_reported_address() {
  in_addr_t address;
  std::memcpy(&address, m_reported_ip, 4);
  // Only to where a test may send; an address no interface holds keeps it
  // where it was (hardware there would be out of reach).
  if (address == m_own_address || !allowed(address))
    return;
  // The new address is bound before the old socket is closed, so a failed bind leaves the device
  // reachable where it was. The broadcast and second sockets stay as they are.
  int moved = -1;
  if (!bind_socket(moved, address, m_port, false)) {
    if (moved >= 0)
      ::close(moved);
    return;
  }
  ::close(m_socket);
  m_socket = moved;
  m_own_address = address;
  ++m_heard.moves;
}

// m_heard records what arrived at once; m_active changes only when the settings are applied, which
// may be later.
void s_fake_transceiver::take_settings(const uint8_t* plain) {
  s_settings settings;
  settings.ping = plain[1] == frame_settings_ping;
  std::copy_n(plain + cmd_body_offset, cmd_body_size, settings.body.begin());
  settings.period_field = get_le16(plain + cmd_body_offset + body::ping_period);
  ++m_heard.settings_frames;
  m_heard.pinging = settings.ping;
  m_heard.settings = settings.body;
  m_heard.period_field = settings.period_field;
  // Without pings to wait for, settings take effect at once.
  if (m_hardware.settings_lag_pings == 0 || !m_active.ping) {
    m_late.clear();
    apply(settings);
    return;
  }
  settings.pings_left = m_hardware.settings_lag_pings;
  m_late.push_back(settings);
}

// Switching pinging on schedules an automatic ping for now instead of waiting out an old
// m_next_ping.
void s_fake_transceiver::apply(const s_settings& settings) {
  if (settings.ping && !m_active.ping)
    m_next_ping = clock::now();
  m_active = settings;
  m_heard.active = settings.ping;
  m_heard.active_sequence = settings.body[body::sequence];
}

// Example with a lag of 2: A is queued, then after one ping B is queued, leaving A at 1 and B at
// 2. The next ping applies A, and B is left at 1.
void s_fake_transceiver::after_ping() {
  ++m_heard.echo_frames;
  for (auto& late : m_late)
    --late.pings_left;
  while (!m_late.empty() && m_late.front().pings_left == 0) {
    apply(m_late.front());
    m_late.pop_front();
  }
}

// Each reply gets a fresh key in 1..200 from m_keys, which seal_reply_frame places at key_at.
void s_fake_transceiver::send_reply(uint8_t* frame, uint8_t type, size_t key_at) {
  seal_reply_frame(frame, type, uint8_t(1 + m_keys() % 200), key_at);
  send_to_pc(frame, cmd_frame_size);
}

// With keep_sequence, the line's own trailer sequence is sent as set; otherwise send_frame_locked
// overwrites it with the active one.
void s_fake_transceiver::set_echo_line(const s_fake_echo_line& line, bool keep_sequence) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_line = line;
  m_keep_sequence = keep_sequence;
}

bool s_fake_transceiver::send_echo(size_t datagram_size) {
  std::lock_guard<std::mutex> lock(m_lock);
  return send_frame_locked(datagram_size);
}

// The datagram size is raised to at least 1. Setting m_next_ping to now makes the first automatic
// ping go out at the next step, if pinging is active.
void s_fake_transceiver::set_auto_ping(bool on, size_t datagram_size) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_auto_ping = on;
  m_auto_size = std::max<size_t>(datagram_size, 1);
  m_next_ping = clock::now();
}

void s_fake_transceiver::set_line_source(t_line_source source) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_line_source = std::move(source);
}

bool s_fake_transceiver::send_frame_locked(size_t datagram_size) {
  // The source may rewrite the line from the active settings body and the echo frame count before
  // each frame.
  if (m_line_source)
    m_line_source(m_active.body, m_heard.echo_frames, m_line);
  if (!m_keep_sequence)
    m_line.trailer.sequence = m_active.body[body::sequence];
  m_line.unused_trailer = m_heard.echo_frames;
  const auto parts = split_datagrams(write_echo_frame(m_line), std::max<size_t>(datagram_size, 1));
  // The datagrams as the network delivers them: some lost, some twice, some
  // overtaking the one before.
  std::vector<const std::vector<uint8_t>*> wire;
  // A percent of 0 never draws, so with all three at 0 the generator does not advance.
  auto draw = [this](unsigned percent) { return percent != 0 && m_faults() % 100 < percent; };
  for (const auto& part : parts) {
    if (draw(m_hardware.drop_percent))
      continue;
    wire.push_back(&part);
    if (draw(m_hardware.duplicate_percent))
      wire.push_back(&part);
  }
  // Example: with [a, b, c], a swap at 0 gives [b, a, c]. The index then skips to 2, where the
  // loop ends.
  for (size_t i = 0; i + 1 < wire.size(); ++i) {
    if (draw(m_hardware.reorder_percent)) {
      std::swap(wire[i], wire[i + 1]);
      ++i; // a swapped datagram is not swapped back
    }
  }
  bool sent = true;
  // Every datagram is tried even after a failure; sent ends false if any send failed.
  for (const auto* part : wire)
    sent = send_to_pc(part->data(), part->size()) && sent;
  // The frame counts as a ping even when every datagram was dropped, so lagged settings still
  // count down.
  after_ping();
  m_changed.notify_all();
  return sent;
}

bool s_fake_transceiver::send_raw(const std::vector<uint8_t>& datagram) {
  std::lock_guard<std::mutex> lock(m_lock);
  return send_to_pc(datagram.data(), datagram.size());
}

// With no PC port or address yet, nothing is sent and false is returned.
bool s_fake_transceiver::send_to_pc(const uint8_t* data, size_t size) {
  const int from = m_from_second ? m_second_socket : m_socket;
  if (from < 0 || m_pc.sin_port == 0 || m_pc.sin_addr.s_addr == 0)
    return false;
  // Checked on every send, because the PC address may have been learned from the network.
  require_allowed(m_pc.sin_addr.s_addr, "destination");
  if (!m_plugged)
    return true; // gone on the wire, unknown to the sender
  return ::sendto(from, data, size, 0, reinterpret_cast<const sockaddr*>(&m_pc), sizeof m_pc) ==
         ssize_t(size);
}

// Reseeds only when the seed changes, so changing only the rates keeps the current fault sequence
// going.
void s_fake_transceiver::set_hardware(const s_fake_hardware& hardware) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (hardware.fault_seed != m_hardware.fault_seed)
    m_faults.seed(hardware.fault_seed);
  m_hardware = hardware;
}

void s_fake_transceiver::restart() {
  std::lock_guard<std::mutex> lock(m_lock);
  ++m_heard.restarts;
  m_heard.pinging = false;
  m_heard.settings = {};
  m_heard.period_field = 0;
  m_late.clear();
  // Its own number after power-on: one the PC never gave it lately.
  s_settings power_on;
  // Adding 128 wraps within a byte: 5 becomes 133 and 200 becomes 72.
  power_on.body[body::sequence] = uint8_t(m_active.body[body::sequence] + 128);
  power_on.ping = m_hardware.pings_after_restart;
  power_on.period_field = 100;
  // m_active is cleared first so apply sees pinging off and, when pings_after_restart is set,
  // schedules an immediate ping.
  m_active = {};
  apply(power_on);
  m_heard_at = clock::now();
  // An address learned from the network is forgotten; a configured one stays.
  if (m_config.pc_port == 0)
    m_pc.sin_port = 0;
  if (m_config.pc_address.empty())
    m_pc.sin_addr.s_addr = 0;
  m_changed.notify_all();
}

void s_fake_transceiver::set_cable(bool plugged) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_plugged = plugged;
}

void s_fake_transceiver::send_from_second(bool on) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_from_second = on;
}

// Returns a copy taken under the lock, so the test reads a consistent snapshot.
s_fake_heard s_fake_transceiver::heard() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_heard;
}

bool s_fake_transceiver::wait_until(const std::function<bool(const s_fake_heard&)>& done,
                                    std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_lock);
  // The predicate runs under m_lock at entry and after each wake-up. The call returns false if the
  // timeout passes with it still unmet.
  return m_changed.wait_for(lock, timeout, [&] { return done(m_heard); });
}

} // namespace s_core::s_test
