// Entry points of the LAN link module.
#include <new>

#include "links/ipwire/s_lan_enumerator.h"
#include "shared/link_module.h"

// Sockets need no process-wide start-up here.
KVR_LINK_EXPORT bool init_link() {
  return true;
}

KVR_LINK_EXPORT void done_link() {}

KVR_LINK_EXPORT s_core::s_io::i_link_enumerator* create_link_enumerator() {
  return new (std::nothrow) s_core::s_io::s_lan_enumerator();
}
