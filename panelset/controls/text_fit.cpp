#include "panelset/controls/text_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace s_core::s_gui {
namespace {

// A width no line of a display text reaches: the layout never wraps.
constexpr float no_wrap = 1e6f;
const std::wstring ellipsis = L"...";

// A hundredth of a pixel over is rounding, not overrun.
bool fits(float width, float space) {
  return width <= space + 0.01f;
}

float width_at(s_graph::i_text& layout, const std::wstring& text, const s_graph::s_rectf& box, float scale) {
  layout.layout(text.c_str(), &box, scale);
  return laid_width(layout);
}

// The longest start of `line` that fits with the dots after it (trailing
// blanks dropped), or the dots alone.
std::wstring cut_line(s_graph::i_text& layout, const std::wstring& line, const s_graph::s_rectf& box,
                      float scale, float space) {
  size_t lo = 0, hi = line.size(); // lo fits (or is the floor), hi does not
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    std::wstring head = line.substr(0, mid);
    while (!head.empty() && head.back() == L' ')
      head.pop_back();
    if (fits(width_at(layout, head + ellipsis, box, scale), space))
      lo = mid;
    else
      hi = mid;
  }
  std::wstring head = line.substr(0, lo);
  while (!head.empty() && head.back() == L' ')
    head.pop_back();
  return head + ellipsis;
}

} // namespace

float laid_width(s_graph::i_text& layout) {
  layout.update_bounds();
  // The pen's travel along each line: a text of several lines is as wide
  // as its widest.
  float widest = 0, line = 0;
  const wchar_t* text = layout.text();
  for (int i = 0; text && text[i]; ++i) {
    if (text[i] == L'\n') {
      widest = std::max(widest, line);
      line = 0;
    } else {
      line += layout.char_width(i);
    }
  }
  return std::max({layout.bounds().width, widest, line});
}

float fit_text(s_graph::i_text& layout, const std::wstring& text, float x, float y, float space,
               float min_scale) {
  const s_graph::s_rectf box{x, y, no_wrap, no_wrap};
  const float natural = width_at(layout, text, box, 1);
  if (fits(natural, space) || natural <= 0)
    return 1;
  // Rounded down so that rounding never pushes the text past the space.
  const float scale = std::max(min_scale, std::floor(std::max(space, 0.0f) / natural * 1000) / 1000);
  if (fits(width_at(layout, text, box, scale), space))
    return scale;
  std::wstring shown;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(L'\n', start);
    const std::wstring line =
        text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    shown +=
        fits(width_at(layout, line, box, scale), space) ? line : cut_line(layout, line, box, scale, space);
    if (end == std::wstring::npos)
      break;
    shown += L'\n';
    start = end + 1;
  }
  layout.layout(shown.c_str(), &box, scale);
  return scale;
}

} // namespace s_core::s_gui
