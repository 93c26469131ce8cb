#pragma once
#include <functional>
#include <memory>

#include "links/plugwire/usb_port.h"
#include "shared/i_link_enumerator.h"

namespace s_core::s_io {

// The USB module's enumerator: makes USB links. Converters are named by
// hand in the configuration, so it lists nothing.
class s_usb_enumerator final : public i_link_enumerator {
public:
  using port_factory = std::function<std::unique_ptr<i_usb_port>()>;

  s_usb_enumerator() : s_usb_enumerator(make_ftdi_port) {}
  // For tests: links on fake converters.
  explicit s_usb_enumerator(port_factory ports) : m_ports(std::move(ports)) {}

  void enumerate(i_link_enumerator_listener* listener) override {}
  i_link* create_link() override;
  bool get_param(const wchar_t* name, s_variant* value) override { return false; }
  const wchar_t* get_name() override { return L"USB"; }

private:
  const port_factory m_ports;
};

} // namespace s_core::s_io
