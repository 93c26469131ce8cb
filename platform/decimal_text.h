#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Numbers in configuration texts, read and written the same way whatever
// locale the process runs in (a decimal point is always '.').
namespace s_core::s_platform {

// The leading decimal integer of a text, as the C library's text-to-integer
// conversion reads it: white space, an optional sign, digits; 0 when there
// are no digits; clamped to the 64-bit range.
int64_t decimal_to_int(std::wstring_view text);

// The leading decimal number of a text (white space, an optional sign, then a
// fixed or exponent form); 0.0 when there is none or it lies outside the
// range of a double.
double decimal_to_double(std::wstring_view text);

// The value with `decimals` digits after the point ("%.9f" for 9). A value
// whose text would exceed `max_chars` characters is written in the shortest
// exponent form that reads back to it.
std::wstring fixed_decimal_text(double value, int decimals, size_t max_chars = 31);

} // namespace s_core::s_platform
