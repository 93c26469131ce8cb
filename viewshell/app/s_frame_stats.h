#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace s_core::s_app {

// How much drawing the application does, for measuring it from outside
// (bench/display_cpu): the drawing ticks, the frames drawn and the UI
// thread's processor time inside them. Off unless the environment variable
// KVR_FRAME_STATS names a file; then publish() rewrites that file with one
// "name value" line a figure. Counting costs two clock reads a frame.
class s_frame_stats {
public:
  static constexpr const char* variable = "KVR_FRAME_STATS";

  // Reads the environment once.
  s_frame_stats();
  explicit s_frame_stats(std::string path) : m_path(std::move(path)) {}

  bool enabled() const { return !m_path.empty(); }
  // UI thread: a drawing tick, and the frame it draws between begin and end.
  void tick() {
    if (enabled())
      m_ticks.fetch_add(1, std::memory_order_relaxed);
  }
  void frame_begin();
  void frame_end();
  // Any thread; nothing when off.
  void publish() const;
  // The file's text for the figures so far.
  std::string text() const;

private:
  std::string m_path;
  std::atomic<uint64_t> m_ticks{0};
  std::atomic<uint64_t> m_frames{0};
  std::atomic<uint64_t> m_frame_cpu_ns{0};
  int64_t m_begin_ns = 0; // UI thread
};

} // namespace s_core::s_app
