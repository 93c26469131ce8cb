#pragma once
#include <chrono>

namespace s_core::s_app {

// Paces the frames that new echo lines alone ask for. On a software
// rasteriser every frame costs the processor each echogram pixel again, so
// the lines that arrive within one frame period are drawn in one frame and
// such frames come at most `rate` a second. Only the drawing waits: the
// lines are taken in as they arrive, so the transceivers' rate never
// depends on the frames. Other changes (input, tooltips, the cursor line)
// are not paced. A rate of 0 draws lines at the next drawing tick.
class s_echo_frame_pace {
public:
  using t_clock = std::chrono::steady_clock;

  // Frames a second with echo lines on a software rasteriser.
  static constexpr int software_rate = 5;

  explicit s_echo_frame_pace(int rate = 0) { set_rate(rate); }
  // Negative counts as 0.
  void set_rate(int frames_per_second);
  int rate() const { return m_rate; }
  // Whether waiting lines are drawn at `now`; when not, `wait` gets the time
  // until they may be (at least 1 ms).
  bool due(t_clock::time_point now, std::chrono::milliseconds* wait) const;
  // A frame took the waiting lines at `now`.
  void drawn(t_clock::time_point now);

private:
  int m_rate = 0;
  t_clock::duration m_period{0};
  t_clock::time_point m_last{};
  bool m_any = false; // a frame took lines already
};

} // namespace s_core::s_app
