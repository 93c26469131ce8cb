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

enum class e_line_result {
  applied,
  applied_two_stop_bits, // one and a half stop bits have no termios form: two are set
  refused,               // a value the line cannot take: the port keeps its settings
};

// Writes the settings into `tio` for a raw byte stream (no echo, no line
// editing, no character translation, no XON/XOFF); RTS/CTS flow control is
// left as the port has it. Parity checking is on exactly when a parity is chosen. On `refused`
// `tio` is unchanged.
e_line_result apply_line_settings(const s_line_settings& settings, termios& tio);

} // namespace s_core::s_io
