#pragma once
#include <cstdint>
#include <mutex>

#include "devices/pingnode/input_log_limiter.h"
#include "links/ipwire/s_send_queue.h"
#include "platform/stoppable_thread.h"
#include "shared/i_ref.h"

namespace s_core::s_io {

// The one UDP sender of a destination port, shared by every LAN link that
// sends there. Writers queue records; the send thread takes them oldest first
// and sends each in datagrams of at most 1500 bytes, all from one socket, so
// a receiver that goes by the source (a chart plotter) sees one sender. The
// socket is not connected: a destination that answers with "port
// unreachable" costs no later datagram.
//
// Lock order: the queue lock is the innermost lock of the LAN link; it is held
// while one record is sent, so a writer waits at most that long.
class s_udp_send final : public i_ref {
public:
  static constexpr unsigned datagram_size = 1500;
  static constexpr unsigned stop_timeout_ms = 3000;

  explicit s_udp_send(uint16_t port);
  ~s_udp_send() override; // stops the thread; records still queued are lost

  uint16_t port() const { return m_port; }

  // Starts the send thread unless it runs; false when it cannot start.
  bool start();

  // Queues one record and wakes the thread; false when the queue is full.
  bool queue(uint32_t destination, bool broadcast, const uint8_t* data, size_t size);
  // Whether a datagram to the destination can leave at all (a route, and
  // broadcasts allowed where it is one); what cannot is logged as a send
  // that cannot connect is. A writer asks at every write, so those lines,
  // and those of sends that fail, go through the log limiter: the first,
  // then a count at most once a minute.
  bool reachable(uint32_t destination, bool broadcast) const;

private:
  bool connect_to(int socket, uint32_t destination, bool broadcast) const;
  void send_loop(s_platform::s_stoppable_thread& self);
  bool send_next();
  void send_record(const s_send_record& record);
  void wake();

  const uint16_t m_port;
  std::mutex m_start_lock; // one start at a time: m_thread's start
  std::mutex m_queue_lock; // guards m_queue and m_overflow
  s_send_queue m_queue;
  bool m_overflow = false; // a record was refused since the last one fitted
  int m_data_event = -1;
  int m_socket = -1; // the send thread's; made at its first record, closed by the destructor
  // Writers' threads and the send thread; each limiter locks for itself.
  mutable s_devices::s_input_log_limiter m_connect_log;
  s_devices::s_input_log_limiter m_send_log;
  s_platform::s_stoppable_thread m_thread;
};

} // namespace s_core::s_io
