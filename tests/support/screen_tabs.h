#pragma once
// The rows of tabs along the bottom of the display window, read off its
// pixels as an eye reads them: the dark outlines above and below the tabs,
// the tabs' sides (dark columns down from the upper outline) and the ink of
// each caption (pixels that stand out from the skin beside them in their
// row). Nothing of the program's own layout is taken.
#include <cstdint>
#include <vector>

namespace s_core::s_test {

// A caption's ink, between two tab sides.
struct s_tab_caption {
  int left = 0, right = 0, top = 0, bottom = 0; // its box, inclusive
  int side_left = 0, side_right = 0;            // the tab sides around it
  int blank_rows = 0;  // rows without ink between its top and bottom: more lines than one
  int on_outline = 0;  // ink pixels on the outline rows between its sides
  double contrast = 0; // its strongest ink against the skin beside it, n : 1
};

struct s_tab_band {
  int upper = -1, lower = -1; // the outline rows; -1 when the band is not found
  std::vector<int> sides;     // columns, left to right
  std::vector<s_tab_caption> captions;
  int stray = 0; // ink pixels outside every two neighbouring sides
};

// The band of tabs at the bottom of an image (RGBA, rows top-down).
s_tab_band read_tab_band(const std::vector<uint8_t>& rgba, int width, int height);

} // namespace s_core::s_test
