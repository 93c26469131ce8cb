#pragma once
#include <atomic>
#include <cstdint>

namespace s_core::s_devices {

// Decides when the PC clock is published: once a second while the device has
// been told to work and no external time source is active. External time
// counts as gone at the end of an 11-second window that saw none of it.
// Ticks, packets and commands arrive on three threads; every field is atomic.
class s_time_gate {
public:
  // Adds the elapsed milliseconds; true when a second is complete and the PC
  // clock is to be published now.
  bool tick(uint32_t elapsed_ms);

  // A time packet from another source than the PC clock.
  void on_external_time();

  // The NMEA time source's loss (false) or recovery (true) message.
  void on_time_source_state(bool present) { m_external_active = present; }

  void begin_work() {
    m_working = true;
    m_external_active = false;
  }
  void stop() {
    m_working = false;
    m_external_active = false;
  }

  bool working() const { return m_working; }
  bool external_active() const { return m_external_active; }

private:
  static constexpr uint32_t period_ms = 1000;
  static constexpr uint32_t window_ticks = 10; // a window ends when the count exceeds this

  std::atomic<uint32_t> m_elapsed{0};
  std::atomic<uint32_t> m_ticks{0};
  // Starts at 1 so the first window never clears a flag it has not seen set.
  std::atomic<uint32_t> m_external_count{1};
  std::atomic<bool> m_working{false};
  std::atomic<bool> m_external_active{false};
};

} // namespace s_core::s_devices
