#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "shared/i_link.h"
#include "shared/s_recieve_delegate.h"

namespace s_core::s_test {

// Subscribes to a link's receive event and keeps every delivery, so a test
// can wait for bytes and look at how they were cut.
class s_recieve_recorder {
public:
  struct s_event {
    std::vector<uint8_t> data;
    unsigned source;
  };

  void on_recieve(unsigned char* data, unsigned size, unsigned source) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back({std::vector<uint8_t>(data, data + size), source});
    m_bytes += size;
    m_cv.notify_all();
  }

  void subscribe(s_io::i_link* link) {
    link->get_delegate()->add(
        new tpl_s_methode_delegate_object3<s_recieve_recorder, unsigned char*, unsigned, unsigned>(
            this, &s_recieve_recorder::on_recieve));
  }
  bool unsubscribe(s_io::i_link* link) {
    return link->get_delegate()->remove(this, &s_recieve_recorder::on_recieve);
  }

  // True once at least `count` bytes came in all.
  bool wait_bytes(size_t count, int timeout_ms = 5000) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return m_bytes >= count; });
  }

  // True once at least `count` deliveries came.
  bool wait_events(size_t count, int timeout_ms = 5000) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [&] { return m_events.size() >= count; });
  }

  // Every byte in arrival order.
  std::vector<uint8_t> bytes() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<uint8_t> out;
    for (const auto& e : m_events)
      out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
  }

  std::vector<s_event> events() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
  }

  size_t event_count() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events.size();
  }

private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::vector<s_event> m_events;
  size_t m_bytes = 0;
};

} // namespace s_core::s_test
