// Entry points of the virtual-port link module.
#include <new>

#include "links/tapwire/s_vport_enumerator.h"
#include "shared/link_module.h"

// Shared memory needs no process-wide start-up.
KVR_LINK_EXPORT bool init_link() {
  return true;
}

KVR_LINK_EXPORT void done_link() {}

KVR_LINK_EXPORT s_core::s_io::i_link_enumerator* create_link_enumerator() {
  return new (std::nothrow) s_core::s_io::s_vport_enumerator();
}
