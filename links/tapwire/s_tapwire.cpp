/*
 * Carries short text messages between this program and another through the two shared rings of a
 * virtual port. open turns the port text into a channel, attaches an s_vport and starts receive
 * and transmit threads as the flags ask. A write goes into the transmit buffer under m_tx_lock and
 * sets the data event; the transmit thread takes one message under the lock and puts it into the
 * ring outside it. The receive thread empties the read ring on each poll and fires every message;
 * close stops both threads before the port is dropped.
 */
#include "links/tapwire/s_tapwire.h"

#include <new>

#include "links/ipwire/param_text.h"
#include "links/tapwire/vport_names.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;
using s_platform::s_stoppable_thread;

s_tapwire::s_tapwire(i_ref* owner, std::string prefix) : s_link(owner), m_prefix(std::move(prefix)) {}

s_tapwire::~s_tapwire() {
  close();
}

s_guid* s_tapwire::get_type_guid(s_guid* guid) {
  if (guid)
    *guid = s_guid{0x38B232F0, 0x4FE3, 0x416F, {0xB0, 0xF6, 0x63, 0x18, 0x42, 0x2E, 0x89, 0x0F}};
  return guid;
}

bool s_tapwire::open(unsigned flags) {
  if (is_open())
    return false;
  apply_params();
  m_vport.reset();
  // err stays EINVAL when the port text gives channel 0, becomes ENOMEM when allocation fails, and
  // otherwise takes the attach error.
  int err = EINVAL;
  const int channel = vport_channel(param_to_int(get_entry()->port));
  if (channel != 0) {
    m_vport.reset(new (std::nothrow) s_vport());
    err = ENOMEM;
    if (m_vport && !m_vport->attach(channel, 0, m_prefix)) {
      err = m_vport->error();
      m_vport.reset();
    }
  }
  if (!m_vport) {
    log_f(L"Cannot create virtual port '%s', err:'%d'", L"", 0, ERROR, get_entry()->port.c_str(), err);
    return false;
  }
  // A thread that cannot start is logged; the link opens for what works.
  if (flags & link_flag_receive)
    start_worker(
        m_receive, "tapwire-rx", [this](s_stoppable_thread& self) { receive_loop(self); },
        L"Cannot create virtual port read thread '%s', err:'%d'");
  if (flags & link_flag_transmit)
    start_worker(
        m_transmit, "tapwire-tx", [this](s_stoppable_thread& self) { transmit_loop(self); },
        L"Cannot create virtual port write thread '%s', err:'%d'");
  return s_link::open(flags);
}

void s_tapwire::close() {
  // Both threads use m_vport without checking it, so they are stopped before it is reset; the
  // bound allows for a thread waiting on a ring mutex.
  stop_worker(m_transmit, stop_bound_ms);
  stop_worker(m_receive, stop_bound_ms);
  if (!is_open())
    return;
  m_vport.reset();
  s_link::close();
}

int s_tapwire::write(const unsigned char* data, unsigned size) {
  if (!data)
    return 0;
  std::lock_guard<std::mutex> lock(m_tx_lock);
  m_tx.write(data, size);
  m_data.set();
  return 0;
}

void s_tapwire::receive_loop(s_stoppable_thread& self) {
  while (!self.wait_stop(poll_ms)) {
    size_t n;
    // Each get is capped at piece_size, which fits in the 256-byte m_rx; a result of 0 ends the
    // pass until the next poll.
    while (!self.stop_requested() && (n = m_vport->get_message(m_rx, piece_size)) != 0)
      fire(m_rx, unsigned(n), 0);
  }
}

void s_tapwire::transmit_loop(s_stoppable_thread& self) {
  char text[s_vport_tx_buffer::max_message];
  while (m_data.wait(self)) {
    size_t n;
    bool held;
    {
      std::lock_guard<std::mutex> lock(m_tx_lock);
      // The event is reset before the buffer is read, so a write that lands afterwards sets it
      // again and wakes the loop.
      m_data.reset();
      // held is taken before take_message, so it tells whether the buffer had anything at all.
      held = !m_tx.empty();
      n = m_tx.take_message(text);
    }
    // Put outside the lock: writers never wait for the other program.
    if (held)
      m_vport->put_message(text, n);
  }
}

} // namespace s_core::s_io
