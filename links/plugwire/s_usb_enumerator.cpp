/*
 * Builds a USB link on a new converter from the port factory; a factory that returns none yields
 * no link.
 */
#include "links/plugwire/s_usb_enumerator.h"

#include <new>

#include "links/plugwire/s_plugwire.h"

namespace s_core::s_io {

i_link* s_usb_enumerator::create_link() {
  auto port = m_ports();
  if (!port)
    return nullptr;
  return new (std::nothrow) s_plugwire(this, std::move(port));
}

} // namespace s_core::s_io
