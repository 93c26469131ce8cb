#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace s_core::s_app {

// How much drawing the application does, for measuring it from outside
// (bench/display_cpu, the sharing tests): the drawing ticks, the frames
// drawn, the UI thread's and the whole process's processor time inside them
// (a frame ends once it is shown, so the driver's rasterising threads have
// done its work), the echo lines the echograms took in and the frames asked
// to draw them ("echo_frames": paced on a software rasteriser). Off
// unless the environment variable KVR_FRAME_STATS names a file; then
// publish() rewrites that file with one "name value" line a figure.
// Counting costs four clock reads a frame. With KVR_FRAME_STATS_WHOLE set
// to n, every n-th frame is drawn whole and counted apart as well
// ("full_frames", "full_frame_process_cpu_ns"), so that a frame can be set
// against a full repaint of the same screen. Whoever compares what is on
// the screen with what the program was asked to draw waits on two more: the
// frames drawn whole for any reason ("whole_frames": an expose, a resize)
// and the drawing ticks that left nothing to draw ("settled_ticks": no echo
// line waiting for its frame, no repaint asked for). A settled tick after a
// moment means everything asked for by then is on the screen; a still
// screen alone does not, since one frame may take seconds on a loaded
// machine.
class s_frame_stats {
public:
  static constexpr const char* variable = "KVR_FRAME_STATS";
  static constexpr const char* whole_variable = "KVR_FRAME_STATS_WHOLE";

  // Reads the environment once.
  s_frame_stats();
  explicit s_frame_stats(std::string path, unsigned whole_every = 0)
      : m_path(std::move(path)), m_whole_every(whole_every) {}

  bool enabled() const { return !m_path.empty(); }
  // UI thread: a drawing tick, and the frame it draws between begin and end.
  void tick() {
    if (enabled())
      m_ticks.fetch_add(1, std::memory_order_relaxed);
  }
  // Whether the frame about to be drawn is to be drawn whole.
  bool whole_due() const {
    return enabled() && m_whole_every > 0 && m_count % m_whole_every == m_whole_every - 1;
  }
  // Any thread: an echogram took in an echo line.
  void count_line() {
    if (enabled())
      m_lines.fetch_add(1, std::memory_order_relaxed);
  }
  // UI thread: a frame is to draw the echo lines that came ("echo_frames").
  void count_echo_frame() {
    if (enabled())
      m_echo_frames.fetch_add(1, std::memory_order_relaxed);
  }
  void frame_begin();
  // `whole`: the frame was drawn whole because whole_due() said so;
  // `drawn_whole`: it was drawn whole, whatever the reason.
  void frame_end(bool whole, bool drawn_whole = false);
  // UI thread: a drawing tick ended with nothing left to draw.
  void count_settled_tick() {
    if (enabled())
      m_settled_ticks.fetch_add(1, std::memory_order_relaxed);
  }
  // Any thread; nothing when off.
  void publish() const;
  // The file's text for the figures so far.
  std::string text() const;

private:
  std::string m_path;
  unsigned m_whole_every = 0;
  uint64_t m_count = 0; // frames begun (UI thread)
  std::atomic<uint64_t> m_ticks{0};
  std::atomic<uint64_t> m_frames{0};
  std::atomic<uint64_t> m_frame_cpu_ns{0};
  std::atomic<uint64_t> m_frame_process_cpu_ns{0};
  std::atomic<uint64_t> m_full_frames{0};
  std::atomic<uint64_t> m_full_frame_process_cpu_ns{0};
  std::atomic<uint64_t> m_whole_frames{0};
  std::atomic<uint64_t> m_settled_ticks{0};
  std::atomic<uint64_t> m_lines{0};
  std::atomic<uint64_t> m_echo_frames{0};
  int64_t m_begin_ns = 0; // UI thread
  int64_t m_begin_process_ns = 0;
};

} // namespace s_core::s_app
