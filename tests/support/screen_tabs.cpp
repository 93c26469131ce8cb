#include "tests/support/screen_tabs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "tests/support/contrast.h"

namespace s_core::s_test {
namespace {

// How far an ink pixel's brightness lies from the skin's at least: the
// skins' brushed texture varies by a few steps.
constexpr int ink_step = 16;
// How far a pixel's strongest channel lies from its weakest at least, for a
// colour rather than a grey.
constexpr int hue_step = 64;
// How far left and right of a pixel its row's skin is looked for: wider than
// a letter, narrower than a tab.
constexpr int skin_reach = 12;
// Pixels this close to a tab's side belong to its outline (the rounded
// corners), not to a caption.
constexpr int side_reach = 4;
// The band lies within the window's lowest rows.
constexpr int band_search = 60;

struct s_image {
  const std::vector<uint8_t>& rgba;
  int width;
  const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  int luma(int x, int y) const {
    const uint8_t* p = at(x, y);
    return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
  }
  // A strong colour (a lost transceiver's red tab) rather than a grey.
  bool coloured(int x, int y) const {
    const uint8_t* p = at(x, y);
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= hue_step;
  }
  // Brightness, with greys and strong colours of one brightness told apart: a
  // dark outline beside a tab filled in red is as bright as the red.
  int shade(int x, int y) const { return luma(x, y) * 2 + coloured(x, y); }
};

double contrast(const uint8_t* a, const uint8_t* b) {
  return contrast_ratio(relative_luminance(a), relative_luminance(b));
}

// A dark grey row across most of the width: an outline of the tabs. A tab
// filled in a strong colour (a lost transceiver's red) is as dark, but no
// outline.
bool is_outline(const s_image& image, int y) {
  int dark = 0;
  for (int x = 0; x < image.width; ++x)
    dark += image.luma(x, y) < 110 && !image.coloured(x, y);
  return dark * 10 >= image.width * 4;
}

// The skin's pixel beside each pixel of a row: the commonest shade within
// skin_reach (letters are drawn in many shades, the skin in one).
std::vector<int> skin_of_row(const s_image& image, int y) {
  std::array<int, 512> count{};
  std::vector<int> skin(size_t(image.width));
  const auto add = [&](int x, int step) {
    if (x >= 0 && x < image.width)
      count[size_t(image.shade(x, y))] += step;
  };
  for (int x = 0; x < skin_reach; ++x)
    add(x, 1);
  for (int x = 0; x < image.width; ++x) {
    add(x + skin_reach, 1);
    add(x - skin_reach - 1, -1);
    const int common = int(std::max_element(count.begin(), count.end()) - count.begin());
    // The nearest pixel of that shade stands for the skin's colour.
    int found = x;
    for (int d = 0; d <= skin_reach; ++d) {
      if (x - d >= 0 && image.shade(x - d, y) == common) {
        found = x - d;
        break;
      }
      if (x + d < image.width && image.shade(x + d, y) == common) {
        found = x + d;
        break;
      }
    }
    skin[size_t(x)] = found;
  }
  return skin;
}

// Whether a pixel outside every tab is of the skin of its margin (left of
// the first side or right of the last): of the shade most common there.
bool margin_skin(const s_image& image, const s_tab_band& band, int x, int y) {
  const bool left = x < band.sides.front();
  const int from = left ? 0 : band.sides.back() + side_reach + 1;
  const int to = left ? band.sides.front() - side_reach : image.width;
  std::array<int, 512> count{};
  for (int m = from; m < to; ++m)
    ++count[size_t(image.shade(m, y))];
  const int common = int(std::max_element(count.begin(), count.end()) - count.begin());
  return std::abs(image.luma(x, y) - common / 2) < ink_step && image.coloured(x, y) == bool(common % 2);
}

} // namespace

s_tab_band read_tab_band(const std::vector<uint8_t>& rgba, int width, int height) {
  s_tab_band band;
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
    return band;
  const s_image image{rgba, width};
  for (int y = height - 1; y >= std::max(0, height - band_search); --y) {
    if (!is_outline(image, y))
      continue;
    if (band.lower < 0) {
      band.lower = y;
    } else if (y < band.lower - 8) {
      band.upper = y;
      break;
    }
  }
  if (band.upper < 0) {
    band.lower = -1;
    return band;
  }

  // Ink and the skin beside it, row by row from outline to outline.
  const int rows = band.lower - band.upper + 1;
  std::vector<std::vector<int>> skin(static_cast<size_t>(rows));
  std::vector<std::vector<bool>> ink(static_cast<size_t>(rows), std::vector<bool>(size_t(width)));
  for (int r = 0; r < rows; ++r) {
    const int y = band.upper + r;
    skin[size_t(r)] = skin_of_row(image, y);
    for (int x = 0; x < width; ++x)
      ink[size_t(r)][size_t(x)] =
          std::abs(image.luma(x, y) - image.luma(skin[size_t(r)][size_t(x)], y)) >= ink_step ||
          image.coloured(x, y) != image.coloured(skin[size_t(r)][size_t(x)], y);
  }

  // A side runs down from the upper outline to near the lower one (where
  // the corners round off); neighbouring columns are one side.
  for (int x = 0; x < width; ++x) {
    bool side = true;
    for (int r = 1; r < rows - 4 && side; ++r)
      side = ink[size_t(r)][size_t(x)];
    if (side && (band.sides.empty() || x - band.sides.back() > 2))
      band.sides.push_back(x);
  }

  std::vector<s_tab_caption> between;
  for (size_t i = 1; i < band.sides.size(); ++i) {
    s_tab_caption c;
    c.left = width;
    c.right = -1;
    c.top = height;
    c.bottom = -1;
    c.side_left = band.sides[i - 1];
    c.side_right = band.sides[i];
    between.push_back(c);
  }
  std::vector<std::vector<bool>> rows_inked(between.size(), std::vector<bool>(size_t(rows)));
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < width; ++x) {
      if (!ink[size_t(r)][size_t(x)])
        continue;
      const bool near_side = std::any_of(band.sides.begin(), band.sides.end(),
                                         [&](int side) { return std::abs(x - side) <= side_reach; });
      if (near_side)
        continue;
      const auto tab = std::find_if(between.begin(), between.end(), [&](const s_tab_caption& c) {
        return x > c.side_left && x < c.side_right;
      });
      const bool outline = r == 0 || r == rows - 1;
      if (tab == between.end()) {
        // Beside the tabs, the skin is the margin's own: a tab filled in a
        // colour is no skin for the margin's first pixels.
        band.stray += !outline && !margin_skin(image, band, x, band.upper + r);
        continue;
      }
      if (outline) {
        ++tab->on_outline;
        continue;
      }
      const int y = band.upper + r;
      rows_inked[size_t(tab - between.begin())][size_t(r)] = true;
      tab->left = std::min(tab->left, x);
      tab->right = std::max(tab->right, x);
      tab->top = std::min(tab->top, y);
      tab->bottom = std::max(tab->bottom, y);
      tab->contrast =
          std::max(tab->contrast, contrast(image.at(x, y), image.at(skin[size_t(r)][size_t(x)], y)));
    }
  for (size_t i = 0; i < between.size(); ++i)
    for (int y = between[i].top; y <= between[i].bottom; ++y)
      between[i].blank_rows += !rows_inked[i][size_t(y - band.upper)];
  for (const s_tab_caption& c : between)
    if (c.right >= 0)
      band.captions.push_back(c);
  return band;
}

} // namespace s_core::s_test
