/*
 * Gives one shared clock that reads CLOCK_MONOTONIC in milliseconds and is built on the first
 * call.
 */
#include "devices/pingnode/ms_clock.h"

#include <time.h>

namespace s_core::s_devices {
namespace {

class s_monotonic_ms_clock final : public i_ms_clock {
public:
  uint64_t now_ms() const override {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // Nanoseconds are cut to whole milliseconds: 2 s and 1999999 ns give 2001.
    return uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u;
  }
};

} // namespace

const i_ms_clock& monotonic_ms_clock() {
  static const s_monotonic_ms_clock clock;
  return clock;
}

} // namespace s_core::s_devices
