/*
 * Creates serial links that share one serial system, and lists the present ports as link entries
 * handed to a listener.
 */
#include "links/comwire/s_serial_enumerator.h"

#include <new>

#include "links/comwire/s_comwire.h"

namespace s_core::s_io {

s_serial_enumerator::s_serial_enumerator() : s_serial_enumerator(system_serial_ports(), udev_tty_devices) {}

s_serial_enumerator::s_serial_enumerator(i_serial_system& system, device_source devices)
    : m_system(system), m_devices(std::move(devices)) {}

void s_serial_enumerator::enumerate(i_link_enumerator_listener* listener) {
  // Each enumerate rebuilds the list, so entry pointers given to a listener stay valid only until
  // the next enumerate.
  m_ports.clear();
  for (auto& port : present_ports(m_devices()))
    m_ports.push_back(s_link_entry{L"", std::move(port), L""});
  if (!listener)
    return;
  for (auto& entry : m_ports)
    listener->on_port(this, &entry);
}

i_link* s_serial_enumerator::create_link() {
  // nothrow new returns null when allocation fails.
  return new (std::nothrow) s_comwire(this, m_system);
}

} // namespace s_core::s_io
