#include "hosts/viewhost/mouse_keys.h"

#include <algorithm>
#include <cstdint>

namespace s_core::s_viewhost {

unsigned mouse_keys(const s_mouse_state& state) {
  return (state.left ? mk_lbutton : 0u) | (state.right ? mk_rbutton : 0u) | (state.shift ? mk_shift : 0u) |
         (state.control ? mk_control : 0u) | (state.middle ? mk_mbutton : 0u) |
         (state.aux1 ? mk_xbutton1 : 0u) | (state.aux2 ? mk_xbutton2 : 0u);
}

int wheel_delta(int rotation) {
  // A fast spin may add up past what 16 bits hold: it saturates rather than
  // wrapping into a turn the other way.
  const int clamped = std::clamp(rotation, int(INT16_MIN), int(INT16_MAX));
  return int(uint16_t(int16_t(clamped)));
}

bool is_outside_client(int x, int y, int width, int height) {
  return x < 0 || y < 0 || x > width || y > height;
}

} // namespace s_core::s_viewhost
