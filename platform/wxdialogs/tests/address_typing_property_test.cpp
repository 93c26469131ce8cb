// The address box over generated typing: whatever the keys, pastes and
// selections, OK reads exactly the address the four fields show, or refuses
// naming a field it cannot take; an address typed whole, with dots, Tabs or
// full fields between its octets, is what the fields show and OK reads.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/utf16.h"
#include "platform/wxdialogs/address_typing.h"

using namespace s_core::s_dialogs;

namespace {

const wchar_t* const field_names[] = {L"first", L"second", L"third", L"fourth"};

// Any value of [low, high) from the first case on (inRange alone keeps to
// small values while the cases are small).
rc::Gen<int> uniform(int low, int high) {
  return rc::gen::resize(100, rc::gen::inRange(low, high));
}

std::string shown_fields(const s_address_fields& f) {
  return s_core::s_platform::to_utf8(f.texts[0] + L"." + f.texts[1] + L"." + f.texts[2] + L"." + f.texts[3]);
}

rc::Gen<std::wstring> octet_text() {
  return rc::gen::map(uniform(0, 256), [](int v) { return std::to_wstring(v); });
}

// The box as a dialog opens it: an address shown, the first field selected.
rc::Gen<s_address_fields> opened_box() {
  return rc::gen::map(rc::gen::container<std::vector<std::wstring>>(4, octet_text()),
                      [](const std::vector<std::wstring>& octets) {
                        s_address_fields f;
                        std::copy(octets.begin(), octets.end(), f.texts.begin());
                        f.to = f.texts[0].size();
                        return f;
                      });
}

// What can land in a field by a paste or the toolkit: a whole address, a
// number with a sign or a blank before it, or a few characters of the
// kinds people paste by mistake.
rc::Gen<std::string> pasted_text() {
  return rc::gen::oneOf(
      rc::gen::map(rc::gen::container<std::vector<int>>(4, uniform(0, 256)),
                   [](const std::vector<int>& o) {
                     return std::to_string(o[0]) + "." + std::to_string(o[1]) + "." + std::to_string(o[2]) +
                            "." + std::to_string(o[3]);
                   }),
      rc::gen::map(rc::gen::pair(rc::gen::element(std::string("+"), std::string("-"), std::string(" ")),
                                 uniform(0, 100)),
                   [](const std::pair<std::string, int>& p) { return p.first + std::to_string(p.second); }),
      rc::gen::container<std::string>(
          rc::gen::element('0', '1', '2', '5', '9', '.', ' ', '+', '-', 'x', '\n')));
}

// An octet as the fields must show it: one to three digits, at most 255.
bool whole_octet(const std::wstring& text) {
  return !text.empty() && text.size() <= 3 && text.find_first_not_of(L"0123456789") == std::wstring::npos &&
         std::stoi(text) <= 255;
}

// OK's reading against the fields: the octets exactly as shown, or a
// refusal that names the first field that is marked or no octet.
void check_read(const s_address_fields& f) {
  const s_address_read read = read_address(f);
  size_t bad = 4;
  for (size_t i = 0; i < 4 && bad == 4; ++i)
    if (!f.marks[i].empty() || !whole_octet(f.texts[i]))
      bad = i;
  if (bad == 4) {
    RC_ASSERT(read.octets.has_value());
    for (size_t i = 0; i < 4; ++i)
      RC_ASSERT(int((*read.octets)[i]) == std::stoi(f.texts[i]));
  } else {
    RC_ASSERT(!read.octets.has_value());
    RC_ASSERT(read.refusal.find(std::wstring(L"The ") + field_names[bad] + L" field") == 0u);
  }
}

// The keys that type the octets, each but the last ended by '.', by Tab,
// or (a full one) by nothing.
std::wstring typed_keys(const std::vector<int>& octets) {
  std::wstring keys;
  for (size_t i = 0; i < octets.size(); ++i) {
    keys += std::to_wstring(octets[i]);
    if (i + 1 == octets.size())
      break;
    const int end = *uniform(octets[i] >= 100 ? 0 : 1, 3); // 0: none, 1: '.', 2: Tab
    keys += end == 0 ? L"" : end == 1 ? L"." : L"\t";
  }
  return keys;
}

} // namespace

// Octets typed from the opened box, each ended by '.', by Tab, or (a full
// one) by nothing: the fields show them and nothing of the old address;
// OK reads them, or names the first field left blank.
RC_GTEST_PROP(address_typing_property, typed_octets_are_what_the_fields_show_and_ok_reads, ()) {
  s_address_fields f = *opened_box();
  const auto octets = *rc::gen::container<std::vector<int>>(*uniform(1, 5), uniform(0, 256));
  const std::wstring keys = typed_keys(octets);
  RC_LOG() << "over " << shown_fields(f) << " typed " << s_core::s_platform::to_utf8(keys) << "\n";
  for (wchar_t key : keys) {
    if (key == L'\t') {
      const s_address_tabbed tabbed = tab_into(f);
      RC_ASSERT(!tabbed.leaves);
      f = tabbed.fields;
      continue;
    }
    const s_address_typed typed = type_into(f, key);
    RC_ASSERT(typed.refusal.empty());
    f = typed.fields;
  }
  RC_LOG() << "shown " << shown_fields(f) << "\n";
  for (size_t i = 0; i < 4; ++i)
    RC_ASSERT(f.texts[i] == (i < octets.size() ? std::to_wstring(octets[i]) : std::wstring()));
  const s_address_read read = read_address(f);
  if (octets.size() == 4) {
    RC_ASSERT(read.octets.has_value());
    for (size_t i = 0; i < 4; ++i)
      RC_ASSERT(int((*read.octets)[i]) == octets[i]);
  } else {
    RC_ASSERT(!read.octets.has_value());
    RC_ASSERT(read.refusal ==
              std::wstring(L"The ") + field_names[octets.size()] +
                  L" field of the address is blank: every field takes a number from 0 to 255.");
  }
}

// Any keys, Tabs, Backspaces, Deletes, selections, pastes and texts the
// toolkit puts in: a refused one changes no field, and when it was a digit
// or a text meant for a field OK takes no address; OK reads what the fields
// show or names a field; a field marked by a refusal stays marked until it
// is given a text whole (typed anew, pasted, dropped): an erase or a cut
// leaves it.
RC_GTEST_PROP(address_typing_property, ok_reads_what_the_fields_show_or_names_the_field, ()) {
  s_address_fields f = *opened_box();
  // kind, two small numbers (a field, a place), a text.
  const auto actions = *rc::gen::container<std::vector<std::tuple<int, int, int, std::string>>>(
      size_t(*uniform(1, 60)), rc::gen::tuple(uniform(0, 11), uniform(0, 4), uniform(0, 4), pasted_text()));
  for (const auto& [kind, a, b, text] : actions) {
    const s_address_fields before = f;
    s_address_typed done{f, {}};
    bool may_clear_marks = true; // a paste or a new address may
    bool new_address = false, typed_anew = false;
    bool meant_for_a_field = kind >= 5; // a paste, or text the toolkit put in
    switch (kind) {
    case 0:
    case 1: { // a key
      const wchar_t key = L"0123456789.. +x"[(a * 4 + b) % 15];
      RC_LOG() << "key '" << char(key) << "'\n";
      done = type_into(f, key);
      may_clear_marks = false;
      meant_for_a_field = key >= L'0' && key <= L'9';
      const bool digit = meant_for_a_field && done.refusal.empty();
      new_address = digit && f.field == 0 && (f.from < f.to || f.from == 0);
      // From the field's start with nothing after the caret but a
      // selection of all of it: the field holds only what is typed.
      // (A caret left past the digits by a change stands at their end.)
      const size_t size = f.texts[f.field].size();
      typed_anew = digit && std::min(f.from, size) == 0 && (f.to == 0 || f.to >= size);
      break;
    }
    case 2: // Tab
      RC_LOG() << "Tab\n";
      done.fields = tab_into(f).fields;
      may_clear_marks = false;
      break;
    case 3: // Backspace or Delete
      RC_LOG() << (a % 2 ? "Backspace\n" : "Delete\n");
      done = erase_into(f, a % 2 != 0);
      may_clear_marks = false;
      break;
    case 4: { // the pointer selects part of a field
      done.fields.field = size_t(a);
      const size_t size = f.texts[size_t(a)].size();
      done.fields.from = std::min(size_t(b), size);
      done.fields.to = std::min(size_t(b) + size_t(text.size() % 4), size);
      done.fields.moved_on = done.fields.refused_here = done.fields.typed_whole = false;
      RC_LOG() << "select " << a << ": " << done.fields.from << "-" << done.fields.to << "\n";
      may_clear_marks = false;
      break;
    }
    case 8: { // a click puts the caret into a field, or a double-click selects it
      done.fields.field = size_t(a);
      const size_t size = f.texts[size_t(a)].size();
      const bool whole = text.size() % 3 == 0;
      done.fields.from = whole ? 0 : std::min(size_t(b), size);
      done.fields.to = whole ? size : done.fields.from;
      done.fields.moved_on = done.fields.refused_here = done.fields.typed_whole = false;
      RC_LOG() << (whole ? "double-click " : "click ") << a << " at " << done.fields.from << "\n";
      may_clear_marks = false;
      break;
    }
    case 9: { // Home or End in the field with the caret
      const bool home = a % 2 == 0;
      done.fields.from = done.fields.to = home ? 0 : f.texts[f.field].size();
      done.fields.moved_on = done.fields.refused_here = done.fields.typed_whole = false;
      RC_LOG() << (home ? "Home\n" : "End\n");
      may_clear_marks = false;
      break;
    }
    case 5: // Ctrl+V
      RC_LOG() << "paste '" << text << "'\n";
      done = paste_into(f, s_core::s_platform::from_utf8(text));
      break;
    case 10: { // Ctrl+X: part of a field cut out by the toolkit
      std::wstring now = f.texts[size_t(a)];
      now.erase(std::min(size_t(b), now.size()), text.size() % 4);
      RC_LOG() << "cut in " << a << ": '" << s_core::s_platform::to_utf8(now) << "'\n";
      done = changed_by_toolkit(f, size_t(a), now, e_toolkit_change::cut);
      may_clear_marks = false;
      break;
    }
    default: { // the toolkit puts text into a field by itself
      // Into the field at a place, or in its place (after a cut).
      std::wstring now = kind == 6 ? f.texts[size_t(a)] : std::wstring();
      now.insert(std::min(size_t(b), now.size()), s_core::s_platform::from_utf8(text));
      RC_LOG() << "dropped into " << a << ": '" << s_core::s_platform::to_utf8(now) << "'\n";
      // Nothing put in: the field cut blank.
      done = changed_by_toolkit(f, size_t(a), now,
                                text.empty() ? e_toolkit_change::cut : e_toolkit_change::given);
      may_clear_marks = !text.empty();
      break;
    }
    }
    f = done.fields;
    RC_LOG() << "  shown " << shown_fields(f) << (done.refusal.empty() ? "" : " (refused)") << "\n";
    if (!done.refusal.empty()) {
      RC_ASSERT(f.texts == before.texts);
      // What the installer meant is not what the fields show: OK waits.
      if (meant_for_a_field)
        RC_ASSERT(!read_address(f).octets.has_value());
    }
    // A mark goes only with a text given whole: a paste or drop, a new
    // address begun in the first field, the field typed anew. An erase, a
    // cut or digits typed beside what is left keep it.
    for (size_t i = 0; i < 4; ++i)
      if (!before.marks[i].empty() && f.marks[i].empty())
        RC_ASSERT(may_clear_marks || (new_address && i > 0) || (typed_anew && i == before.field));
    check_read(f);
  }
}

namespace {

// Where the installer puts the caret before typing, and how.
enum class e_placed { opened, click, home, end, double_click, drag };

const char* const placed_names[] = {"the box opened", "a click", "Home", "End", "a double-click", "a drag"};

// What the installer means the field with the caret to hold after typing
// `typed` there, stated as the editing of one field reads to them: over a
// selection the typed octet takes its place; a caret at the field's start
// (Home, a click before its digits) types the octet anew; elsewhere the
// digits go in where the caret stands (End: after the field's digits).
std::wstring meant_for(const std::wstring& old, size_t from, size_t to, const std::wstring& typed) {
  if (from == to && from == 0)
    return typed;
  return old.substr(0, from) + typed + old.substr(to);
}

} // namespace

// An installer's hand: a click anywhere in any field, Home, End, a
// double-click or a drag, then one or more octets typed from there with a
// "." or a Tab between them (or nothing after a three-digit one), now and
// then a value above 255 or a key past the fourth field. OK then saves
// exactly the four fields the box shows, and those are what the installer
// typed into the fields they typed into and what the box showed elsewhere;
// or OK refuses, naming a field. Typed from a selection or a field's start
// with nothing refused, the address is saved. Erases after the typing
// leave a refused key's field refused.
RC_GTEST_PROP(address_typing_property, ok_saves_what_was_typed_or_refuses_naming_the_field, ()) {
  s_address_fields f = *opened_box();
  const std::array<std::wstring, 4> old = f.texts;
  const auto placed = e_placed(*uniform(0, 6));
  const size_t first = placed == e_placed::opened ? 0 : size_t(*uniform(0, 4));
  const size_t size = old[first].size();
  size_t from = 0, to = size;
  if (placed == e_placed::click)
    from = to = size_t(*uniform(0, int(size) + 1));
  else if (placed == e_placed::home)
    to = 0;
  else if (placed == e_placed::end)
    from = size;
  else if (placed == e_placed::drag) {
    from = size_t(*uniform(0, int(size) + 1));
    to = size_t(*uniform(int(from), int(size) + 1));
  }
  f.field = first;
  f.from = from;
  f.to = to;
  const size_t room = 4 - first;
  const auto octets = *rc::gen::container<std::vector<int>>(size_t(*uniform(1, int(room) + 1)),
                                                            rc::gen::oneOf(uniform(0, 256), uniform(0, 300)));
  // Sometimes a key past the fourth field: a '.', or a '.' and a digit.
  const int past = first + octets.size() == 4 ? *uniform(0, 3) : 0;
  std::wstring keys = typed_keys(octets);
  keys += past == 1 ? L"." : past == 2 ? L".5" : L"";
  RC_LOG() << "over " << shown_fields(f) << ", " << placed_names[int(placed)] << " in field " << first << " ("
           << from << "-" << to << "), typed " << s_core::s_platform::to_utf8(keys) << "\n";

  bool refused = false;
  for (wchar_t key : keys) {
    if (key == L'\t') {
      f = tab_into(f).fields;
      continue;
    }
    const s_address_typed typed = type_into(f, key);
    refused = refused || !typed.refusal.empty();
    f = typed.fields;
  }
  RC_LOG() << "shown " << shown_fields(f) << (refused ? " (a key refused)" : "") << "\n";
  check_read(f);

  // Now and then the installer erases after typing: Backspace or Delete at
  // the caret typing left, or after a click, Home or End in any field. A
  // refused key's field is then still not what was typed: OK refuses.
  const auto erases = *rc::gen::container<std::vector<std::tuple<int, int, int, bool>>>(
      size_t(*uniform(0, 4)),
      rc::gen::tuple(uniform(0, 4), uniform(0, 4), uniform(0, 4), rc::gen::arbitrary<bool>()));
  for (const auto& [where, field, at, backward] : erases) {
    if (where == 1 || where == 2 || where == 3) {
      f.field = size_t(field);
      const size_t size = f.texts[f.field].size();
      f.from = f.to = where == 1 ? std::min(size_t(at), size) : where == 2 ? 0 : size;
      f.moved_on = f.refused_here = f.typed_whole = false;
      RC_LOG() << (where == 1   ? "click "
                   : where == 2 ? "Home in "
                                : "End in ")
               << field << " at " << f.from << ", ";
    }
    f = erase_into(f, backward).fields;
    RC_LOG() << (backward ? "Backspace" : "Delete") << ": shown " << shown_fields(f) << "\n";
    check_read(f);
  }
  const bool erased = !erases.empty();
  if (erased && refused)
    RC_ASSERT(!read_address(f).octets.has_value());

  std::array<std::wstring, 4> meant = old;
  meant[first] = meant_for(old[first], from, to, std::to_wstring(octets[0]));
  for (size_t i = 1; i < octets.size(); ++i)
    meant[first + i] = std::to_wstring(octets[i]);
  const s_address_read read = read_address(f);
  if (read.octets) {
    RC_LOG() << "OK saves it\n";
    // After erases the fields are what typing and erasing made.
    RC_ASSERT(erased || f.texts == meant);
    RC_ASSERT(past == 0);
  } else {
    RC_LOG() << "OK refuses: " << s_core::s_platform::to_utf8(read.refusal) << "\n";
  }
  const bool typed_anew = from < to || from == 0;
  const bool all_octets = std::all_of(octets.begin(), octets.end(), [](int o) { return o <= 255; });
  // A new address in the first field clears the fields it does not reach.
  const bool reaches_all = first > 0 || octets.size() == 4;
  if (!erased && typed_anew && all_octets && past == 0 && reaches_all &&
      std::all_of(meant.begin(), meant.end(), whole_octet))
    RC_ASSERT(read.octets.has_value());
}
