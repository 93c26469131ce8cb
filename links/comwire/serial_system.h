#pragma once
#include <termios.h>

#include <cstdint>
#include <string>

namespace s_core::s_io {

enum class e_modem_line { rts, dtr };

// What a serial link asks of the system besides its descriptor: where a port
// number lives and how to set the modem lines. Tests point port numbers at
// pseudo-terminals, which have no modem lines and no parity, and watch both
// here.
class i_serial_system {
public:
  virtual ~i_serial_system() = default;

  // The device node of a port text; false when the text names no port.
  virtual bool device_path(const std::wstring& port, std::string& path) = 0;

  // Raises or drops one modem line of an open port; false when the device
  // refuses (a pseudo-terminal has no lines), which is harmless.
  virtual bool set_modem_line(int fd, e_modem_line line, bool raised) = 0;

  // Hands new line settings to an open port. A pseudo-terminal drops the
  // parity bits it has no use for, so tests watch what was asked here.
  virtual bool write_settings(int fd, const termios& settings) = 0;

  // Gives an open port a rate that has no speed code, by number; false when
  // the driver refuses it.
  virtual bool set_custom_speed(int fd, uint32_t baud) = 0;
};

// The machine's ports under the fixed port-number mapping.
i_serial_system& system_serial_ports();

} // namespace s_core::s_io
