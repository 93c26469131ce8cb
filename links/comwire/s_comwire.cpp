#include "links/comwire/s_comwire.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "links/ipwire/param_text.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;

namespace {

// Bits of the open flags.
constexpr unsigned flag_receive = 1;
constexpr unsigned flag_transmit = 2;

// Ends a port thread. Its loops wake on the stop event at once; a receive
// handler still running is waited for.
void stop_thread(s_platform::s_stoppable_thread& thread) {
  while (!thread.stop(200)) {
  }
}

} // namespace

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
  if (is_open())
    return false;
  apply_params();
  std::string path;
  if (!m_system.device_path(get_entry()->port, path) || !m_port.open(path, flags & flag_transmit))
    return false;

  // A setting the line cannot take leaves the port as it was.
  if (m_port.configure(m_line, m_system) == e_line_result::applied_two_stop_bits)
    log_f(L"Serial port '%s': one and a half stop bits are not available here, using two", L"", 0, WARNING,
          get_entry()->port.c_str());
  // Devices without modem lines (pseudo-terminals) refuse; nothing depends on them.
  m_system.set_modem_line(m_port.fd(), e_modem_line::rts, m_rts);
  m_system.set_modem_line(m_port.fd(), e_modem_line::dtr, m_dtr);
  m_port.purge();

  set_flags(flags);
  m_rx_thread.start([this](s_platform::s_stoppable_thread& t) { receive_loop(t); });
  if (flags & flag_transmit) {
    m_tx.clear();
    m_tx_event.reset();
    m_tx_thread.start([this](s_platform::s_stoppable_thread& t) { transmit_loop(t); });
  }
  return s_link::open(flags);
}

void s_comwire::close() {
  if (!is_open())
    return;
  stop_thread(m_rx_thread);
  stop_thread(m_tx_thread);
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

void s_comwire::receive_loop(s_platform::s_stoppable_thread& thread) {
  pollfd p[2] = {{thread.stop_fd(), POLLIN, 0}, {m_port.fd(), POLLIN, 0}};
  while (!thread.stop_requested()) {
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (thread.stop_requested())
      return;
    if (p[1].revents & POLLIN)
      drain(thread);
    // The device went away (unplugged, or the far end of a pseudo-terminal
    // closed): nothing more will come until the link is opened again.
    if (p[1].revents & (POLLERR | POLLHUP | POLLNVAL))
      break;
  }
  m_port.purge_input();
}

void s_comwire::drain(const s_platform::s_stoppable_thread& thread) {
  while (!thread.stop_requested()) {
    if (!(get_flags() & flag_receive)) {
      m_port.purge_input();
      return;
    }
    const size_t queued = m_port.queued();
    if (queued == 0)
      return;
    const ssize_t n = m_port.read(m_rx.data(), std::min(queued, m_rx.size()));
    if (n < 0 && errno == EAGAIN)
      return;
    if (n <= 0) {
      m_port.purge_input();
      return;
    }
    fire(m_rx.data(), unsigned(n), 0);
  }
}

void s_comwire::transmit_loop(s_platform::s_stoppable_thread& thread) {
  while (m_tx_event.wait(thread)) {
    m_tx_event.reset();
    const size_t n = m_tx.take(m_tx_out);
    // What the port does not take is lost, like a failed write on the line.
    if (n)
      m_port.write_all(m_tx_out.data(), n, thread.stop_fd());
  }
}

} // namespace s_core::s_io
