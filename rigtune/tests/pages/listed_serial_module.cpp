// The serial link module, except that the ports present are fixed: ttyS2,
// ttyUSB0 and ttyS4 (ports 3, 100 and 5), whatever the machine has. The
// utility's tests find it in the program folder's links/rigtune/.
#include <new>

#include "links/comwire/s_serial_enumerator.h"
#include "shared/link_module.h"

using namespace s_core::s_io;

KVR_LINK_EXPORT bool init_link() {
  return true;
}

KVR_LINK_EXPORT void done_link() {}

KVR_LINK_EXPORT i_link_enumerator* create_link_enumerator() {
  return new (std::nothrow) s_serial_enumerator(system_serial_ports(), [] {
    return std::vector<s_tty_device>{{"/dev/ttyS2", true}, {"/dev/ttyUSB0", true}, {"/dev/ttyS4", true}};
  });
}
