/*
 * Parses a link's parameter text. for_each_param splits it into key:value; pairs, and param_to_int
 * reads a leading number leniently with saturation. param_is_number checks that a whole value is
 * such a number within 32 bits, so callers can refuse what param_to_int would read loosely.
 */
#include "links/ipwire/param_text.h"

#include <cwctype>
#include <limits>

namespace s_core::s_io {

void for_each_param(const std::wstring& text,
                    const std::function<void(const std::wstring& key, const std::wstring& value)>& apply) {
  size_t pos = 0;
  for (;;) {
    // Only ':' is searched from pos, so a key may contain ';'. Example: "a;b:1;" gives the key
    // "a;b" and the value "1".
    const size_t colon = text.find(L':', pos);
    if (colon == std::wstring::npos)
      return;
    // The value ends at the first ';' after the colon, so the value may itself contain ':'.
    const size_t semicolon = text.find(L';', colon + 1);
    if (semicolon == std::wstring::npos)
      return;
    apply(text.substr(pos, colon - pos), text.substr(colon + 1, semicolon - colon - 1));
    pos = semicolon + 1;
  }
}

int32_t param_to_int(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && std::iswspace(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
    negative = text[i++] == L'-';
  // The limit is 2147483648, so "-2147483648" reads exactly. Capping the accumulator there keeps
  // long digit runs from overflowing int64.
  constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    if (value > limit)
      value = limit;
  }
  // -value is never below -2147483648, so it fits. Example: "-99999999999" caps at the limit and
  // gives INT32_MIN.
  if (negative)
    return int32_t(-value);
  // A positive value of 2147483648 or more saturates to 2147483647.
  return value >= limit ? std::numeric_limits<int32_t>::max() : int32_t(value);
}

bool param_is_number(const std::wstring& text) {
  size_t i = 0;
  const auto blanks = [&] {
    while (i < text.size() && std::iswspace(text[i]))
      ++i;
  };
  blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
    negative = text[i++] == L'-';
  // The accepted range is up to 2147483647, or 2147483648 after a minus sign: exactly what
  // param_to_int reads without saturating.
  const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  const size_t first_digit = i;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    if ((value = value * 10 + (text[i] - L'0')) > limit)
      return false;
  // Empty text, blanks or a lone sign are not numbers here, although param_to_int reads them as 0.
  if (i == first_digit)
    return false;
  blanks();
  return i == text.size();
}

} // namespace s_core::s_io
