#pragma once
#include <cstdint>

namespace s_core::s_io {

// Line rates by number, for rates without a speed code of their own (14400,
// 56000, 128000, 256000): the driver derives its divisor from the number.
// Kept apart from <termios.h>, whose structure the kernel's differs from.

// Gives the port `baud` in both directions; false (errno set) when the
// driver refuses.
bool set_custom_speed(int fd, uint32_t baud);

// The output rate the port has, by number.
bool read_speed(int fd, uint32_t& baud);

} // namespace s_core::s_io
