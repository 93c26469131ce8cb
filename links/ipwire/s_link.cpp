/*
 * Base of the link kinds. It holds a reference to the owning enumerator for the link's life, a
 * copy of its configuration entry, and atomic open, lost and flag state that other threads read.
 * apply_params feeds the entry text to the kind's set_param, and start_port_workers starts a
 * paired receive and transmit thread.
 */
#include "links/ipwire/s_link.h"

#include "links/ipwire/param_text.h"

namespace s_core::s_io {

s_link::s_link(i_ref* owner) : m_owner(owner) {
  if (m_owner)
    m_owner->add_ref();
}

s_link::~s_link() {
  if (m_owner)
    m_owner->release();
}

void s_link::configure(const s_link_entry* entry) {
  // The entry is copied, so the caller's entry need not outlive the link; null keeps the previous
  // one.
  if (entry)
    m_entry = *entry;
}

bool s_link::open(unsigned flags) {
  set_flags(flags);
  // lost is cleared before open is published. A reader that sees open as true through the acquire
  // load also sees lost as false.
  m_lost.store(false, std::memory_order_release);
  m_open.store(true, std::memory_order_release);
  return true;
}

void s_link::close() {
  m_open.store(false, std::memory_order_release);
  m_lost.store(false, std::memory_order_release);
}

void s_link::apply_params() {
  for_each_param(m_entry.param, [this](const std::wstring& key, const std::wstring& value) {
    // set_param is virtual, so each pair reaches the kind's handler. Its result is ignored, so
    // unknown keys pass silently.
    set_param(key.c_str(), value.c_str());
  });
}

bool s_link::start_port_workers(unsigned flags, s_platform::s_stoppable_thread& rx, const char* rx_name,
                                std::function<void(s_platform::s_stoppable_thread&)> rx_body,
                                s_platform::s_stoppable_thread& tx, const char* tx_name,
                                std::function<void(s_platform::s_stoppable_thread&)> tx_body,
                                unsigned stop_bound_ms) {
  // A failed receive start returns at once, since nothing is running to undo.
  if (!start_worker(rx, rx_name, std::move(rx_body), L"Cannot create 'rx' thread"))
    return false;
  // Without the transmit flag, the receive thread alone counts as success.
  if (!(flags & link_flag_transmit) ||
      start_worker(tx, tx_name, std::move(tx_body), L"Cannot create 'tx' thread"))
    return true;
  // The transmit start failed, so the receive thread is stopped and false means neither thread
  // runs.
  stop_worker(rx, stop_bound_ms);
  return false;
}

} // namespace s_core::s_io
