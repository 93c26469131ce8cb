#pragma once

namespace s_core {

// What the application's device events may ask of the sounders' liveness
// (s_echosounder_mgr): the source of every sounder's lines went.
class i_sounder_liveness {
public:
  virtual ~i_sounder_liveness() = default;
  // Each online sounder is lost at once, logged with `reason`, until its
  // next line. Nothing in player mode.
  virtual void lose_all(const wchar_t* reason) = 0;
};

} // namespace s_core
