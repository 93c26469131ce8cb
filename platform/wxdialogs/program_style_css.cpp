/*
 * Builds the two style sheets as text from the colours: each s_rule collects its selectors and
 * only the properties whose colour has a value, and each sheet is its rules' texts joined in
 * order, one rule to a line.
 */
#include "platform/wxdialogs/program_style.h"

#include <cstdio>
#include <vector>

namespace s_core::s_dialogs {
namespace {

// Reads 0x00BBGGRR from the low byte up: 0x00336699 gives red 0x99, green 0x66, blue 0x33, so
// "rgb(153,102,51)"; the top byte is dropped.
std::string rgb(uint32_t c) {
  char text[32];
  std::snprintf(text, sizeof text, "rgb(%u,%u,%u)", c & 0xFFu, c >> 8 & 0xFFu, c >> 16 & 0xFFu);
  return text;
}

// One rule: its selectors, and each property whose colour is there.
class s_rule {
public:
  explicit s_rule(const char* selectors) : m_text(std::string(selectors) + " {") {}
  // A colour without a value adds nothing, so the property keeps the toolkit's own; a rule with
  // none left is just "selectors { }".
  s_rule& colour(const char* property, const std::optional<uint32_t>& c) {
    if (c)
      m_text += std::string(" ") + property + ": " + rgb(*c) + ";";
    return *this;
  }
  // Flat, so the colours show (the toolkit's gradients and shadows off).
  s_rule& flat() {
    m_text += " background-image: none; box-shadow: none; text-shadow: none; -gtk-icon-shadow: none;";
    return *this;
  }
  // Closes the braces opened by the constructor; the newline keeps one rule to a line once the
  // rules are joined.
  std::string text() const { return m_text + " }\n"; }

private:
  std::string m_text;
};

} // namespace

std::string program_style_css(const s_system_colours& c) {
  // Order counts, as later CSS rules win at equal specificity: the field and face colours come
  // first and the selection rule last, so a selected row or entry takes the selection colours over
  // a field's.
  const std::vector<s_rule> rules = {
      s_rule("entry, spinbutton, textview text, treeview.view, combobox cellview, menu, menuitem")
          .colour("background-color", c.field)
          .colour("color", c.field_text),
      s_rule("button, combobox button.combo, spinbutton button, treeview.view header button, scale slider")
          .flat()
          .colour("background-color", c.face)
          .colour("color", c.face_text)
          .colour("border-color", c.border),
      s_rule("checkbutton check, radiobutton radio, check, radio, scale trough")
          .flat()
          .colour("background-color", c.field)
          .colour("color", c.field_text)
          .colour("border-color", c.border),
      s_rule("entry, spinbutton, frame > border, scrolledwindow, scrolledwindow undershoot, menu")
          .colour("border-color", c.border),
      // A scroll bar's thumb in the text colour on the field's, so that it
      // is seen on any face.
      s_rule("scrollbar trough").colour("background-color", c.field).colour("border-color", c.border),
      s_rule("scrollbar slider")
          .flat()
          .colour("background-color", c.face_text)
          .colour("border-color", c.border),
      s_rule("*:selected, selection, menuitem:hover")
          .colour("background-color", c.selection)
          .colour("color", c.selection_text),
  };
  std::string css;
  for (const s_rule& rule : rules)
    css += rule.text();
  return css;
}

std::string disabled_style_css(const s_system_colours& c) {
  // "*:disabled" greys every text first; the narrower rules that follow then put a field's value
  // back in its text colour on the face, and give the buttons of a disabled spin button, drop-down
  // or button the face colour with grey text.
  const std::vector<s_rule> rules = {
      s_rule("*:disabled").colour("color", c.disabled_text),
      // A field's value keeps its colour, so that it reads on the face.
      s_rule("entry:disabled, spinbutton:disabled, textview:disabled text, combobox:disabled cellview, "
             "treeview.view:disabled")
          .colour("background-color", c.face)
          .colour("color", c.field_text),
      s_rule("spinbutton:disabled button, combobox:disabled button.combo, button:disabled")
          .colour("background-color", c.face)
          .colour("color", c.disabled_text),
  };
  std::string css;
  for (const s_rule& rule : rules)
    css += rule.text();
  return css;
}

} // namespace s_core::s_dialogs
