// The program's style sheet: the system colours on the toolkit's own parts,
// and nothing else of their look.
#include <gtest/gtest.h>

#include <string>

#include "platform/wxdialogs/program_style.h"

using namespace s_core::s_dialogs;

namespace {

// The declarations of the first rule whose selectors begin with
// `selectors`: one rule a line.
std::string rule_of(const std::string& css, const std::string& selectors) {
  for (size_t from = 0; from < css.size();) {
    const size_t end = css.find('\n', from);
    const std::string line = css.substr(from, end - from);
    if (line.rfind(selectors, 0) == 0)
      return line.substr(line.find('{') + 1, line.rfind('}') - line.find('{') - 1);
    from = end == std::string::npos ? css.size() : end + 1;
  }
  return "(no rule)";
}

TEST(program_style, gives_each_part_its_system_colour) {
  s_system_colours night;
  night.face = 0x313335;      // rgb(53,51,49)
  night.face_text = 0xa6b2b9; // rgb(185,178,166)
  night.field = 0x2b3535;     // rgb(53,53,43)
  night.field_text = 0xa6b2b9;
  night.border = 0x232628; // rgb(40,38,35)
  night.disabled_text = 0x788296;
  night.selection = 0x002800;
  night.selection_text = 0x969696;
  const std::string css = program_style_css(night);
  EXPECT_EQ(rule_of(css, "entry,"), " background-color: rgb(53,53,43); color: rgb(185,178,166); ");
  const std::string buttons = rule_of(css, "button,");
  EXPECT_NE(
      buttons.find("background-color: rgb(53,51,49); color: rgb(185,178,166); border-color: rgb(40,38,35);"),
      std::string::npos)
      << buttons;
  EXPECT_NE(buttons.find("background-image: none;"), std::string::npos) << "the toolkit's gradient off";
  EXPECT_NE(css.find("combobox button.combo"), std::string::npos);
  EXPECT_NE(css.find("treeview.view header button"), std::string::npos);
  // A scroll bar's thumb stands out from its trough.
  EXPECT_EQ(rule_of(css, "scrollbar trough"),
            " background-color: rgb(53,53,43); border-color: rgb(40,38,35); ");
  EXPECT_NE(rule_of(css, "scrollbar slider").find("background-color: rgb(185,178,166);"), std::string::npos);
  // A control that takes no input: grey text and marks, a field on the
  // face colour with its value in the field's text colour.
  const std::string disabled = disabled_style_css(night);
  EXPECT_EQ(rule_of(disabled, "*:disabled"), " color: rgb(150,130,120); ");
  EXPECT_EQ(rule_of(disabled, "entry:disabled,"),
            " background-color: rgb(53,51,49); color: rgb(185,178,166); ");
  EXPECT_EQ(rule_of(disabled, "spinbutton:disabled button,"),
            " background-color: rgb(53,51,49); color: rgb(150,130,120); ");
  // Only colours: nothing a part's size depends on.
  for (const char* sizing : {"padding", "margin", "border-width", "min-", "font", "border-radius"}) {
    EXPECT_EQ(css.find(sizing), std::string::npos) << sizing;
    EXPECT_EQ(disabled.find(sizing), std::string::npos) << sizing;
  }
}

// A colour the theme does not give leaves the toolkit's own.
TEST(program_style, leaves_out_what_has_no_colour) {
  s_system_colours some;
  some.field_text = 0x00aa00;
  const std::string css = program_style_css(some);
  EXPECT_EQ(rule_of(css, "entry,"), " color: rgb(0,170,0); ");
  EXPECT_EQ(css.find("background-color"), std::string::npos);
  EXPECT_EQ(rule_of(disabled_style_css(some), "*:disabled"), " ");
}

} // namespace
