/*
 * Finds a button's icon in an RGBA screenshot by normalised correlation. The constructor reads the
 * alpha sheet into a top-down grey grid, left empty when the file fails any check. find samples
 * one cell to the button's size, scans a brightness plane at quarter size for up to 12 separated
 * candidates, then rescans full size within 4 pixels of each. Summed-area tables give each
 * window's mean and spread in four lookups.
 */
#include "tests/support/screen_icons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace s_core::s_test {
namespace {

// Cell sizes are the sheet's dimensions divided by this, so the sheet must be at least 6 pixels
// each way.
constexpr int sheet_cells = 6;

// Little-endian unsigned read; bytes 36 00 00 00 give 54. Callers must keep at + count within the
// vector.
uint32_t little(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i)
    value |= uint32_t(bytes[at + i]) << (8 * i);
  return value;
}

// Brightness, rows top-down, with sums of values and squares from the
// origin for the mean and spread of any window.
struct s_plane {
  int width = 0, height = 0;
  std::vector<float> value;
  // Entry (x + 1, y + 1) totals every value up and left of (x, y); the extra zero row and column
  // spare window() any edge case.
  std::vector<double> sum, squares; // (width + 1) x (height + 1)

  void integrate() {
    sum.assign(size_t(width + 1) * size_t(height + 1), 0);
    squares.assign(sum.size(), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double v = value[size_t(y) * size_t(width) + size_t(x)];
        const size_t at = size_t(y + 1) * size_t(width + 1) + size_t(x + 1);
        // Inclusion-exclusion: this value plus the totals left and above, minus their overlap
        // counted twice.
        sum[at] = v + sum[at - 1] + sum[at - size_t(width + 1)] - sum[at - size_t(width + 1) - 1];
        squares[at] =
            v * v + squares[at - 1] + squares[at - size_t(width + 1)] - squares[at - size_t(width + 1) - 1];
      }
  }
  // Sum of the n x n block whose top-left is (x, y); with x = y = 0 and n = 1 this is value[0].
  double window(const std::vector<double>& table, int x, int y, int n) const {
    const auto at = [&](int cx, int cy) { return table[size_t(cy) * size_t(width + 1) + size_t(cx)]; };
    return at(x + n, y + n) - at(x, y + n) - at(x + n, y) + at(x, y);
  }
};

// Weights red, green and blue 3:6:1 over 10 and averages scale x scale blocks, ignoring alpha; a
// white pixel gives 255. Pixels past the last whole block are dropped.
s_plane brightness(const std::vector<uint8_t>& rgba, int width, int height, int scale) {
  s_plane p;
  p.width = width / scale;
  p.height = height / scale;
  p.value.resize(size_t(p.width) * size_t(p.height));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      int total = 0;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) {
          const size_t i = (size_t(y * scale + dy) * size_t(width) + size_t(x * scale + dx)) * 4;
          total += rgba[i] * 3 + rgba[i + 1] * 6 + rgba[i + 2];
        }
      p.value[size_t(y) * size_t(p.width) + size_t(x)] = float(total) / float(10 * scale * scale);
    }
  p.integrate();
  return p;
}

// A shape of n x n values, made zero-mean, with its norm.
struct s_shape {
  int n = 0;
  std::vector<float> value;
  double norm = 0;

  s_shape(const std::vector<float>& full, int size, int scale, int rim) {
    // Size 48, rim 6 and scale 4 give a 9 x 9 shape.
    const int inner = (size - 2 * rim) / scale;
    n = inner;
    value.resize(size_t(n) * size_t(n));
    double mean = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float total = 0;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            total += full[size_t(rim + y * scale + dy) * size_t(size) + size_t(rim + x * scale + dx)];
        value[size_t(y) * size_t(n) + size_t(x)] = total / float(scale * scale);
        mean += value[size_t(y) * size_t(n) + size_t(x)];
      }
    // With the shape's mean removed, its dot product with a window already equals their
    // covariance, so the window need not be centred.
    mean /= double(n) * n;
    for (float& v : value) {
      v = float(v - mean);
      norm += double(v) * v;
    }
    norm = std::sqrt(norm);
  }

  // The correlation with the plane's n x n window at (x, y), of either sign.
  double correlation(const s_plane& p, int x, int y) const {
    double product = 0;
    for (int ty = 0; ty < n; ++ty) {
      const float* row = &p.value[size_t(y + ty) * size_t(p.width) + size_t(x)];
      const float* shape = &value[size_t(ty) * size_t(n)];
      for (int tx = 0; tx < n; ++tx)
        product += double(row[tx]) * shape[tx];
    }
    const double count = double(n) * n;
    const double s = p.window(p.sum, x, y, n);
    // n² times the window's variance; a flat window gives zero and scores 0.
    const double spread = p.window(p.squares, x, y, n) - s * s / count;
    if (spread <= 1e-6 || norm <= 1e-6)
      return 0;
    // The shape is zero-mean, so this is Pearson correlation; the absolute value lets
    // light-on-dark and dark-on-light icons score alike.
    return std::abs(product / (std::sqrt(spread) * norm));
  }
};

} // namespace

// On any failure m_coverage stays empty and loaded() answers false.
s_screen_icons::s_screen_icons(const std::string& alpha_sheet_bmp) {
  std::ifstream in(alpha_sheet_bmp, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Rejects anything that is not a BM file of 24 bits per pixel.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || little(bytes, 28, 2) != 24)
    return;
  const size_t data = little(bytes, 10, 4);
  const int width = int(little(bytes, 18, 4));
  const int height = int(int32_t(little(bytes, 22, 4)));
  // BMP rows pad to 4 bytes: width 10 gives 30 bytes, padded to 32.
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  // A negative height, as a top-down BMP stores it, fails here.
  if (width < sheet_cells || height < sheet_cells || data + stride * size_t(height) > bytes.size())
    return;
  m_width = width;
  m_height = height;
  m_coverage.resize(size_t(width) * size_t(height));
  // Rows bottom-up; the grey level is in every channel.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      m_coverage[size_t(y) * size_t(width) + size_t(x)] =
          bytes[data + stride * size_t(height - 1 - y) + size_t(x) * 3];
}

std::vector<float> s_screen_icons::shape_of(int column, int row, int size) const {
  const int cell_width = m_width / sheet_cells, cell_height = m_height / sheet_cells;
  std::vector<float> shape(size_t(size) * size_t(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Picks the texel at the centre of the x-th of `size` strips across the cell: cell width 64,
      // size 32 and x = 0 give texel 1.
      const int sx = (column - 1) * cell_width + (x * cell_width + cell_width / 2) / size;
      const int sy = (row - 1) * cell_height + (y * cell_height + cell_height / 2) / size;
      shape[size_t(y) * size_t(size) + size_t(x)] = m_coverage[size_t(sy) * size_t(m_width) + size_t(sx)];
    }
  return shape;
}

std::optional<s_icon_spot> s_screen_icons::find(const std::vector<uint8_t>& rgba, int width, int height,
                                                int column, int row, int size) const {
  // Buttons under 12 pixels, screens smaller than the button and short buffers find nothing.
  if (!loaded() || column < 1 || row < 1 || column > sheet_cells || row > sheet_cells || size < 12 ||
      width < size || height < size || rgba.size() < size_t(width) * size_t(height) * 4)
    return std::nullopt;
  const std::vector<float> shape = shape_of(column, row, size);
  // The button's rim is its skin, not the icon's face.
  const int rim = size / 8;
  // Everywhere on a quarter-size screen, keeping the best spots apart from
  // each other; then each at full size, around where it was found.
  constexpr int scale = 4;
  const s_shape coarse_shape(shape, size, scale, rim);
  const s_plane coarse = brightness(rgba, width, height, scale);
  struct s_candidate {
    double score;
    int x, y;
  };
  std::vector<s_candidate> candidates;
  constexpr size_t kept = 12;
  // Candidates hold full-size coordinates, hence the multiplications by scale below.
  for (int y = 0; y + coarse_shape.n <= coarse.height; ++y)
    for (int x = 0; x + coarse_shape.n <= coarse.width; ++x) {
      const double c = coarse_shape.correlation(coarse, x, y);
      // Once 12 are kept, a spot no better than the worst is skipped before any neighbour check.
      if (candidates.size() == kept && c <= candidates.back().score)
        continue;
      // A spot beside a better one is the same button.
      const auto same = std::find_if(candidates.begin(), candidates.end(), [&](const s_candidate& k) {
        // Within half a button on both axes counts as the same button.
        return std::abs(k.x - x * scale) < size / 2 && std::abs(k.y - y * scale) < size / 2;
      });
      if (same != candidates.end()) {
        if (same->score >= c)
          continue;
        candidates.erase(same);
      }
      candidates.push_back({c, x * scale, y * scale});
      // Sorted best first, so back() is the worst and the pop keeps 12.
      std::sort(candidates.begin(), candidates.end(),
                [](const s_candidate& a, const s_candidate& b) { return a.score > b.score; });
      if (candidates.size() > kept)
        candidates.pop_back();
    }
  const s_shape full_shape(shape, size, 1, rim);
  const s_plane full = brightness(rgba, width, height, 1);
  double best = -1;
  int best_x = 0, best_y = 0;
  // Each candidate is re-searched within scale pixels at full size, clamped to the screen.
  for (const s_candidate& k : candidates)
    for (int y = std::max(k.y - scale, 0); y <= std::min(k.y + scale, height - full_shape.n); ++y)
      for (int x = std::max(k.x - scale, 0); x <= std::min(k.x + scale, width - full_shape.n); ++x)
        if (const double c = full_shape.correlation(full, x, y); c > best) {
          best = c;
          best_x = x;
          best_y = y;
        }
  // Truncated to hundredths; with no candidates best stays -1 and gives -100, so nothing is found.
  const int score = int(best * 100);
  if (score < least_score)
    return std::nullopt;
  // Back from the inner square to the button's centre.
  return s_icon_spot{best_x - rim + size / 2, best_y - rim + size / 2, score};
}

} // namespace s_core::s_test
