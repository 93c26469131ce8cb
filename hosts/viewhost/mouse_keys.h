#pragma once

// What the hosts hand the application of a mouse message, in the form the
// application was written for.
namespace s_core::s_viewhost {

// The mouse key flags of a mouse message.
enum e_mouse_keys : unsigned {
  mk_lbutton = 0x1,
  mk_rbutton = 0x2,
  mk_shift = 0x4,
  mk_control = 0x8,
  mk_mbutton = 0x10,
  mk_xbutton1 = 0x20,
  mk_xbutton2 = 0x40,
};

// The buttons and modifiers held once the message's own press or release
// has taken effect.
struct s_mouse_state {
  bool left = false;
  bool right = false;
  bool middle = false;
  bool aux1 = false;
  bool aux2 = false;
  bool shift = false;
  bool control = false;
};

unsigned mouse_keys(const s_mouse_state& state);

// The wheel turn as a wheel message carried it: a signed 16-bit delta in
// the low 16 bits (a turn towards the user, -120, arrives as 0xFF88).
int wheel_delta(int rotation);

// Whether a client point lies outside a client area of that size; points on
// the right and bottom edges count as inside.
bool is_outside_client(int x, int y, int width, int height);

} // namespace s_core::s_viewhost
