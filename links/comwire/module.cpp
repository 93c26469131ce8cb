// Entry points of the serial link module.
#include <new>

#include "links/comwire/s_serial_enumerator.h"
#include "shared/link_module.h"

KVR_LINK_EXPORT bool init_link() {
  return true;
}

KVR_LINK_EXPORT void done_link() {}

KVR_LINK_EXPORT s_core::s_io::i_link_enumerator* create_link_enumerator() {
  return new (std::nothrow) s_core::s_io::s_serial_enumerator();
}
