#include "links/plugwire/s_plugwire.h"

#include <algorithm>

#include "platform/utf16.h"

namespace s_core::s_io {
namespace {

// Bits of the open flags.
constexpr unsigned flag_receive = 1;
constexpr unsigned flag_transmit = 2;

// Pause after a failed read, so a converter that was pulled out is not asked
// again at full speed.
constexpr unsigned read_error_pause_ms = 100;

// Ends a converter thread. Its loops look at the stop event between reads and
// writes, each bounded by the converter's time-outs.
void stop_thread(s_platform::s_stoppable_thread& thread) {
  while (!thread.stop(5000)) {
  }
}

} // namespace

s_plugwire::s_plugwire(i_ref* owner, std::unique_ptr<i_usb_port> port)
    : s_link(owner), m_port(std::move(port)) {}

s_plugwire::~s_plugwire() {
  close();
}

s_guid* s_plugwire::get_type_guid(s_guid* guid) {
  if (guid)
    *guid = s_guid{0x6177E5CB, 0x9D2B, 0x4029, {0xA0, 0xF3, 0xBD, 0xE0, 0xCA, 0x16, 0x11, 0xD6}};
  return guid;
}

bool s_plugwire::open(unsigned flags) {
  if (is_open() || !m_port)
    return false;
  apply_params();
  if (!m_port->open(s_platform::to_utf8(get_entry()->port)))
    return false;
  m_port->reset();
  m_port->set_timeouts(timeout_ms, timeout_ms);
  m_port->set_transfer_size(in_transfer_size);

  set_flags(flags);
  m_rx_thread.start([this](s_platform::s_stoppable_thread& t) { receive_loop(t); });
  if (flags & flag_transmit) {
    m_tx.clear();
    m_tx_event.reset();
    m_tx_thread.start([this](s_platform::s_stoppable_thread& t) { transmit_loop(t); });
  }
  m_port->purge(usb_purge_rx | usb_purge_tx);
  return s_link::open(flags);
}

void s_plugwire::close() {
  if (!is_open())
    return;
  m_port->purge(usb_purge_rx);
  stop_thread(m_rx_thread);
  m_port->purge(usb_purge_tx);
  stop_thread(m_tx_thread);
  m_port->close();
  s_link::close();
}

int s_plugwire::write(const unsigned char* data, unsigned size) {
  m_tx.replace(data, size);
  m_tx_event.set();
  return 0;
}

void s_plugwire::receive_loop(s_platform::s_stoppable_thread& thread) {
  while (!thread.stop_requested()) {
    const int n = m_port->read(m_rx.data(), unsigned(m_rx.size()));
    if (thread.stop_requested())
      return;
    if (n < 0) {
      m_port->purge(usb_purge_rx);
      thread.wait_stop(read_error_pause_ms);
    } else if (n == 0) {
      thread.wait_stop(1);
    } else if (!(get_flags() & flag_receive)) {
      m_port->purge(usb_purge_rx);
    } else {
      fire(m_rx.data(), unsigned(std::min(size_t(n), m_rx.size())), 0);
    }
  }
}

void s_plugwire::transmit_loop(s_platform::s_stoppable_thread& thread) {
  while (m_tx_event.wait(thread)) {
    m_tx_event.reset();
    const size_t n = m_tx.take(m_tx_out);
    // Bounded by the write time-out; what the converter does not take is lost.
    if (n)
      m_port->write(m_tx_out.data(), unsigned(n));
  }
}

} // namespace s_core::s_io
