// The parameter text of a LAN link comes from the configuration file: every
// text must parse, and every pair must reach the link without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "links/ipwire/lan_address.h"
#include "links/ipwire/lan_params.h"
#include "links/ipwire/param_text.h"
#include "links/ipwire/s_lan_enumerator.h"
#include "platform/utf16.h"
#include "shared/i_link.h"

using namespace s_core;
using namespace s_core::s_io;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = s_platform::from_utf8(std::string(reinterpret_cast<const char*>(data), size));
  static auto* enumerator = new s_lan_enumerator(std::vector<std::wstring>{});
  i_link* link = enumerator->create_link();
  size_t consumed = 0;
  for_each_param(text, [&](const std::wstring& key, const std::wstring& value) {
    consumed += key.size() + value.size() + 2;
    if (consumed > text.size())
      __builtin_trap();
    link->set_param(key.c_str(), value.c_str());
    param_to_int(value);
    parse_destination(value);
    param_is_number(value);
  });
  unreadable_lan_param(text);
  link->release();
  return 0;
}
