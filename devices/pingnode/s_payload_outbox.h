#pragma once
#include <cstddef>
#include <cstdint>

#include "devices/pingnode/i_echo_sink.h"

namespace s_core::s_devices::s_ktrb_network {

// Collects the payloads of one datagram under the device lock so they can be
// put into the packet store once the lock is released. One frame yields at
// most two echo lines, four sensor values and nine status messages.
class s_payload_outbox final : public i_echo_sink {
public:
  struct s_entry {
    uint32_t type;
    const void* payload;
    uint32_t size;
    int32_t tag;
  };
  static constexpr size_t capacity = 16;

  void put(uint32_t type, const void* payload, uint32_t size, int32_t tag) override;

  // Hands every entry in order to put(type, payload, size, tag), then empties.
  template <class F> void flush(F&& put_data) {
    for (size_t i = 0; i < m_count; ++i)
      put_data(m_entries[i].type, m_entries[i].payload, m_entries[i].size, m_entries[i].tag);
    m_count = 0;
  }

  size_t size() const { return m_count; }
  const s_entry& operator[](size_t i) const { return m_entries[i]; }

private:
  s_entry m_entries[capacity] = {};
  size_t m_count = 0;
};

} // namespace s_core::s_devices::s_ktrb_network
