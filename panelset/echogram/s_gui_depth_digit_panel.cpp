#include "panelset/echogram/s_gui_depth_digit_panel.h"

#include "platform/wformat.h"

namespace s_core::s_gui {
using namespace s_graph;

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
  layout_unit();
  set_relayout();
}

void s_gui_depth_digit_panel::set_unit(const wchar_t* unit) {
  m_unit = unit ? unit : L"";
  layout_unit();
  set_relayout();
}

void s_gui_depth_digit_panel::set_scale(float scale) {
  m_scale = scale;
  layout_unit();
  set_relayout();
}

void s_gui_depth_digit_panel::set_colors(const tpl_s_color<uint8_t>& text,
                                         const tpl_s_color<uint8_t>& outline) {
  m_text_color = text;
  m_outline_color = outline;
}

void s_gui_depth_digit_panel::on_size(int, int) {
  layout_unit();
  set_relayout();
}

void s_gui_depth_digit_panel::layout_unit() {
  if (!m_unit_text || !m_unit_text->font())
    return;
  const float width = float(get_width()) - 110 * m_scale;
  const s_rectf rect{0, 0, width, float(get_height())};
  m_unit_text->layout(m_unit.c_str(), &rect, m_scale);
  m_unit_text->align_h(1, 0, width);
  m_unit_text->align_v(1, 0, float(get_height()));
}

void s_gui_depth_digit_panel::draw(i_double_buffer* surface) {
  // The request first: a depth written after it brings a request of its own.
  const bool relayout = m_relayout.exchange(false, std::memory_order_acquire);
  const double depth = m_depth.load(std::memory_order_relaxed);
  if (depth == 0 || !m_value || !m_unit_text)
    return;
  if (relayout && m_value->font()) {
    const std::wstring text = s_platform::format_wide(64, m_format.c_str(), depth);
    const float width = float(get_width()) - 120 * m_scale;
    const s_rectf rect{0, 0, width, float(get_height())};
    m_value->layout(text.c_str(), &rect, m_scale);
    m_value->align_h(1, 0, width);
    m_value->align_v(0, 0, float(get_height()));
  }
  m_value->draw_outlined(surface, 0, &m_text_color, &m_outline_color);
  m_unit_text->draw_outlined(surface, 0, &m_text_color, &m_outline_color);
}

} // namespace s_core::s_gui
