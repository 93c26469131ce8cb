#include "platform/wxdialogs/address_typing.h"

#include <algorithm>

namespace s_core::s_dialogs {
namespace {

constexpr size_t octet_digits = 3;
constexpr size_t last_field = 3;

bool is_octet_digit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

// The caret at the start of the next field, all of it selected.
s_address_fields moved_on(s_address_fields fields, bool filled) {
  ++fields.field;
  fields.from = 0;
  fields.to = fields.texts[fields.field].size();
  fields.moved_on = filled;
  return fields;
}

s_address_typed refused(const s_address_fields& now, std::wstring why) {
  return {now, std::move(why)};
}

s_address_typed type_digit(const s_address_fields& now, wchar_t digit) {
  s_address_fields fields = now;
  fields.moved_on = false;
  const std::wstring& text = now.texts[now.field];
  const size_t to = std::min(now.to, text.size());
  const size_t from = std::min(now.from, to);
  const std::wstring typed = text.substr(0, from) + digit + text.substr(to);
  // What the field holds otherwise came in another way (dropped there).
  if (!std::all_of(typed.begin(), typed.end(), is_octet_digit))
    return refused(now, L"'" + text + L"' is no octet: clear the field and type the octet's number.");
  if (typed.size() > octet_digits) {
    // Typed on after a full field: it goes into the next one.
    if (from == to && to == text.size() && now.field < last_field)
      return type_digit(moved_on(fields, false), digit);
    return refused(now, L"An octet has three digits at most.");
  }
  if (std::stoi(typed) > 255)
    return refused(now, typed + L" is more than 255: an octet is a number from 0 to 255.");
  fields.texts[now.field] = typed;
  fields.from = fields.to = from + 1;
  if (typed.size() == octet_digits && fields.to == octet_digits && now.field < last_field)
    return {moved_on(fields, true), {}};
  return {fields, {}};
}

s_address_typed type_dot(const s_address_fields& now) {
  s_address_fields fields = now;
  fields.moved_on = false;
  if (now.moved_on)
    return {fields, {}};
  if (now.texts[now.field].empty())
    return refused(now, L"Type the octet before the '.' that ends it.");
  if (now.field == last_field)
    return refused(now, L"An address has four octets: no field follows the fourth.");
  return {moved_on(fields, false), {}};
}

// The text without the blanks and line ends round it.
std::wstring unblanked(const std::wstring& text) {
  const wchar_t* blanks = L" \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  return first == std::wstring::npos ? std::wstring()
                                     : text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The four octets of a whole dotted address, or false.
bool whole_address(const std::wstring& text, std::array<std::wstring, 4>& octets) {
  size_t start = 0;
  for (size_t i = 0; i < octets.size(); ++i) {
    const size_t end = i == last_field ? text.size() : text.find(L'.', start);
    if (end == std::wstring::npos)
      return false;
    octets[i] = text.substr(start, end - start);
    if (octets[i].empty() || octets[i].size() > octet_digits ||
        !std::all_of(octets[i].begin(), octets[i].end(), is_octet_digit) || std::stoi(octets[i]) > 255)
      return false;
    start = end + 1;
  }
  return true;
}

} // namespace

s_address_typed type_into(const s_address_fields& now, wchar_t typed) {
  if (now.field > last_field)
    return refused(now, L"No field of the address has the caret.");
  if (is_octet_digit(typed))
    return type_digit(now, typed);
  if (typed == L'.')
    return type_dot(now);
  return refused(now, L"'" + std::wstring(1, typed) +
                          L"' cannot go into an address: it takes digits, and a '.' after each octet.");
}

s_address_typed paste_into(const s_address_fields& now, const std::wstring& pasted) {
  const std::wstring text = unblanked(pasted);
  std::array<std::wstring, 4> octets;
  if (whole_address(text, octets)) {
    s_address_fields fields = now;
    fields.texts = octets;
    fields.field = last_field;
    fields.from = fields.to = octets[last_field].size();
    fields.moved_on = false;
    return {fields, {}};
  }
  s_address_fields fields = now;
  for (wchar_t c : text) {
    const s_address_typed typed = type_into(fields, c);
    if (!typed.refusal.empty()) {
      constexpr size_t longest = 32;
      const std::wstring shown = text.size() <= longest ? text : text.substr(0, longest) + L"...";
      return refused(now, L"'" + shown + L"' cannot be pasted into the address: " + typed.refusal);
    }
    fields = typed.fields;
  }
  return {fields, {}};
}

} // namespace s_core::s_dialogs
