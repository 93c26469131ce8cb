#include "panelset/echogram/s_gui_depth_digit_panel.h"

#include <algorithm>

#include "panelset/controls/text_fit.h"
#include "platform/wformat.h"

namespace s_core::s_gui {
using namespace s_graph;

namespace {

// A width no readout reaches: the layout never wraps.
constexpr float no_wrap = 1e6f;

} // namespace

s_gui_depth_digit_panel::s_gui_depth_digit_panel() : m_value(create_text()), m_unit_text(create_text()) {}

s_gui_depth_digit_panel::~s_gui_depth_digit_panel() = default;

void s_gui_depth_digit_panel::set_depth(double depth) {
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

void s_gui_depth_digit_panel::set_colors(const tpl_s_color<uint8_t>& text,
                                         const tpl_s_color<uint8_t>& outline) {
  m_text_color = text;
  m_outline_color = outline;
}

void s_gui_depth_digit_panel::on_size(int, int) {
  set_relayout();
}

void s_gui_depth_digit_panel::layout(double depth) {
  const std::wstring text = s_platform::format_wide(64, m_format.c_str(), depth);
  const float width = float(get_width()), height = float(get_height());
  const s_rectf free{0, 0, no_wrap, no_wrap};
  m_value->layout(text.c_str(), &free, 1);
  const float natural = laid_width(*m_value);
  const float end = std::min(unit_end, width);
  float scale = std::min(
      {1.0f, natural + unit_overhang > 0 ? end / (natural + unit_overhang) : 1.0f, height / band_height});
  scale = std::max(scale, min_readout_scale);
  const float band = band_height * scale, top = height - band;
  const float value_end = end - unit_overhang * scale;
  // Where even the least scale is too wide, the value is cut.
  if (natural * scale > value_end)
    fit_text(*m_value, text, 0, top, std::max(value_end, 0.0f), scale);
  else
    m_value->layout(text.c_str(), &free, scale);
  m_value->align_h(1, 0, value_end);
  m_value->align_v(0, top, band);
  if (m_unit_text->font()) {
    m_unit_text->layout(m_unit.c_str(), &free, scale);
    m_unit_text->align_h(1, 0, end);
    m_unit_text->align_v(1, top, band);
  }
  m_scale = scale;
}

void s_gui_depth_digit_panel::draw(i_double_buffer* surface) {
  // The request first: a depth written after it brings a request of its own.
  const bool relayout = m_relayout.exchange(false, std::memory_order_acquire);
  const double depth = m_depth.load(std::memory_order_relaxed);
  if (depth == 0 || !m_value || !m_unit_text || !m_value->font())
    return;
  if (relayout)
    layout(depth);
  m_value->draw_outlined(surface, 0, &m_text_color, &m_outline_color);
  if (m_unit_text->font())
    m_unit_text->draw_outlined(surface, 0, &m_text_color, &m_outline_color);
}

} // namespace s_core::s_gui
