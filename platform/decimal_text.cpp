/*
 * Converts between decimal text and numbers with std::from_chars and std::to_chars, which ignore
 * the locale. Both readers first strip white space and one sign into plain ASCII, then parse the
 * magnitude and apply the sign. Integers clamp at the 64-bit limits, while doubles fall back to
 * 0.0.
 */
#include "platform/decimal_text.h"

#include <charconv>
#include <cwctype>
#include <limits>
#include <string>

namespace s_core::s_platform {
namespace {

// The text after leading white space and an optional sign, as plain ASCII:
// from_chars reads narrow text and takes no '+'. Characters outside ASCII end
// the number anyway.
std::string number_chars(std::wstring_view text, bool& negative) {
  size_t at = 0;
  while (at < text.size() && std::iswspace(wint_t(text[at])))
    ++at;
  negative = false;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) {
    negative = text[at] == L'-';
    ++at;
  }
  std::string out;
  // Stops at the first NUL or non-ASCII character, so a wide digit or symbol ends the number just
  // as a letter would.
  for (; at < text.size() && text[at] > 0 && text[at] < 0x80; ++at)
    out += char(text[at]);
  return out;
}

} // namespace

int64_t decimal_to_int(std::wstring_view text) {
  bool negative;
  const std::string digits = number_chars(text, negative);
  // An unsigned from_chars takes no sign, so this check makes "--5" and "x" give 0.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9')
    return 0;
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  constexpr uint64_t max_positive = uint64_t(std::numeric_limits<int64_t>::max());
  // Negative values may reach one past the positive maximum: "-9223372036854775808" has magnitude
  // 2^63, which is allowed and gives INT64_MIN, while one more clamps.
  if (ec == std::errc::result_out_of_range || magnitude > max_positive + (negative ? 1 : 0))
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  // The subtraction wraps in unsigned arithmetic, giving the two's-complement bits of the negative
  // value without signed overflow.
  return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

double decimal_to_double(std::wstring_view text) {
  bool negative;
  const std::string number = number_chars(text, negative);
  // A second sign ("+-1") is no number; from_chars would take the '-'.
  if (number.empty() || number.front() == '-' || number.front() == '+')
    return 0.0;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (end == number.data())
    return 0.0;
  if (ec == std::errc::result_out_of_range)
    return 0.0;
  return negative ? -value : value;
}

std::wstring fixed_decimal_text(double value, int decimals, size_t max_chars) {
  char buffer[400];
  std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // For example, 1e30 with 9 decimals needs 41 characters in fixed form, more than the default 31,
  // so it is rewritten as "1e+30".
  if (r.ec != std::errc() || size_t(r.ptr - buffer) > max_chars)
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return std::wstring(buffer, r.ptr);
}

} // namespace s_core::s_platform
