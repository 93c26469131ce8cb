#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

namespace s_core {

// When the operator's settings are written while the display runs, so that
// a power cut loses a few seconds of them at most: settings that differ
// from what was saved last are due at once, but at most once every
// `min_interval`, so turning a wheel through twenty steps writes the file a
// few times, not twenty. After a failed write (a full disk; the store logs
// each) the next try waits `retry_interval`.
class s_profile_autosave {
public:
  using t_clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds default_min_interval{3000};
  static constexpr std::chrono::milliseconds default_retry_interval{60000};

  explicit s_profile_autosave(std::chrono::milliseconds min_interval = default_min_interval,
                              std::chrono::milliseconds retry_interval = default_retry_interval)
      : m_min_interval(min_interval), m_retry_interval(retry_interval) {}

  // The blob the file holds (read, or applied from it) at the start: no
  // write is due while the settings give the same.
  void start_from(std::vector<uint8_t> blob) { m_saved = std::move(blob); }
  // Whether the settings (their blob `now_blob`) are to be written at `now`.
  bool due(const std::vector<uint8_t>& now_blob, t_clock::time_point now) const {
    return now_blob != m_saved && (!m_written || now >= m_last_write + m_min_interval) &&
           (!m_failed || now >= m_last_write + m_retry_interval);
  }
  // A write of `blob` at `at`, and whether it reached the file.
  void wrote(std::vector<uint8_t> blob, t_clock::time_point at, bool ok) {
    m_written = true;
    m_last_write = at;
    m_failed = !ok;
    if (ok)
      m_saved = std::move(blob);
  }

private:
  std::chrono::milliseconds m_min_interval;
  std::chrono::milliseconds m_retry_interval;
  std::vector<uint8_t> m_saved;
  bool m_written = false;
  bool m_failed = false;
  t_clock::time_point m_last_write{};
};

} // namespace s_core
