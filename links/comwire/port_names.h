#pragma once
#include <string>

namespace s_core::s_io {

// The configuration names a serial port by number. One fixed mapping ties the
// numbers to device nodes:
//   1 to 99     /dev/ttyS<n-1>    (on-board and PCI ports: 1 is ttyS0)
//   100 to 199  /dev/ttyUSB<n-100> (USB-serial adapters)
//   200 to 299  /dev/ttyACM<n-200> (USB modem-class devices)
// A port text is a plain decimal number without sign, blanks or leading zeros;
// any other text names no port.

// The device node of a port text; false when the text names no port.
bool serial_device_path(const std::wstring& port, std::string& path);

// The port number of a device node; false for nodes outside the mapping.
bool serial_port_number(const std::string& device_path, unsigned& number);

} // namespace s_core::s_io
