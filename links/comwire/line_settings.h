#pragma once
#include <termios.h>

#include <cstdint>

namespace s_core::s_io {

// Stop-bit and parity codes as the configuration writes them.
enum e_stop_bits : uint8_t { stop_bits_one = 0, stop_bits_one_half = 1, stop_bits_two = 2 };
enum e_parity : uint8_t {
  parity_none = 0,
  parity_odd = 1,
  parity_even = 2,
  parity_mark = 3,
  parity_space = 4
};

// The line settings of a serial link, as its parameters give them.
struct s_line_settings {
  uint32_t speed = 4800;
  uint8_t databits = 8;
  uint8_t stopbits = stop_bits_one;
  uint8_t parity = parity_none;
};

// What became of each setting. A refused one has no form on a line (speed 0,
// 9 data bits, parity code 7): the port keeps its own value for it.
struct s_line_outcome {
  bool speed = true;
  bool databits = true;
  bool stopbits = true;
  bool parity = true;
  bool two_for_one_half = false; // one and a half stop bits have no termios form: two are set
  // A rate without a speed code of its own (14400, 56000, ...): the port is
  // to be given it by number (set_custom_speed) once the rest is written.
  uint32_t custom_speed = 0;

  bool all_applied() const { return speed && databits && stopbits && parity; }
};

// Writes the settings into `tio` for a raw byte stream whatever else is
// refused: no echo, no line editing, no character translation, no XON/XOFF,
// receiver on, modem control lines ignored. RTS/CTS flow control is left as
// the port has it. Parity checking is on exactly when a parity is chosen.
s_line_outcome apply_line_settings(const s_line_settings& settings, termios& tio);

} // namespace s_core::s_io
