#pragma once
// Finds a theme's button icons on the screen, as an operator finds the
// button to press: by the icon's shape, wherever the layout put it. The
// shapes come from the theme's alpha sheet of big icons (a 24-bit BMP of 6 x
// 6 cells, grey levels = coverage), each cell stretched over its button as
// the buttons draw it. A spot is scored by the normalised correlation of the
// screen's brightness with the icon's coverage inside the button's rim
// (either sign: dark icons on light faces and light ones on dark), first on
// a half-size screen, then at full size around the best spot.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s_core::s_test {

struct s_icon_spot {
  int x = 0, y = 0; // the button's centre, in the coordinates of the area searched
  int score = 0;    // the correlation in hundredths
};

class s_screen_icons {
public:
  // Scores below this are no icon.
  static constexpr int least_score = 88;

  explicit s_screen_icons(const std::string& alpha_sheet_bmp);
  bool loaded() const { return !m_coverage.empty(); }

  // The best spot for the icon of cell (column, row) (1-based) on a button
  // `size` pixels square, in `rgba` (width x height, rows top-down, 4 bytes
  // a pixel); none when nothing scores least_score.
  std::optional<s_icon_spot> find(const std::vector<uint8_t>& rgba, int width, int height, int column,
                                  int row, int size) const;

private:
  // The cell's coverage stretched over a button of `size` (nearest texel).
  std::vector<float> shape_of(int column, int row, int size) const;

  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_coverage; // one byte a pixel, rows top-down
};

} // namespace s_core::s_test
