/*
 * Lists the terminal devices of the tty subsystem through libudev, each with its device node and
 * whether hardware backs it. It also turns such a list into the sorted, deduplicated port texts of
 * the port-number mapping. present_ports takes any list, so its filtering works apart from the
 * udev scan.
 */
#include "links/comwire/tty_devices.h"

#include <libudev.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "links/comwire/port_names.h"

namespace s_core::s_io {
namespace {

// A serial line with hardware behind it. Virtual terminals have no parent
// device. The 8250 driver makes placeholder lines for every possible legacy
// port; those report the UART type 0.
bool has_hardware(udev_device* device) {
  // A line with no parent device has nothing behind it.
  if (!udev_device_get_parent(device))
    return false;
  const char* type = udev_device_get_sysattr_value(device, "type");
  // A missing "type" attribute counts as hardware. A type text that strtol reads as 0, a
  // non-numeric one included, marks a placeholder line.
  return !type || std::strtol(type, nullptr, 10) != 0;
}

} // namespace

std::vector<s_tty_device> udev_tty_devices() {
  std::vector<s_tty_device> out;
  udev* context = udev_new();
  if (!context)
    return out;
  udev_enumerate* listing = udev_enumerate_new(context);
  // If the listing cannot be created, filtered or scanned, the result is the empty list.
  if (listing && udev_enumerate_add_match_subsystem(listing, "tty") >= 0 &&
      udev_enumerate_scan_devices(listing) >= 0) {
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing)) {
      udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
      if (!device)
        continue;
      // Devices without a device node are left out.
      if (const char* node = udev_device_get_devnode(device))
        out.push_back({node, has_hardware(device)});
      // Each device, the listing and the context are unreferenced, so the scan holds nothing of
      // udev afterwards.
      udev_device_unref(device);
    }
  }
  if (listing)
    udev_enumerate_unref(listing);
  udev_unref(context);
  return out;
}

std::vector<std::wstring> present_ports(const std::vector<s_tty_device>& devices) {
  std::vector<unsigned> numbers;
  for (const auto& device : devices) {
    unsigned number = 0;
    if (device.present && serial_port_number(device.device_path, number))
      numbers.push_back(number);
  }
  // The sort is numeric, so 9 comes before 10 where a text sort would not. unique then drops
  // repeats, so ttyS9 reported twice yields "10" once.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<std::wstring> out;
  for (unsigned n : numbers)
    out.push_back(std::to_wstring(n));
  return out;
}

} // namespace s_core::s_io
