#include "devices/echodeck/playback/s_step_delivery.h"

#include <algorithm>
#include <chrono>

namespace s_core::s_devices {

namespace {

// How often a wait looks whether its thread is asked to stop.
constexpr std::chrono::milliseconds stop_check{10};

} // namespace

void s_step_delivery::watch(s_proto::i_storage_packets* store) {
  if (m_store)
    m_store->remove_listener(0, this);
  m_store = store;
  {
    std::lock_guard lock(m_lock);
    m_waiting.clear();
    m_waits = true;
  }
  if (m_store)
    m_store->add_listener(0, this, 0);
}

void s_step_delivery::add_listener(uint32_t type, s_proto::i_listener_event_packet* listener, uint32_t mask) {
  if (m_store)
    m_store->add_listener(type, listener, mask);
}

void s_step_delivery::remove_listener(uint32_t type, s_proto::i_listener_event_packet* listener) {
  if (m_store)
    m_store->remove_listener(type, listener);
}

void s_step_delivery::put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) {
  if (m_store)
    m_store->put_data(type, data, size, tag);
}

// Noted before it is put: the dispatcher may hand it out at once. A packet
// still waiting is not handed out again, so its address stays its own.
void s_step_delivery::put_packet(s_proto::i_packet* packet) {
  if (!m_store || !packet)
    return;
  {
    std::lock_guard lock(m_lock);
    m_waiting.push_back(packet);
  }
  m_store->put_packet(packet);
}

void s_step_delivery::wait_delivered(const s_platform::s_stoppable_thread& thread) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_wait_ms);
  std::unique_lock lock(m_lock);
  while (m_waits && !m_waiting.empty() && !thread.stop_requested()) {
    if (std::chrono::steady_clock::now() >= until) {
      m_waits = false;
      break;
    }
    m_handed_out.wait_for(lock, stop_check);
  }
  m_waiting.clear();
}

void s_step_delivery::on_packet(s_proto::i_packet* packet) {
  std::lock_guard lock(m_lock);
  const auto it = std::find(m_waiting.begin(), m_waiting.end(), packet);
  if (it == m_waiting.end())
    return;
  m_waiting.erase(it);
  m_waits = true;
  if (m_waiting.empty())
    m_handed_out.notify_all();
}

} // namespace s_core::s_devices
