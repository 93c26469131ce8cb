/*
 * Parses numbers typed into edits and reports refusals to the user. Each parser trims the text and
 * walks it with the skip helpers to check its whole shape; only then does in_range convert it with
 * from_chars. Each exchange function reads its control through the view and parses the text. On
 * failure, refuse shows a warning box and then gives the control the focus.
 */
#include "platform/wxdialogs/data_exchange.h"

#include <charconv>
#include <cwctype>

#include "platform/decimal_text.h"
#include "platform/wformat.h"
#include "platform/wxdialogs/address_typing.h"

namespace s_core::s_dialogs {
namespace {

// The text without the blanks around it.
std::wstring trimmed(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::iswspace(text[first]))
    ++first;
  while (last > first && std::iswspace(text[last - 1]))
    --last;
  // An all-blank text gives an empty string, which every parser refuses because it has no digits.
  return text.substr(first, last - first);
}

bool is_digit(wchar_t c) {
  // Only ASCII digits, so the narrowing char() cast in in_range is exact.
  return c >= L'0' && c <= L'9';
}

// Skips digits from `at`; how many there were.
size_t skip_digits(const std::wstring& text, size_t& at) {
  const size_t from = at;
  while (at < text.size() && is_digit(text[at]))
    ++at;
  return at - from;
}

void skip_sign(const std::wstring& text, size_t& at) {
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
    ++at;
}

// The value of a text already checked to be a number: nothing when it lies
// beyond the range of a double (which the conversion would read as 0).
std::optional<double> in_range(const std::wstring& number) {
  // The sign is stripped and put back afterwards because from_chars does not accept a leading '+'.
  const bool signed_ = !number.empty() && (number[0] == L'+' || number[0] == L'-');
  const bool negative = signed_ && number[0] == L'-';
  std::string chars;
  for (size_t i = signed_ ? 1 : 0; i < number.size(); ++i)
    chars += number[i] == L',' ? '.' : char(number[i]); // digits, point and exponent only
  double value = 0.0;
  const auto [end, error] = std::from_chars(chars.data(), chars.data() + chars.size(), value);
  // from_chars reports result_out_of_range for a text such as "1e400". That case and any leftover
  // characters both give nothing.
  if (error != std::errc() || end != chars.data() + chars.size())
    return std::nullopt;
  return negative ? -value : value;
}

void refuse(i_dialog_view& view, int id, const std::wstring& text) {
  view.message(text, caption_warning, e_icon::warning);
  // The focus is set after the modal box returns, so the caret lands back in the refused control.
  view.focus(id);
}

} // namespace

std::optional<int64_t> parse_integer(const std::wstring& text) {
  const std::wstring t = trimmed(text);
  size_t at = 0;
  skip_sign(t, at);
  // More than 18 digits could leave the 64-bit range; no field needs them.
  const size_t digits = skip_digits(t, at);
  // Refused: no digits ("", "+"), anything after the digits ("12a"), or more than 18 digits. 18
  // nines still lie below the int64_t maximum of about 9.22e18.
  if (digits == 0 || digits > 18 || at != t.size())
    return std::nullopt;
  return s_platform::decimal_to_int(t);
}

std::optional<double> parse_number(const std::wstring& text) {
  const std::wstring t = trimmed(text);
  size_t at = 0;
  skip_sign(t, at);
  size_t digits = skip_digits(t, at);
  // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." alone
  // is refused.
  if (at < t.size() && t[at] == L'.') {
    ++at;
    digits += skip_digits(t, at);
  }
  if (digits == 0)
    return std::nullopt;
  // An exponent needs at least one digit after its optional sign: "1e+5" passes, while "1e" and
  // "1e-" are refused.
  if (at < t.size() && (t[at] == L'e' || t[at] == L'E')) {
    ++at;
    skip_sign(t, at);
    if (skip_digits(t, at) == 0)
      return std::nullopt;
  }
  if (at != t.size())
    return std::nullopt;
  return in_range(t);
}

std::optional<double> parse_decimal(const std::wstring& text) {
  const std::wstring t = trimmed(text);
  size_t at = 0;
  skip_sign(t, at);
  size_t digits = skip_digits(t, at);
  // Unlike parse_number, this accepts a comma as the point and stops before any exponent, so "2e3"
  // is refused.
  if (at < t.size() && (t[at] == L'.' || t[at] == L',')) {
    ++at;
    digits += skip_digits(t, at);
  }
  if (digits == 0 || at != t.size())
    return std::nullopt;
  return in_range(t);
}

std::optional<t_octets> parse_address_fields(const std::array<std::wstring, 4>& fields) {
  s_address_fields typed;
  typed.texts = fields;
  return read_address(typed).octets;
}

std::optional<int64_t> exchange_integer(i_dialog_view& view, int id, int64_t low, int64_t high) {
  const std::optional<int64_t> value = parse_integer(view.text(id));
  if (!value) {
    refuse(view, id, L"Please enter an integer.");
    return std::nullopt;
  }
  // Both bounds are inclusive. This refusal names the range, unlike the one for a text that is not
  // an integer.
  if (*value < low || *value > high) {
    refuse(view, id,
           s_platform::format_wide(255, L"Please enter an integer between %I64d and %I64d.", low, high));
    return std::nullopt;
  }
  return value;
}

std::optional<double> exchange_number(i_dialog_view& view, int id) {
  const std::optional<double> value = parse_number(view.text(id));
  // No range check here; the value is returned as parsed.
  if (!value)
    refuse(view, id, L"Please enter a number.");
  return value;
}

std::optional<t_octets> exchange_address(i_dialog_view& view, int id) {
  const std::optional<t_octets> octets = view.address(id);
  if (!octets) {
    // The view's own reason names the field; the generic text is used only when the view gives
    // none.
    const std::wstring why = view.address_refusal(id);
    refuse(view, id,
           why.empty() ? L"Please enter an integer between 0 and 255 in every field of the address." : why);
  }
  return octets;
}

std::optional<double> exchange_decimal(i_dialog_view& view, int id, double low, double high,
                                       const s_decimal_refusals& refusals) {
  const std::optional<double> value = parse_decimal(view.text(id));
  if (!value) {
    refuse(view, id, refusals.not_number);
    return std::nullopt;
  }
  if (*value < low || *value > high) {
    // %g gives short bounds, e.g. 0.5 and 100 rather than 0.500000 and 100.000000.
    const std::wstring from = s_platform::format_wide(32, L"%g", low),
                       to = s_platform::format_wide(32, L"%g", high);
    refuse(view, id,
           s_platform::format_checked(255, refusals.out_of_range.c_str(), L"ss", from.c_str(), to.c_str()));
    return std::nullopt;
  }
  return value;
}

} // namespace s_core::s_dialogs
