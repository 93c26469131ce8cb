/*
 * Holds up to sixteen payload pointers from one datagram until flush hands them on.
 */
#include "devices/pingnode/s_payload_outbox.h"

#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {

void s_payload_outbox::put(uint32_t type, const void* payload, uint32_t size, int32_t tag) {
  // When full, the entry is dropped with a log line. Only the pointer is kept.
  if (m_count == capacity) {
    s_logger::log_s(L"Echo payload dropped: outbox full", L"", 0, s_logger::ERROR);
    return;
  }
  m_entries[m_count++] = {type, payload, size, tag};
}

} // namespace s_core::s_devices::s_ktrb_network
