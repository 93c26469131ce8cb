/*
 * Makes each link with this enumerator as owner and the enumerator's name prefix.
 */
#include "links/tapwire/s_vport_enumerator.h"

#include <new>

#include "links/tapwire/s_tapwire.h"

namespace s_core::s_io {

i_link* s_vport_enumerator::create_link() {
  return new (std::nothrow) s_tapwire(this, m_prefix);
}

} // namespace s_core::s_io
