/*
 * Decides, from a button's row, whether the button and its tooltip appear on the main or options
 * pair of panels, as a page or a column. embedded marks a build without pages.
 */
#include "viewshell/app/app_buttons.h"

namespace s_core::s_app {

namespace {
constexpr auto id = button_id;
} // namespace

bool button_in_set(const s_button_def& b, e_button_set set, bool embedded) {
  const bool main = set == e_button_set::main_page || set == e_button_set::main_column;
  const bool page = set == e_button_set::main_page || set == e_button_set::options_page;
  if (page && embedded)
    return false;
  switch (main ? b.main : b.options) {
  case e_placement::none: return false;
  case e_placement::both: return true;
  case e_placement::page_and_program: return page || !embedded;
  case e_placement::column_only: return !page;
  }
  return false;
}

bool tooltip_in_set(const s_button_def& b, e_button_set set) {
  const bool column = set == e_button_set::main_column || set == e_button_set::options_column;
  if (b.id == id(e_button::swap_columns))
    return column;
  // Main sets give tooltips to ids 0 to 9 and settings; options sets to range through settings, 12
  // to 23. So blank, 10, gets none.
  if (set == e_button_set::main_page || set == e_button_set::main_column)
    return b.id <= id(e_button::magnifier) || b.id == id(e_button::settings);
  return b.id >= id(e_button::range) && b.id <= id(e_button::settings);
}

} // namespace s_core::s_app
