#pragma once
#include <string>
#include <vector>

namespace s_core::s_io {

// A terminal device as the device manager reports it.
struct s_tty_device {
  std::string device_path; // "/dev/ttyS0"
  bool present = false;    // backed by hardware, not a placeholder line
};

// The machine's terminal devices from udev; empty when udev cannot answer.
std::vector<s_tty_device> udev_tty_devices();

// The port texts of the present devices that the port-number mapping covers,
// each once, in ascending port number.
std::vector<std::wstring> present_ports(const std::vector<s_tty_device>& devices);

} // namespace s_core::s_io
