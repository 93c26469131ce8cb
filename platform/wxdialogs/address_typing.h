#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What typing and pasting do to the four fields of an IP address control,
// with no toolkit: digits go in at the caret, a field filled with three
// digits or left with "." or Tab moves the caret on to the next field (all
// of it selected, so what is typed there replaces it), and a dotted address
// typed or pasted whole is split across the fields. Typing from the start
// of a field (a click before its digits, Home) replaces it, as typing over
// a selection does; typing so into the first field starts a new address:
// the fields after it are cleared, so nothing of the old address is kept
// that was not typed again. A field moves the caret on when it is full of
// digits all typed since the caret came to it; a digit that would make a
// field longer than three digits is refused, never carried into the next. A key or a
// paste that cannot go in changes nothing and says why, for the control to
// show, and marks its field: OK takes no address while a field is marked,
// until that field is typed anew whole (from its start, over all of it
// selected, or blank; the caret put there since the refusal) or given
// another text whole. An erase or a cut leaves the mark: what is left is
// still not what the refused key was meant to make.
namespace s_core::s_dialogs {

struct s_address_fields {
  std::array<std::wstring, 4> texts;
  size_t field = 0;        // the field with the caret
  size_t from = 0, to = 0; // its selection; from == to: the caret alone
  // The caret came here because the field before it filled up: a "." or a
  // Tab next ends that field, and is taken without moving on again.
  bool moved_on = false;
  // A key typed since the caret was put into this field was refused: what
  // is typed on here goes on from it, and leaves the field marked. Cleared
  // when the caret is put somewhere anew (a click, a caret key, another
  // field).
  bool refused_here = false;
  // Every digit of this field was typed since the caret was put into it:
  // only then does a full field move the caret on by itself.
  bool typed_whole = false;
  // Per field: why something meant for it was refused; empty: not marked.
  std::array<std::wstring, 4> marks;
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

// Backspace (backward) or Delete: the selection, or the digit before or
// after the caret; at the edge of a field, the neighbouring field's digit.
s_address_typed erase_into(const s_address_fields& now, bool backward);

// Tab: the next field, all of it selected; nothing right after the caret
// moved on by itself. From the last field it leaves the control.
struct s_address_tabbed {
  s_address_fields fields;
  bool leaves = false;
};
s_address_tabbed tab_into(const s_address_fields& now);

// The toolkit put `text` into a field by itself (a middle-click paste of the
// selection, a drop, a cut). Taken when it is an octet, blank, or a whole
// dotted address (split across the fields); otherwise refused, the field
// marked, for the control to put back what it showed. A text given whole
// takes a refusal's mark away; what a cut left does not.
enum class e_toolkit_change { given, cut };
s_address_typed changed_by_toolkit(const s_address_fields& now, size_t field, const std::wstring& text,
                                   e_toolkit_change change = e_toolkit_change::given);

// Why a field's text is no octet (blank, not one to three digits, above
// 255); empty when it is one.
std::wstring octet_refusal(const std::wstring& text);

// What OK reads: the four octets exactly as the fields show them, or why
// not, naming the first field it cannot take.
struct s_address_read {
  std::optional<std::array<uint8_t, 4>> octets;
  std::wstring refusal;
};
s_address_read read_address(const s_address_fields& fields);

} // namespace s_core::s_dialogs
