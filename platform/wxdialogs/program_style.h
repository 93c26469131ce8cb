#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The toolkit's own parts of the program's windows (the frame and button of
// a drop-down list, the buttons of an up-down, a list's header, a slider,
// the borders of fields and group boxes, check marks, the lists a drop-down
// opens, a scroll bar's trough and thumb) in the system colours a theme gives: what changing the system
// colours does on the system the design comes from, for this program's
// windows alone. Colours are 0x00BBGGRR; one without a value leaves the
// toolkit's own.
namespace s_core::s_dialogs {

struct s_system_colours {
  std::optional<uint32_t> face;           // buttons, headers
  std::optional<uint32_t> face_text;      // their text
  std::optional<uint32_t> field;          // edits, lists, drop-down texts
  std::optional<uint32_t> field_text;     // their text, check and radio marks
  std::optional<uint32_t> border;         // round fields, buttons and group boxes
  std::optional<uint32_t> disabled_text;  // of a control that takes no input
  std::optional<uint32_t> selection;      // a selected row or entry
  std::optional<uint32_t> selection_text; // its text
};

// The style sheet (GTK's CSS) that gives the toolkit's parts these colours;
// only colours, so nothing changes size.
std::string program_style_css(const s_system_colours& colours);

// The look of a control that takes no input, over the colours a window
// was given of its own: its texts and marks in the grey text colour, a
// field on the face colour as a button is, its value in the field's text
// colour, so that it reads as disabled while its value stays legible.
std::string disabled_style_css(const s_system_colours& colours);

// The program's style from now on (in place of the one set before), or the
// toolkit's own again for null. UI thread.
void set_program_style(const s_system_colours* colours);

} // namespace s_core::s_dialogs
