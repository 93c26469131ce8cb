/*
 * Sets or reads a port's line rate as a plain number through the kernel's termios2 ioctls, without
 * the fixed speed codes.
 */
#include "links/comwire/custom_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace s_core::s_io {

bool set_custom_speed(int fd, uint32_t baud) {
  termios2 tio{};
  if (::ioctl(fd, TCGETS2, &tio) != 0)
    return false;
  // Clears the output and input speed codes; BOTHER then has the driver take c_ospeed and c_ispeed
  // as numbers.
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = baud;
  tio.c_ospeed = baud;
  return ::ioctl(fd, TCSETS2, &tio) == 0;
}

bool read_speed(int fd, uint32_t& baud) {
  termios2 tio{};
  if (::ioctl(fd, TCGETS2, &tio) != 0)
    return false;
  baud = tio.c_ospeed;
  return true;
}

} // namespace s_core::s_io
