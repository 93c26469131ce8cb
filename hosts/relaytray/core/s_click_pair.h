#pragma once
#include <cstdint>

namespace s_core::s_relaytray {

// A double click made of the clicks a tray reports one by one: GTK's tray
// icon tells each click of the left button and no double click of its own,
// so two clicks within the desktop's double-click time are one gesture. A
// third click begins a new pair; a click after the time has passed is the
// first of a pair again.
class s_click_pair {
public:
  explicit s_click_pair(int64_t double_click_ms) : m_double_click_ms(double_click_ms) {}

  // A click at `now_ms` (a steady clock); true when it ends a double click.
  bool click(int64_t now_ms);

private:
  const int64_t m_double_click_ms;
  bool m_first_seen = false;
  int64_t m_first_ms = 0;
};

} // namespace s_core::s_relaytray
