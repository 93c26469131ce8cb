#pragma once
#include <vector>

namespace s_core::s_dialogs {

// A tab's place in its strip.
struct s_tab_place {
  int x = 0, y = 0, width = 0, height = 0;
};

// Tabs of the widths their texts want, laid out left to right from
// `indent` in rows of `row_height` that wrap at `width`. Where more rows
// than `max_rows` would be needed (the strip is only so high), the tabs are
// shared out over `max_rows` rows in order and each row's tabs narrowed
// alike until the row fits the width (a tab keeps at least `least` pixels
// while that fits), so that every tab stays in the strip, where the mouse
// reaches it.
std::vector<s_tab_place> lay_out_tab_rows(const std::vector<int>& widths, int width, int indent,
                                          int row_height, int max_rows, int least);

} // namespace s_core::s_dialogs
