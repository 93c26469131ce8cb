/*
 * Creates a mailslot link with this enumerator as its owner; null if allocation fails.
 */
#include "links/postwire/s_mailslots_enumerator.h"

#include <new>

#include "links/postwire/s_postwire.h"

namespace s_core::s_io {

i_link* s_mailslots_enumerator::create_link() {
  return new (std::nothrow) s_postwire(this);
}

} // namespace s_core::s_io
