#pragma once
// Whether the display program's window shows its channel views filling with
// echo lines, read off the screen.
#include "tests/support/poll_until.h"
#include "tools/demo-screen/tests/screen_text.h"

// Last: X's macros clash with other names.
#include "tools/demo-screen/operator_hand.h"

namespace s_core::s_test {

// Waits until at least `views` columns of echo lines show between the
// views' scale heads and the strip at their foot.
inline bool echo_views_shown(const s_demo::s_operator_hand& hand, size_t views, int limit_ms = 30000) {
  const s_screen_rect r = hand.on_screen();
  return poll_until(
      [&] {
        const s_picture::s_png_image shot{r.width, r.height, hand.pixels()};
        return echo_columns(shot, 60, shot.height - 130, 20).size() >= views;
      },
      limit_ms);
}

} // namespace s_core::s_test
