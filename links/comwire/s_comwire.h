#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "links/comwire/line_settings.h"
#include "links/comwire/serial_port.h"
#include "links/comwire/serial_system.h"
#include "links/comwire/tx_buffer.h"
#include "links/ipwire/s_link.h"
#include "platform/data_event.h"
#include "platform/stoppable_thread.h"

namespace s_core::s_io {

// The serial link: a device's bytes over one serial port, held exclusively
// while the link is open. The entry's port text is the port number; the
// parameters set the line (speed, databits, stopbits, parity) and the modem
// lines (dtr, rts). A receive thread hands on whatever arrives; a transmit
// thread, when the link was opened for transmitting, drains what was written.
//
// A port that goes away (a converter unplugged, the far end of a
// pseudo-terminal closed) is logged once and the link reports closed; the
// receive thread looks for the port's device node once a second and, when it
// is back, opens it with the same settings, logs that once and the link
// reports open again. Until then open returns false (the link is still
// opened: it comes back by itself) and close ends the search.
//
// Lock order: m_port_lock, taken by the transmit thread around a port write
// and by the receive thread while it closes or reopens the port, is taken
// alone; the transmit buffer's own lock is never held with it, so writers
// never wait for the line.
class s_comwire final : public s_link {
public:
  static constexpr size_t receive_capacity = 8192;
  static constexpr unsigned reopen_ms = 1000; // pace of the searches for a lost port

  // `system` maps port numbers and sets the modem lines; it outlives the link.
  s_comwire(i_ref* owner, i_serial_system& system);
  ~s_comwire() override;

  s_guid* get_type_guid(s_guid* guid) override;
  bool open(unsigned flags) override;
  void close() override;
  int write(const unsigned char* data, unsigned size) override;
  bool set_param(const wchar_t* key, const wchar_t* value) override;

  // Bytes written and not yet handed to the port.
  size_t transmit_pending() const { return m_tx.size(); }
  // Bytes that arrived while receiving was not asked for and were thrown away.
  uint64_t discarded() const { return m_discarded.load(std::memory_order_acquire); }

private:
  bool open_port(unsigned flags, bool report);
  void log_line_outcome(const s_line_outcome& outcome);
  void lose(int error);
  void receive_loop(s_platform::s_stoppable_thread& thread);
  bool receive(const s_platform::s_stoppable_thread& thread);
  bool drain(const s_platform::s_stoppable_thread& thread);
  void transmit_loop(s_platform::s_stoppable_thread& thread);

  i_serial_system& m_system;
  s_line_settings m_line;
  bool m_rts = false;
  bool m_dtr = false;
  std::mutex m_port_lock; // guards m_port
  s_serial_port m_port;   // changed by open, close and the receive thread, under m_port_lock

  s_platform::s_stoppable_thread m_tx_thread;
  s_platform::s_data_event m_tx_event;
  s_serial_tx_buffer m_tx;
  std::array<unsigned char, s_serial_tx_buffer::capacity> m_tx_out{}; // the transmit thread's own

  s_platform::s_stoppable_thread m_rx_thread;
  std::array<unsigned char, receive_capacity> m_rx{}; // the receive thread's own
  std::atomic<uint64_t> m_discarded{0};
};

} // namespace s_core::s_io
