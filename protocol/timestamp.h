#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "shared/export.h"

// The two steps of generate_timestamp, apart so that a test can give the
// clock and keep its own sequence.
namespace s_core::s_proto {

// Hundredths of a second from 2010-02-01 00:00:00 UTC to `now`; 0 before it.
KVR_EXPORT uint64_t protocol_time(std::chrono::system_clock::time_point now);

// Stamps that follow the clock and never go back. Stamps taken within one
// hundredth are equal: no reader needs them distinct, and handing out one
// more hundredth per stamp would run ahead of the clock without limit once
// more than a hundred packets a second arrive. A clock set back (time sync,
// a hand) has the stamps go on with a monotonic clock from the last one it
// gave until it has caught up: every interval timed in stamps (a view's
// settle after a new range, a value's age) goes on as it did, where stamps
// held at the last one would stop them for as long as the clock was set
// back.
class s_stamp_sequence {
public:
  // `clock_stamp` from the wall clock, then `steady` in hundredths of a
  // monotonic clock read after it: so the monotonic clock never carries a
  // stamp past a later reading of the wall clock (one hundredth is given
  // for the two clocks' roundings).
  uint64_t next(uint64_t clock_stamp, uint64_t steady) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Where the monotonic clock has carried the stamps since the wall clock
    // was last followed: a wall clock behind it was set back, even when it
    // is not behind the last stamp.
    const uint64_t carried = steady > m_followed_steady + 1
                                 ? std::max(m_last, m_followed + (steady - m_followed_steady) - 1)
                                 : m_last;
    if (clock_stamp >= carried) {
      m_last = clock_stamp;
      m_followed = clock_stamp;
      m_followed_steady = steady;
    } else {
      m_last = carried;
    }
    return m_last;
  }

private:
  std::mutex m_lock;
  uint64_t m_last = 0;            // the last stamp handed out
  uint64_t m_followed = 0;        // the wall clock's last reading that was followed
  uint64_t m_followed_steady = 0; // the monotonic clock read after it
};

} // namespace s_core::s_proto
