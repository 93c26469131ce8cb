// What the pages read from outside: the port fields and parameter texts of
// configured links (and their edits), numbers and addresses typed into
// edits (an address pasted into its control, too), and the bytes of a
// serial port through the port monitor's feed. The first byte chooses how
// the feed shows lines; the rest is taken both as text and as the port's
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wxdialogs/address_typing.h"
#include "platform/wxdialogs/data_exchange.h"
#include "rigtune/core/link_params.h"
#include "rigtune/pages/dialogs.h"
#include "rigtune/pages/monitor_feed.h"

using namespace s_core::s_rigtune;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const uint8_t flags = data[0];
  ++data;
  --size;
  std::wstring text;
  for (size_t i = 0; i < size; ++i)
    text += wchar_t(data[i]);
  std::wstring value;
  find_link_param(text, L"tx", value);
  for (const auto& [key, found] : parse_link_params(text))
    value = key + found;
  // An edit that changes nothing keeps every pair a link module reads, and
  // an edited key reads back as given.
  if (parse_link_params(edit_link_params(text, {})) != parse_link_params(text))
    __builtin_trap();
  std::wstring edited;
  if (!find_link_param(edit_link_params(text, {{L"port_send", L"40500"}}), L"port_send", edited) ||
      edited != L"40500")
    __builtin_trap();
  parse_address_fields({text, text.substr(0, text.size() / 2), L"", text.substr(text.size() / 2)});
  // Pasted or typed, the fields keep octets the address reader takes, or
  // are refused whole.
  s_address_fields fields;
  fields.field = flags % 4;
  const s_address_typed pasted = paste_into(fields, text);
  for (const std::wstring& octet : pasted.fields.texts)
    if (octet.size() > 3 || (!octet.empty() && !parse_address_fields({octet, octet, octet, octet})))
      __builtin_trap();
  for (wchar_t c : text)
    fields = type_into(fields, c).fields;
  dotted(lan_port_octets(text));
  parse_integer(text);
  parse_number(text);

  s_monitor_feed feed([] {});
  feed.set_show_time(flags & 1);
  // Delivered in pieces, as a link does.
  const size_t piece = 1 + flags / 2;
  for (size_t at = 0; at < size; at += piece)
    feed.receive(data + at, std::min(piece, size - at));
  for (const std::wstring& line : feed.take_lines())
    if (line.size() > s_monitor_feed::max_line)
      __builtin_trap();
  return 0;
}
