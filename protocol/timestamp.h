#pragma once
#include <chrono>
#include <cstdint>

// The two steps of generate_timestamp, apart so that a test can give the clock.
namespace s_core::s_proto {

// Hundredths of a second from 2010-02-01 00:00:00 UTC to `now`; 0 before it.
uint64_t protocol_time(std::chrono::system_clock::time_point now);

// `clock_stamp`, or one past the last stamp this process handed out when the
// clock has not moved beyond it; remembered as the new last stamp.
uint64_t next_timestamp(uint64_t clock_stamp);

} // namespace s_core::s_proto
