#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/wxdialogs/dialog_view.h"

// Reading numbers out of edits the way the dialogs' data exchange does: the
// whole text must be the number, and a value outside its range is refused
// with a message that names the range; the edit then has the focus.
namespace s_core::s_dialogs {

// Whole-text parsers (blanks around the number are allowed). A number
// beyond the range of a double is none.
std::optional<int64_t> parse_integer(const std::wstring& text);
std::optional<double> parse_number(const std::wstring& text);
// A plain decimal: an optional sign and digits with at most one point, no
// exponent. A comma is read as the point, as people type it where it is
// their decimal sign ("3,8").
std::optional<double> parse_decimal(const std::wstring& text);

// The fields of an IP address control as typed, first octet first: each one
// to three digits, a number from 0 to 255. Nothing when a field is blank,
// holds anything else (a sign, a blank) or is larger; the control never
// guesses what was meant.
std::optional<t_octets> parse_address_fields(const std::array<std::wstring, 4>& fields);

// The edit's integer from `low` to `high`; nothing when refused (the user
// has been told).
std::optional<int64_t> exchange_integer(i_dialog_view& view, int id, int64_t low, int64_t high);
// The edit's number; nothing when it is not one (the user has been told).
std::optional<double> exchange_number(i_dialog_view& view, int id);
// The IP address control's address; nothing when a field is refused (the
// user has been told, the field named).
std::optional<t_octets> exchange_address(i_dialog_view& view, int id);
// What a refused decimal is answered with, in the user's language: a text
// that is no number, and a number outside its range (a format taking the
// two bounds as texts, "%s" each).
struct s_decimal_refusals {
  std::wstring not_number;
  std::wstring out_of_range;
};

// The edit's plain decimal from `low` to `high`; nothing when refused, after
// the user has been told why.
std::optional<double> exchange_decimal(i_dialog_view& view, int id, double low, double high,
                                       const s_decimal_refusals& refusals);

} // namespace s_core::s_dialogs
