#include "protocol/timestamp.h"

#include <atomic>

#include "shared/i_packet.h"

namespace s_core::s_proto {
namespace {

using namespace std::chrono;

constexpr sys_seconds protocol_epoch{sys_days{year{2010} / February / 1}};

// Process-wide last stamp; a compare-and-swap keeps concurrent callers
// distinct and increasing without a lock.
std::atomic<uint64_t> last_stamp{0};

} // namespace

uint64_t protocol_time(system_clock::time_point now) {
  if (now < protocol_epoch)
    return 0;
  const auto since = duration_cast<milliseconds>(now - protocol_epoch).count();
  // Whole seconds x 100 plus the hundredths of the current second (0..99).
  return uint64_t(since / 1000) * 100 + uint64_t(since % 1000) / 10;
}

uint64_t next_timestamp(uint64_t clock_stamp) {
  uint64_t last = last_stamp.load(std::memory_order_relaxed);
  uint64_t next;
  do {
    next = clock_stamp > last ? clock_stamp : last + 1;
  } while (!last_stamp.compare_exchange_weak(last, next, std::memory_order_relaxed));
  return next;
}

uint64_t generate_timestamp() {
  return next_timestamp(protocol_time(system_clock::now()));
}

} // namespace s_core::s_proto
