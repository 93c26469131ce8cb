#pragma once
#include <array>
#include <cstdint>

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
// The transmit buffer's lock is taken alone and never held while the port is
// written, so writers never wait for the line.
class s_comwire final : public s_link {
public:
  static constexpr size_t receive_capacity = 8192;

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

private:
  void receive_loop(s_platform::s_stoppable_thread& thread);
  void drain(const s_platform::s_stoppable_thread& thread);
  void transmit_loop(s_platform::s_stoppable_thread& thread);

  i_serial_system& m_system;
  s_line_settings m_line;
  bool m_rts = false;
  bool m_dtr = false;
  s_serial_port m_port;

  s_platform::s_stoppable_thread m_tx_thread;
  s_platform::s_data_event m_tx_event;
  s_serial_tx_buffer m_tx;
  std::array<unsigned char, s_serial_tx_buffer::capacity> m_tx_out{}; // the transmit thread's own

  s_platform::s_stoppable_thread m_rx_thread;
  std::array<unsigned char, receive_capacity> m_rx{}; // the receive thread's own
};

} // namespace s_core::s_io
