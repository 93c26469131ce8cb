#include "platform/wxdialogs/address_typing.h"

#include <algorithm>

namespace s_core::s_dialogs {
namespace {

constexpr size_t octet_digits = 3;
constexpr size_t last_field = 3;

bool is_octet_digit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

bool all_digits(const std::wstring& text) {
  return std::all_of(text.begin(), text.end(), is_octet_digit);
}

// The caret at the start of the next field, all of it selected.
s_address_fields moved_on(s_address_fields fields, bool filled) {
  ++fields.field;
  fields.from = 0;
  fields.to = fields.texts[fields.field].size();
  fields.moved_on = filled;
  fields.refused_here = fields.typed_whole = false;
  return fields;
}

// Nothing changes; a refusal that lost what the installer meant for the
// field marks it.
s_address_typed refused(const s_address_fields& now, std::wstring why, bool marks) {
  s_address_fields fields = now;
  if (marks) {
    fields.marks[now.field] = why;
    fields.refused_here = true;
  }
  return {fields, std::move(why)};
}

s_address_typed type_digit(const s_address_fields& now, wchar_t digit) {
  s_address_fields fields = now;
  fields.moved_on = false;
  const std::wstring& text = now.texts[now.field];
  size_t to = std::min(now.to, text.size());
  const size_t from = std::min(now.from, to);
  // From the start of a field the digit replaces it, as over a selection:
  // put in front, it would make an octet nobody typed.
  if (from == 0 && to == 0)
    to = text.size();
  const bool replaces = from < to;
  const bool anew = from == 0 && to == text.size();
  const std::wstring typed = text.substr(0, from) + digit + text.substr(to);
  if (!all_digits(typed))
    return refused(now, L"'" + text + L"' is no octet: clear the field and type the octet's number.", true);
  // A full field never spills into the next: the caret leaves a field this
  // typing filled by itself, so a digit meeting one here was meant for it.
  if (typed.size() > octet_digits)
    return refused(now, L"An octet has three digits at most.", true);
  if (std::stoi(typed) > 255)
    return refused(now, typed + L" is more than 255: an octet is a number from 0 to 255.", true);
  fields.texts[now.field] = typed;
  fields.typed_whole = anew || (now.typed_whole && from == text.size());
  // Only a field typed anew whole holds nothing but what was typed: one
  // typed on after a refused key still lacks that key, and digits typed
  // over part of it keep the rest beside them.
  if (anew && !now.refused_here)
    fields.marks[now.field].clear();
  fields.from = fields.to = from + 1;
  // A new address begins: what the old one had further on is not kept.
  if (now.field == 0 && replaces)
    for (size_t i = 1; i <= last_field; ++i) {
      fields.texts[i].clear();
      fields.marks[i].clear();
    }
  if (typed.size() == octet_digits && fields.to == octet_digits && fields.typed_whole &&
      now.field < last_field)
    return {moved_on(fields, true), {}};
  return {fields, {}};
}

s_address_typed type_dot(const s_address_fields& now) {
  s_address_fields fields = now;
  fields.moved_on = false;
  if (now.moved_on)
    return {fields, {}};
  if (now.texts[now.field].empty())
    return refused(now, L"Type the octet before the '.' that ends it.", true);
  if (now.field == last_field)
    return refused(now, L"An address has four octets: no field follows the fourth.", true);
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
    if (!octet_refusal(octets[i]).empty())
      return false;
    start = end + 1;
  }
  return true;
}

// All four fields from a whole address, the caret at its end.
s_address_typed filled_whole(const s_address_fields& now, const std::array<std::wstring, 4>& octets) {
  s_address_fields fields = now;
  fields.texts = octets;
  fields.marks = {};
  fields.field = last_field;
  fields.from = fields.to = octets[last_field].size();
  fields.moved_on = false;
  fields.refused_here = fields.typed_whole = false;
  return {fields, {}};
}

const wchar_t* ordinal(size_t field) {
  static const wchar_t* const names[] = {L"first", L"second", L"third", L"fourth"};
  return names[std::min(field, last_field)];
}

// The text shown in a refusal, cut when long.
std::wstring shown_text(const std::wstring& text) {
  constexpr size_t longest = 32;
  return text.size() <= longest ? text : text.substr(0, longest) + L"...";
}

} // namespace

std::wstring octet_refusal(const std::wstring& text) {
  if (text.empty())
    return L"is blank";
  if (text.size() > octet_digits || !all_digits(text))
    return L"holds '" + shown_text(text) + L"', which is no octet";
  if (std::stoi(text) > 255)
    return L"holds " + text + L", more than 255";
  return {};
}

s_address_typed type_into(const s_address_fields& now, wchar_t typed) {
  if (now.field > last_field)
    return refused(now, L"No field of the address has the caret.", false);
  if (is_octet_digit(typed))
    return type_digit(now, typed);
  if (typed == L'.')
    return type_dot(now);
  return refused(now,
                 L"'" + std::wstring(1, typed) +
                     L"' cannot go into an address: it takes digits, and a '.' after each octet.",
                 true);
}

s_address_typed paste_into(const s_address_fields& now, const std::wstring& pasted) {
  const std::wstring text = unblanked(pasted);
  std::array<std::wstring, 4> octets;
  if (whole_address(text, octets))
    return filled_whole(now, octets);
  s_address_fields fields = now;
  for (wchar_t c : text) {
    const s_address_typed typed = type_into(fields, c);
    if (!typed.refusal.empty())
      return refused(now, L"'" + shown_text(text) + L"' cannot be pasted into the address: " + typed.refusal,
                     true);
    fields = typed.fields;
  }
  return {fields, {}};
}

s_address_typed erase_into(const s_address_fields& now, bool backward) {
  s_address_fields fields = now;
  fields.moved_on = false;
  fields.refused_here = fields.typed_whole = false;
  if (now.field > last_field)
    return {fields, {}};
  size_t field = now.field;
  std::wstring text = now.texts[field];
  const size_t to = std::min(now.to, text.size());
  const size_t from = std::min(now.from, to);
  size_t caret = from;
  if (from < to) {
    text.erase(from, to - from);
  } else if (backward && from > 0) {
    text.erase(--caret, 1);
  } else if (backward && field > 0) {
    // Over the dot: the last digit of the field before.
    text = now.texts[--field];
    if (!text.empty())
      text.pop_back();
    caret = text.size();
  } else if (!backward && from < text.size()) {
    text.erase(from, 1);
  } else if (!backward && field < last_field) {
    text = now.texts[++field];
    if (!text.empty())
      text.erase(0, 1);
    caret = 0;
  }
  // An erase leaves a marked field marked: what is left of it is still not
  // the octet the refused key was meant for.
  fields.texts[field] = text;
  fields.field = field;
  fields.from = fields.to = caret;
  return {fields, {}};
}

s_address_tabbed tab_into(const s_address_fields& now) {
  s_address_fields fields = now;
  fields.moved_on = false;
  if (now.moved_on)
    return {fields, false};
  if (now.field < last_field)
    return {moved_on(fields, false), false};
  return {fields, true};
}

s_address_typed changed_by_toolkit(const s_address_fields& now, size_t field, const std::wstring& text,
                                   e_toolkit_change change) {
  s_address_fields fields = now;
  fields.moved_on = false;
  fields.refused_here = fields.typed_whole = false;
  if (field > last_field)
    return refused(now, L"No field of the address has the caret.", false);
  fields.field = field;
  if (text == now.texts[field])
    return {fields, {}};
  std::array<std::wstring, 4> octets;
  if (whole_address(unblanked(text), octets))
    return filled_whole(fields, octets);
  if (!text.empty() && !octet_refusal(text).empty()) {
    fields.from = fields.to = std::min(now.to, now.texts[field].size());
    return refused(fields,
                   L"'" + shown_text(text) +
                       L"' cannot go into the address: an octet is a number from 0 to 255, in digits alone.",
                   true);
  }
  // A cut erases as Backspace does: the mark stands.
  if (change == e_toolkit_change::given)
    fields.marks[field].clear();
  fields.texts[field] = text;
  fields.from = fields.to = text.size();
  return {fields, {}};
}

s_address_read read_address(const s_address_fields& fields) {
  std::array<uint8_t, 4> octets{};
  for (size_t i = 0; i <= last_field; ++i) {
    const std::wstring field = std::wstring(L"The ") + ordinal(i) + L" field of the address";
    if (!fields.marks[i].empty())
      return {std::nullopt, field + L" refused what was meant for it: " + fields.marks[i] +
                                L"\nType that field again, then press OK."};
    const std::wstring why = octet_refusal(fields.texts[i]);
    if (!why.empty())
      return {std::nullopt, field + L" " + why + L": every field takes a number from 0 to 255."};
    octets[i] = uint8_t(std::stoi(fields.texts[i]));
  }
  return {octets, {}};
}

} // namespace s_core::s_dialogs
