#pragma once
#include <atomic>
#include <cstdint>

namespace s_core::s_devices {

// Milliseconds since an arbitrary start, never going back. Devices read time
// through this so that tests can step it instead of waiting.
class i_ms_clock {
public:
  virtual uint64_t now_ms() const = 0;

protected:
  ~i_ms_clock() = default;
};

// The machine's monotonic clock; shared, safe from any thread.
const i_ms_clock& monotonic_ms_clock();

// A clock that moves only when told: by a device's tick, or by a test. It may
// be read on other threads than the one that steps it.
class s_stepped_ms_clock final : public i_ms_clock {
public:
  void advance(uint64_t ms) { m_now.fetch_add(ms, std::memory_order_relaxed); }
  uint64_t now_ms() const override { return m_now.load(std::memory_order_relaxed); }

private:
  std::atomic<uint64_t> m_now{0};
};

} // namespace s_core::s_devices
