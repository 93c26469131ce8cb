#include "devices/kosval/link_peer.h"

#include <netinet/in.h>

#include "links/ipwire/lan_address.h"
#include "links/ipwire/param_text.h"

namespace s_core::s_devices::s_kosval {

s_link_peer::s_link_peer(const s_link_entry& entry) : m_filter(uint32_t(s_io::param_to_int(entry.port))) {
  s_io::for_each_param(entry.param, [this](const std::wstring& key, const std::wstring& value) {
    if (key != L"dst")
      return;
    // A broadcast destination names nobody: no sender has that address.
    in_addr address{};
    address.s_addr = s_io::parse_destination(value);
    m_destination = s_io::source_value(address);
  });
}

} // namespace s_core::s_devices::s_kosval
