#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "links/ipwire/i_datagram_sink.h"
#include "platform/stoppable_thread.h"
#include "shared/i_ref.h"

namespace s_core::s_io {

// The one UDP receiver of a local port, shared by every LAN link that listens
// there. Its thread reads each datagram and hands it to the link whose sender
// filter equals the sender's address, else to the link with the wildcard
// filter 0; a datagram nobody wants is dropped.
//
// Lock order: the table lock is held while a link's receive event fires, so a
// removal waits for a delivery in progress and no event reaches a link after
// its removal returns. Subscribers therefore must not open or close links on
// this port from inside their handler.
class s_udp_listen final : public i_ref {
public:
  static constexpr unsigned datagram_limit = 1600; // longer datagrams are cut
  static constexpr int receive_buffer = 500000;
  static constexpr unsigned stop_timeout_ms = 3000;
  static constexpr unsigned rebind_ms = 1000; // pace of the binds after a failed one

  explicit s_udp_listen(uint16_t port) : m_port(port) {}
  ~s_udp_listen() override;

  uint16_t port() const { return m_port; }

  // Routes datagrams of `key` to `sink`; false (and nothing changes) when
  // another link already holds the key.
  bool add_receiver(uint32_t key, i_datagram_sink* sink);
  // Takes out the entry of `key` only when `sink` owns it.
  void remove_receiver(uint32_t key, i_datagram_sink* sink);
  // Fires the sink of `key` with (data, size, source); false when none.
  bool dispatch(uint32_t key, uint32_t source, uint8_t* data, unsigned size);

  // The first call binds the socket (on the calling thread, so a failure is
  // logged before the opening link returns) and starts the receive thread.
  // Later calls do nothing. After a failed bind (the port held by another
  // program) the thread binds again once a second, quietly, and says when it
  // got the port.
  void start();

private:
  bool open_socket(bool report);
  bool bind_again(s_platform::s_stoppable_thread& self);
  void close_socket();
  void receive_loop(s_platform::s_stoppable_thread& self);
  void deliver(const sockaddr_in& from, uint8_t* data, unsigned size);

  const uint16_t m_port;
  std::mutex m_table_lock; // guards m_table, held through each delivery
  std::map<uint32_t, i_datagram_sink*> m_table;
  std::mutex m_start_lock; // guards m_started: one start opens the socket and thread
  bool m_started = false;
  int m_socket = -1; // the receive thread's while it runs; closed only once it has ended
  s_platform::s_stoppable_thread m_thread;
};

} // namespace s_core::s_io
