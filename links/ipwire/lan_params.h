#pragma once
#include <string>

namespace s_core::s_io {

// The first parameter of a LAN link's text that cannot be read as its key
// asks, as "key:value"; empty when every one can. "dst" is a dotted IPv4
// address, the ports whole numbers from 0 to 65535, the "enable_" keys whole
// numbers ("proto" of another text keeps UDP, and other keys are not the
// link's). A link with such a parameter is not used: it would send
// elsewhere than its configuration says, or to nobody.
std::wstring unreadable_lan_param(const std::wstring& param_text);

} // namespace s_core::s_io
