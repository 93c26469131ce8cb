#pragma once
#include <array>
#include <cstddef>
#include <string>

// What typing and pasting do to the four fields of an IP address control,
// with no toolkit: digits go in at the caret, a field filled with three
// digits or left with "." moves the caret on to the next field (all of it
// selected, so what is typed there replaces it), and a dotted address typed
// or pasted whole is split across the fields. A key or a paste that cannot go
// in changes nothing and says why, for the control to show.
namespace s_core::s_dialogs {

struct s_address_fields {
  std::array<std::wstring, 4> texts;
  size_t field = 0;        // the field with the caret
  size_t from = 0, to = 0; // its selection; from == to: the caret alone
  // The caret came here because the field before it filled up: a "." typed
  // next ends that field, and is taken without moving on again.
  bool moved_on = false;
};

struct s_address_typed {
  s_address_fields fields;
  std::wstring refusal; // empty: taken; otherwise why nothing changed
};

// One printable character typed into the field with the caret.
s_address_typed type_into(const s_address_fields& now, wchar_t typed);

// A text pasted into the field with the caret. Blanks and line ends round
// it are dropped; a whole dotted address ("10.0.0.1") fills all four fields,
// anything else goes in as if typed, all of it or none.
s_address_typed paste_into(const s_address_fields& now, const std::wstring& pasted);

} // namespace s_core::s_dialogs
