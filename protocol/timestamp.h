#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

#include "shared/export.h"

// The two steps of generate_timestamp, apart so that a test can give the
// clock and keep its own sequence.
namespace s_core::s_proto {

// Hundredths of a second from 2010-02-01 00:00:00 UTC to `now`; 0 before it.
KVR_EXPORT uint64_t protocol_time(std::chrono::system_clock::time_point now);

// Stamps that follow the clock and never go back. Stamps taken within one
// hundredth are equal: no reader needs them distinct, and handing out one
// more hundredth per stamp would run ahead of the clock without limit once
// more than a hundred packets a second arrive. A clock set back holds the
// stamps at the last one until it has caught up.
class s_stamp_sequence {
public:
  // The larger of `clock_stamp` and every stamp handed out before.
  uint64_t next(uint64_t clock_stamp) {
    uint64_t last = m_last.load(std::memory_order_relaxed);
    while (clock_stamp > last &&
           !m_last.compare_exchange_weak(last, clock_stamp, std::memory_order_relaxed)) {
    }
    return clock_stamp > last ? clock_stamp : last;
  }

private:
  std::atomic<uint64_t> m_last{0};
};

} // namespace s_core::s_proto
