#pragma once
#include <array>
#include <memory>

#include "links/ipwire/s_link.h"
#include "links/plugwire/tx_block.h"
#include "links/plugwire/usb_port.h"
#include "platform/data_event.h"
#include "platform/stoppable_thread.h"

namespace s_core::s_io {

// The USB link: a device's bytes through a USB serial converter driven
// directly, not as a serial port. The entry's port text is the converter's
// USB description. A receive thread hands on what arrives, up to 2048 bytes
// at a time; a transmit thread, when the link was opened for transmitting,
// sends the latest write only.
//
// A converter that goes away (unplugged, or failing every read for a second)
// is logged once, closed, and the link reports closed; the receive thread
// looks for it once a second and, when it is back, opens it as before, logs
// that once and the link reports open again. Until then open returns false
// (the link is still opened: it comes back by itself) and close ends the
// search.
//
// The transmit block's lock is taken alone and never held while the
// converter is written, so writers never wait for the converter.
class s_plugwire final : public s_link {
public:
  static constexpr unsigned timeout_ms = 3000;
  static constexpr unsigned in_transfer_size = 16384;
  static constexpr size_t receive_capacity = 2048;
  static constexpr unsigned reopen_ms = 1000;          // pace of the searches for a lost converter
  static constexpr unsigned read_error_pause_ms = 100; // after a failed read
  static constexpr int errors_until_lost = 10;         // failed reads in a row that mean it is gone

  // The link owns `port`, closed.
  s_plugwire(i_ref* owner, std::unique_ptr<i_usb_port> port);
  ~s_plugwire() override;

  s_guid* get_type_guid(s_guid* guid) override;
  bool open(unsigned flags) override;
  void close() override;
  int write(const unsigned char* data, unsigned size) override;
  bool set_param(const wchar_t* key, const wchar_t* value) override { return false; }

private:
  bool open_converter();
  void receive_loop(s_platform::s_stoppable_thread& thread);
  void transmit_loop(s_platform::s_stoppable_thread& thread);

  const std::unique_ptr<i_usb_port> m_port;

  s_platform::s_stoppable_thread m_tx_thread;
  s_platform::s_data_event m_tx_event;
  s_usb_tx_block m_tx;
  std::array<unsigned char, s_usb_tx_block::capacity> m_tx_out{}; // the transmit thread's own

  s_platform::s_stoppable_thread m_rx_thread;
  std::array<unsigned char, receive_capacity> m_rx{}; // the receive thread's own
};

} // namespace s_core::s_io
