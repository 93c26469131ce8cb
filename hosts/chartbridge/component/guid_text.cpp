/*
 * Converts GUIDs to and from the 38-character braced text form. It writes upper-case hex and reads
 * either case through hex_value and read_hex.
 */
#include "hosts/chartbridge/component/guid_text.h"

#include "platform/wformat.h"

namespace s_core::s_component {
namespace {

int hex_value(wchar_t c) {
  if (c >= L'0' && c <= L'9')
    return c - L'0';
  if (c >= L'A' && c <= L'F')
    return c - L'A' + 10;
  if (c >= L'a' && c <= L'f')
    return c - L'a' + 10;
  return -1;
}

// `digits` hex digits at `at`; false when any is not one.
bool read_hex(const std::wstring& text, size_t at, int digits, uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int v = hex_value(text[at + size_t(i)]);
    if (v < 0)
      return false;
    // Each digit shifts in four bits. The widest field has 12 digits, which is 48 bits, so a
    // uint64_t holds every field.
    value = value << 4 | uint64_t(v);
  }
  return true;
}

} // namespace

std::wstring guid_text(const s_guid& g) {
  wchar_t text[40];
  // The form is 38 characters, so with the terminator it fits the 40-character buffer.
  std::swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

bool parse_guid(const std::wstring& text, s_guid& guid) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (text.size() != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' || text[14] != L'-' ||
      text[19] != L'-' || text[24] != L'-')
    return false;
  uint64_t a = 0, b = 0, c = 0, d = 0, e = 0;
  // The offsets step past the opening brace and each dash: 1, 10, 15, 20 and 25. The size check
  // above keeps every read inside the text.
  if (!read_hex(text, 1, 8, a) || !read_hex(text, 10, 4, b) || !read_hex(text, 15, 4, c) ||
      !read_hex(text, 20, 4, d) || !read_hex(text, 25, 12, e))
    return false;
  s_guid parsed{uint32_t(a), uint16_t(b), uint16_t(c), {}};
  parsed.data4[0] = uint8_t(d >> 8);
  parsed.data4[1] = uint8_t(d);
  // The last 12 digits hold six bytes, most significant first. At i = 0 the shift is 40, taking
  // bits 47..40 of e; at i = 5 the shift is 0, taking bits 7..0.
  for (int i = 0; i < 6; ++i)
    parsed.data4[2 + i] = uint8_t(e >> (8 * (5 - i)));
  guid = parsed;
  return true;
}

} // namespace s_core::s_component
