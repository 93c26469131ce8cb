#pragma once
#include <functional>
#include <vector>

#include "links/comwire/serial_system.h"
#include "links/comwire/tty_devices.h"
#include "shared/i_link_enumerator.h"

namespace s_core::s_io {

// The serial module's enumerator: makes serial links and lists the ports
// present on this computer, in ascending port number.
class s_serial_enumerator final : public i_link_enumerator {
public:
  using device_source = std::function<std::vector<s_tty_device>()>;

  s_serial_enumerator();
  // For tests: other ports and another device list.
  s_serial_enumerator(i_serial_system& system, device_source devices);

  void enumerate(i_link_enumerator_listener* listener) override;
  i_link* create_link() override;
  bool get_param(const wchar_t* name, s_variant* value) override { return false; }
  const wchar_t* get_name() override { return L"COM"; }

private:
  i_serial_system& m_system;
  const device_source m_devices;
  std::vector<s_link_entry> m_ports; // found by the last enumerate
};

} // namespace s_core::s_io
