#include "links/comwire/s_comwire.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "links/ipwire/param_text.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;
using s_platform::s_stoppable_thread;

s_comwire::s_comwire(i_ref* owner, i_serial_system& system) : s_link(owner), m_system(system) {}

s_comwire::~s_comwire() {
  close();
}

s_guid* s_comwire::get_type_guid(s_guid* guid) {
  if (guid)
    *guid = s_guid{0x3F29C8B1, 0x97BF, 0x421D, {0x9A, 0x5E, 0x82, 0xDD, 0xC7, 0xB7, 0xDF, 0xD3}};
  return guid;
}

bool s_comwire::set_param(const wchar_t* key, const wchar_t* value) {
  if (!key || !value)
    return false;
  const std::wstring k = key;
  const int32_t v = param_to_int(value);
  if (k == L"speed")
    m_line.speed = uint32_t(v);
  else if (k == L"databits")
    m_line.databits = uint8_t(v);
  else if (k == L"stopbits")
    m_line.stopbits = uint8_t(v);
  else if (k == L"parity")
    m_line.parity = uint8_t(v);
  else if (k == L"dtr")
    m_dtr = v != 0;
  else if (k == L"rts")
    m_rts = v != 0;
  else
    return false;
  return true;
}

bool s_comwire::open(unsigned flags) {
  // Also while the port is lost: the link reopens it by itself.
  if (is_opened())
    return false;
  apply_params();
  if (!open_port(flags, true))
    return false;
  s_link::open(flags);
  m_discarded.store(0, std::memory_order_release);
  if (flags & link_flag_transmit) {
    m_tx.clear();
    m_tx_event.reset();
  }
  if (!start_port_workers(
          flags, m_rx_thread, "comwire-rx", [this](s_stoppable_thread& t) { receive_loop(t); }, m_tx_thread,
          "comwire-tx", [this](s_stoppable_thread& t) { transmit_loop(t); }, link_stop_bound_ms)) {
    // A link that could neither receive nor watch its port is not opened.
    m_port.close();
    s_link::close();
    return false;
  }
  return true;
}

bool s_comwire::open_port(unsigned flags, bool report) {
  std::string path;
  if (!m_system.device_path(get_entry()->port, path))
    return false;
  std::lock_guard<std::mutex> lock(m_port_lock);
  if (!m_port.open(path, flags & link_flag_transmit))
    return false;
  s_line_outcome outcome;
  if (!m_port.configure(m_line, m_system, outcome)) {
    if (report)
      log_f(L"Serial port '%s': the line settings cannot be written, err:'%d'", L"", 0, WARNING,
            get_entry()->port.c_str(), errno);
  } else if (report) {
    log_line_outcome(outcome);
  }
  // Devices without modem lines (pseudo-terminals) refuse; nothing depends on them.
  m_system.set_modem_line(m_port.fd(), e_modem_line::rts, m_rts);
  m_system.set_modem_line(m_port.fd(), e_modem_line::dtr, m_dtr);
  m_port.purge();
  // A node whose device is already gone is not a port.
  if (m_port.hung_up()) {
    m_port.close();
    return false;
  }
  return true;
}

void s_comwire::log_line_outcome(const s_line_outcome& outcome) {
  const wchar_t* port = get_entry()->port.c_str();
  const struct {
    bool applied;
    const wchar_t* name;
    unsigned value;
  } values[] = {{outcome.speed, L"speed", m_line.speed},
                {outcome.databits, L"databits", m_line.databits},
                {outcome.stopbits, L"stopbits", m_line.stopbits},
                {outcome.parity, L"parity", m_line.parity}};
  for (const auto& v : values)
    if (!v.applied)
      log_f(L"Serial port '%s': %s %u refused, the port keeps its own", L"", 0, WARNING, port, v.name,
            v.value);
  if (outcome.two_for_one_half)
    log_f(L"Serial port '%s': one and a half stop bits are not available here, using two", L"", 0, WARNING,
          port);
}

void s_comwire::close() {
  if (!is_opened())
    return;
  stop_worker(m_rx_thread, link_stop_bound_ms);
  stop_worker(m_tx_thread, link_stop_bound_ms);
  m_port.close();
  s_link::close();
}

int s_comwire::write(const unsigned char* data, unsigned size) {
  // A block that would overfill the buffer is dropped, as the line is
  // slower than its writers anyway.
  m_tx.append(data, size);
  m_tx_event.set();
  return 0;
}

void s_comwire::lose(int error) {
  {
    std::lock_guard<std::mutex> lock(m_port_lock);
    m_port.close();
  }
  // Said before it shows: whoever sees the link closed finds the line written.
  log_f(L"Serial port '%s' lost, err:'%d'; it is opened again when it is back", L"", 0, WARNING,
        get_entry()->port.c_str(), error);
  set_lost(true);
}

void s_comwire::receive_loop(s_stoppable_thread& thread) {
  while (!thread.stop_requested()) {
    if (m_port.fd() >= 0) {
      if (receive(thread))
        return;
      continue;
    }
    // Lost: its node is looked for at a steady pace, never in a storm.
    if (thread.wait_stop(reopen_ms))
      return;
    if (open_port(get_flags(), false)) {
      log_f(L"Serial port '%s' is back", L"", 0, INFO, get_entry()->port.c_str());
      set_lost(false);
    }
  }
}

// Hands on what arrives until the link is stopped (true) or the port is lost
// (false, after lose).
bool s_comwire::receive(const s_stoppable_thread& thread) {
  pollfd p[2] = {{thread.stop_fd(), POLLIN, 0}, {m_port.fd(), POLLIN, 0}};
  while (!thread.stop_requested()) {
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      lose(errno);
      return false;
    }
    if (thread.stop_requested())
      break;
    if ((p[1].revents & POLLIN) && !drain(thread))
      return false;
    // The device went away (unplugged, or the far end of a pseudo-terminal
    // closed): nothing more comes through this descriptor.
    if (p[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      lose(0);
      return false;
    }
  }
  return true;
}

// Reads what is queued; false once the port turned out to be lost.
bool s_comwire::drain(const s_stoppable_thread& thread) {
  while (!thread.stop_requested()) {
    const size_t queued = m_port.queued();
    if (queued == 0)
      return true;
    const ssize_t n = m_port.read(m_rx.data(), std::min(queued, m_rx.size()));
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return true;
    // End of file or an I/O error: a hung-up line.
    if (n == 0 || (n < 0 && errno == EIO)) {
      lose(n == 0 ? 0 : EIO);
      return false;
    }
    if (n < 0) {
      m_port.purge_input();
      return true;
    }
    // Unasked for, what arrives is thrown away; it is read rather than
    // flushed so that what went is known.
    if (get_flags() & link_flag_receive)
      fire(m_rx.data(), unsigned(n), 0);
    else
      m_discarded.fetch_add(uint64_t(n), std::memory_order_acq_rel);
  }
  return true;
}

void s_comwire::transmit_loop(s_stoppable_thread& thread) {
  while (m_tx_event.wait(thread)) {
    m_tx_event.reset();
    const size_t n = m_tx.take(m_tx_out);
    if (n == 0)
      continue;
    // What the port does not take is lost, like a failed write on the line;
    // while the port is lost nothing goes out.
    std::lock_guard<std::mutex> lock(m_port_lock);
    if (m_port.fd() >= 0)
      m_port.write_all(m_tx_out.data(), n, thread.stop_fd());
  }
}

} // namespace s_core::s_io
