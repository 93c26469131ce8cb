/*
 * Applies the link's port calls to the real system. Port numbers map through the fixed table,
 * modem lines and settings go through ioctl and tcsetattr, and numeric rates go through termios2.
 */
#include "links/comwire/serial_system.h"

#include <sys/ioctl.h>

#include "links/comwire/custom_speed.h"
#include "links/comwire/port_names.h"

namespace s_core::s_io {
namespace {

class s_system_serial_ports final : public i_serial_system {
public:
  bool device_path(const std::wstring& port, std::string& path) override {
    return serial_device_path(port, path);
  }

  bool set_modem_line(int fd, e_modem_line line, bool raised) override {
    const int bit = line == e_modem_line::rts ? TIOCM_RTS : TIOCM_DTR;
    // TIOCMBIS raises the given modem bit and TIOCMBIC lowers it, leaving the other lines
    // untouched.
    return ::ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &bit) == 0;
  }

  bool write_settings(int fd, const termios& settings) override {
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
  }

  bool set_custom_speed(int fd, uint32_t baud) override { return s_io::set_custom_speed(fd, baud); }
};

} // namespace

i_serial_system& system_serial_ports() {
  // A function-local static is built once, on first call, and the same instance is shared by every
  // caller.
  static s_system_serial_ports ports;
  return ports;
}

} // namespace s_core::s_io
