/*
 * Shows one depth as large outlined text with a unit, laid out on the UI thread from a depth that
 * another thread may write. set_depth and set_relayout only raise a flag. draw consumes that flag,
 * reads the depth and, if the flag was up, runs layout before painting in the live or greyed
 * colours. layout places the value beside its unit in a bottom band. If that scale would fall
 * below least_scale while labels are known, it uses lay_out_stacked instead. The setters for
 * fonts, unit, label height, lost state and size request a relayout; set_stale and set_colors only
 * change the colours the next draw picks.
 */
#include "panelset/echogram/s_gui_depth_digit_panel.h"

#include <algorithm>

#include "panelset/controls/text_fit.h"
#include "panelset/echogram/scheme_color.h"
#include "platform/wformat.h"

namespace s_core::s_gui {
using namespace s_graph;

namespace {

// A width no readout reaches: the layout never wraps.
constexpr float no_wrap = 1e6f;

// Lays `string` out on one line at `scale`; the width it takes.
float width_at(i_text& text, const std::wstring& string, float scale) {
  // The box is far wider than any readout, so the text stays on one line and laid_width gives its
  // true width.
  const s_rectf free{0, 0, no_wrap, no_wrap};
  text.layout(string.c_str(), &free, scale);
  return laid_width(text);
}

} // namespace

s_gui_depth_digit_panel::s_gui_depth_digit_panel() : m_value(create_text()), m_unit_text(create_text()) {
  // Derives the greyed pair from the default colours, so draw has them before any call to
  // set_colors.
  set_colors(m_text_color, m_outline_color);
}

s_gui_depth_digit_panel::~s_gui_depth_digit_panel() = default;

void s_gui_depth_digit_panel::set_depth(double depth) {
  // A relaxed store is enough: the release store in set_relayout follows, and draw reads the depth
  // after its acquire exchange of that flag.
  m_depth.store(depth, std::memory_order_relaxed);
  set_relayout();
}

void s_gui_depth_digit_panel::set_depth_font(i_font* font) {
  if (!font || !m_value)
    return;
  m_value->set_font(font);
  set_relayout();
}

void s_gui_depth_digit_panel::set_big_font(i_font* font) {
  if (!font || !m_unit_text)
    return;
  m_unit_text->set_font(font);
  set_relayout();
}

void s_gui_depth_digit_panel::set_unit(const wchar_t* unit) {
  m_unit = unit ? unit : L"";
  set_relayout();
}

void s_gui_depth_digit_panel::set_least_line(float line) {
  // An unchanged height asks for no relayout.
  if (line == m_least_line)
    return;
  m_least_line = line;
  set_relayout();
}

void s_gui_depth_digit_panel::set_colors(const tpl_s_color<uint8_t>& text,
                                         const tpl_s_color<uint8_t>& outline) {
  m_text_color = text;
  m_outline_color = outline;
  // No relayout is needed, since draw picks the live or greyed pair each time.
  m_greyed_text = greyed(text);
  m_greyed_outline = greyed(outline);
}

void s_gui_depth_digit_panel::set_stale(bool stale) {
  // Only the colour depends on this, so the text keeps its layout.
  m_stale = stale;
}

void s_gui_depth_digit_panel::set_lost(bool lost) {
  // Lost swaps the digits for dashes, so the text has to be laid out again.
  if (lost == m_lost)
    return;
  m_lost = lost;
  set_relayout();
}

void s_gui_depth_digit_panel::on_size(int, int) {
  set_relayout();
}

float s_gui_depth_digit_panel::least_scale() const {
  // This is the value font's line at scale 1; with no font it is 0, which gives min_readout_scale.
  const float line = m_value->font() ? m_value->font()->line_height() : 0;
  if (m_least_line <= 0 || line <= 0)
    return min_readout_scale;
  // For example, a font line of 60 with labels of 12 gives 0.2, which is raised to 0.25; labels of
  // 30 give 0.5.
  return std::max(min_readout_scale, m_least_line / line);
}

std::wstring s_gui_depth_digit_panel::value_text(const wchar_t* format, double depth) const {
  if (!m_lost)
    return s_platform::format_wide(64, format, depth);
  // A dash for each digit of a depth of tens of metres in that format:
  // "--.--".
  std::wstring dashes = s_platform::format_wide(64, format, 10.0);
  for (wchar_t& c : dashes)
    if (c >= L'0' && c <= L'9')
      c = L'-';
  return dashes;
}

void s_gui_depth_digit_panel::layout(double depth) {
  const std::wstring text = value_text(L"%.2f ", depth);
  const float height = float(get_height());
  const float end = std::min(unit_end, float(get_width()));
  // The width at scale 1 is what the fitting scale divides into.
  const float natural = width_at(*m_value, text, 1);
  // For example, with a panel 400 wide, end is 280 and a natural width of 250 gives 280/260, held
  // at 1; a height of 60 gives 60/80, so the scale is 0.75.
  const float scale = std::min(
      {1.0f, natural + unit_overhang > 0 ? end / (natural + unit_overhang) : 1.0f, height / band_height});
  // The stacked layout is used only when a label height is known and the beside scale falls below
  // it; otherwise the scale is floored at min_readout_scale.
  if (scale >= least_scale() || m_least_line <= 0)
    lay_out_beside(text, natural, std::max(scale, min_readout_scale), end);
  else
    lay_out_stacked(depth, end);
}

void s_gui_depth_digit_panel::lay_out_beside(const std::wstring& text, float natural, float scale,
                                             float end) {
  // At scale 0.75 on a 60-high panel the band is 60 high and its top is 0.
  const float band = band_height * scale, top = float(get_height()) - band;
  // At scale 0.75 the value ends at 280 - 7.5 = 272.5.
  const float value_end = end - unit_overhang * scale;
  // Where even the least scale is too wide, the value is cut.
  if (natural * scale > value_end)
    fit_text(*m_value, text, 0, top, std::max(value_end, 0.0f), scale);
  else
    width_at(*m_value, text, scale);
  m_value->align_h(1, 0, value_end);
  m_value->align_v(0, top, band);
  // Without a unit font the unit is neither laid out here nor drawn.
  if (m_unit_text->font()) {
    width_at(*m_unit_text, m_unit, scale);
    m_unit_text->align_h(1, 0, end);
    m_unit_text->align_v(1, top, band);
  }
  m_scale = scale;
}

void s_gui_depth_digit_panel::lay_out_stacked(double depth, float end) {
  const float height = float(get_height()), least = least_scale();
  i_font* unit_font = m_unit_text->font();
  const float unit_line = unit_font ? unit_font->line_height() : 0;
  // The unit's line is capped at the labels' height: labels of 12 with a unit line of 40 give 0.3.
  const float unit_scale = unit_line > 0 ? std::min(1.0f, m_least_line / unit_line) : 1.0f;
  // An empty unit takes no row above the band.
  const float unit_height = m_unit.empty() ? 0 : unit_line * unit_scale;
  // Two decimals where they fit at the least scale, else fewer.
  std::wstring text;
  float natural = 0, scale = least;
  // The loop stops at the first format whose scale reaches least; if none does, "%.0f" stays and
  // is cut below.
  for (const wchar_t* format : {L"%.2f", L"%.1f", L"%.0f"}) {
    text = value_text(format, depth);
    natural = width_at(*m_value, text, 1);
    // The band gets the height left under the unit's row, and there is no overhang because the
    // unit is not beside the value.
    scale = std::min({1.0f, natural > 0 ? end / natural : 1.0f, (height - unit_height) / band_height});
    if (scale >= least)
      break;
  }
  scale = std::max(scale, least);
  const float band = band_height * scale, top = height - band;
  // Where even no decimals are too wide, the value is cut.
  if (natural * scale > end)
    fit_text(*m_value, text, 0, top, std::max(end, 0.0f), scale);
  else
    width_at(*m_value, text, scale);
  m_value->align_h(1, 0, end);
  m_value->align_v(0, top, band);
  if (unit_font) {
    // Smaller where it is wider than the band.
    const float unit_width = width_at(*m_unit_text, m_unit, unit_scale);
    if (unit_width > end)
      width_at(*m_unit_text, m_unit, unit_scale * std::max(end, 0.0f) / unit_width);
    m_unit_text->align_h(1, 0, end);
    // The unit's row sits directly above the band.
    m_unit_text->align_v(1, top - unit_height, unit_height);
  }
  m_scale = scale;
}

void s_gui_depth_digit_panel::draw(i_double_buffer* surface) {
  // The request first: a depth written after it brings a request of its own.
  const bool relayout = m_relayout.exchange(false, std::memory_order_acquire);
  // A relaxed load suffices after the acquire exchange, which pairs with the release store in
  // set_relayout.
  const double depth = m_depth.load(std::memory_order_relaxed);
  if (!m_value || !m_unit_text || !m_value->font())
    return;
  // A depth of 0 means no bottom; while lost, the dashes are drawn anyway.
  if (depth == 0 && !m_lost)
    return;
  if (relayout)
    layout(depth);
  // A stale or lost depth takes the greyed pair.
  const bool current = !m_stale && !m_lost;
  const tpl_s_color<uint8_t>& text = current ? m_text_color : m_greyed_text;
  const tpl_s_color<uint8_t>& outline = current ? m_outline_color : m_greyed_outline;
  m_value->draw_outlined(surface, 0, &text, &outline);
  if (m_unit_text->font())
    m_unit_text->draw_outlined(surface, 0, &text, &outline);
}

} // namespace s_core::s_gui
