#include "links/plugwire/s_plugwire.h"

#include <algorithm>

#include "platform/utf16.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;
using s_platform::s_stoppable_thread;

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
  // Also while the converter is lost: the link reopens it by itself.
  if (is_opened() || !m_port)
    return false;
  apply_params();
  if (!open_converter())
    return false;
  s_link::open(flags);
  if (flags & link_flag_transmit) {
    m_tx.clear();
    m_tx_event.reset();
  }
  if (!start_port_workers(
          flags, m_rx_thread, "plugwire-rx", [this](s_stoppable_thread& t) { receive_loop(t); }, m_tx_thread,
          "plugwire-tx", [this](s_stoppable_thread& t) { transmit_loop(t); }, link_stop_bound_converter_ms)) {
    m_port->close();
    s_link::close();
    return false;
  }
  m_port->purge(usb_purge_rx | usb_purge_tx);
  return true;
}

bool s_plugwire::open_converter() {
  if (!m_port->open(s_platform::to_utf8(get_entry()->port)))
    return false;
  m_port->reset();
  m_port->set_timeouts(timeout_ms, timeout_ms);
  m_port->set_transfer_size(in_transfer_size);
  return true;
}

void s_plugwire::close() {
  if (!is_opened())
    return;
  // Each thread leaves a converter call within the converter's time-out.
  m_port->purge(usb_purge_rx);
  stop_worker(m_rx_thread, link_stop_bound_converter_ms);
  m_port->purge(usb_purge_tx);
  stop_worker(m_tx_thread, link_stop_bound_converter_ms);
  m_port->close();
  s_link::close();
}

int s_plugwire::write(const unsigned char* data, unsigned size) {
  m_tx.replace(data, size);
  m_tx_event.set();
  return 0;
}

void s_plugwire::receive_loop(s_stoppable_thread& thread) {
  const wchar_t* port = get_entry()->port.c_str();
  int errors = 0;
  bool lost = false;
  while (!thread.stop_requested()) {
    if (lost) {
      // Looked for at a steady pace, never in a storm.
      if (thread.wait_stop(reopen_ms))
        return;
      if (open_converter()) {
        m_port->purge(usb_purge_rx | usb_purge_tx);
        lost = false;
        errors = 0;
        log_f(L"USB converter '%s' is back", L"", 0, INFO, port);
        set_lost(false);
      }
      continue;
    }
    const int n = m_port->read(m_rx.data(), unsigned(m_rx.size()));
    if (thread.stop_requested())
      return;
    if (n == usb_read_gone || (n < 0 && ++errors >= errors_until_lost)) {
      // Closing also gives the converter back to the system's driver.
      m_port->close();
      lost = true;
      // Said before it shows: whoever sees the link closed finds the line written.
      log_f(L"USB converter '%s' lost; it is opened again when it is back", L"", 0, WARNING, port);
      set_lost(true);
    } else if (n < 0) {
      m_port->purge(usb_purge_rx);
      thread.wait_stop(read_error_pause_ms);
    } else if (n == 0) {
      errors = 0;
      thread.wait_stop(1);
    } else if (!(get_flags() & link_flag_receive)) {
      errors = 0;
      m_port->purge(usb_purge_rx);
    } else {
      errors = 0;
      fire(m_rx.data(), unsigned(std::min(size_t(n), m_rx.size())), 0);
    }
  }
}

void s_plugwire::transmit_loop(s_stoppable_thread& thread) {
  while (m_tx_event.wait(thread)) {
    m_tx_event.reset();
    const size_t n = m_tx.take(m_tx_out);
    // Bounded by the write time-out; what the converter does not take is
    // lost, and so is everything while the converter is lost.
    if (n)
      m_port->write(m_tx_out.data(), unsigned(n));
  }
}

} // namespace s_core::s_io
