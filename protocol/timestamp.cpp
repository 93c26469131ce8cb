#include "protocol/timestamp.h"

#include "shared/i_packet.h"

namespace s_core::s_proto {
namespace {

using namespace std::chrono;

constexpr sys_seconds protocol_epoch{sys_days{year{2010} / February / 1}};

// The process-wide sequence behind generate_timestamp.
s_stamp_sequence process_stamps;

} // namespace

uint64_t protocol_time(system_clock::time_point now) {
  if (now < protocol_epoch)
    return 0;
  const auto since = duration_cast<milliseconds>(now - protocol_epoch).count();
  // Whole seconds x 100 plus the hundredths of the current second (0..99).
  return uint64_t(since / 1000) * 100 + uint64_t(since % 1000) / 10;
}

uint64_t generate_timestamp() {
  // The wall clock first: the monotonic reading comes after it.
  const uint64_t clock = protocol_time(system_clock::now());
  const auto steady = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
  return process_stamps.next(clock, uint64_t(steady));
}

} // namespace s_core::s_proto
