// Entry points of the USB link module.
#include <new>

#include "links/plugwire/s_usb_enumerator.h"
#include "shared/link_module.h"

// libftdi needs no process-wide start-up; each converter has its own context.
KVR_LINK_EXPORT bool init_link() {
  return true;
}

KVR_LINK_EXPORT void done_link() {}

KVR_LINK_EXPORT s_core::s_io::i_link_enumerator* create_link_enumerator() {
  return new (std::nothrow) s_core::s_io::s_usb_enumerator();
}
