#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "panelset/controls/i_gui_static_ctrl.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/controls/text_fit.h"
#include "shared/i_text.h"

namespace s_core::s_gui {

// A text label. The text is laid out inside the margins (2 pixels each by
// default) at the first draw after any change of text, font, alignment,
// margins or size, and not before the label has a size; alignment modes are
// those of i_text (-1 left or top, 0 centre, 1 right or bottom). Drawn in
// colour index 0 while enabled and 1 while disabled; outlined drawing puts
// the outline colour of the same index underneath. Without a font it shows
// nothing. Panels hold labels by value or add them as children.
template <class I> class s_gui_static_ctrl : public s_gui_ctrl<I> {
public:
  // Throws std::bad_alloc when its text object cannot be made.
  s_gui_static_ctrl() : m_text(s_graph::create_text()) {
    if (!m_text)
      throw std::bad_alloc();
  }

  // A null font keeps the one the text has.
  void set_font(s_graph::i_font* font) override {
    if (font)
      m_text->set_font(font);
    m_layout_stale = true;
  }
  void set_text(const wchar_t* text) override {
    m_string = text ? text : L"";
    m_layout_stale = true;
  }
  void set_text_color(const tpl_s_color<uint8_t>* color, int index) override {
    if (color && (index == 0 || index == 1))
      m_text_colors[index] = *color;
  }
  void set_outline_color(const tpl_s_color<uint8_t>* color, int index) override {
    if (color && (index == 0 || index == 1))
      m_outline_colors[index] = *color;
  }
  void set_flag(int) override { m_outlined = true; }
  // The bounds as the last layout left them; this does not lay out.
  void get_text_rect(s_rect* out) override {
    if (!out)
      return;
    m_text->update_bounds();
    const s_graph::s_rectf b = m_text->bounds();
    *out = {int(b.x), int(b.y), int(b.width), int(b.height)};
  }

  void on_size(int, int) override { m_layout_stale = true; }
  virtual void set_align_h(int mode) {
    m_align_h = mode;
    m_layout_stale = true;
  }
  virtual void set_align_v(int mode) {
    m_align_v = mode;
    m_layout_stale = true;
  }
  virtual void set_margins(int left, int top, int right, int bottom) {
    m_margin_left = left;
    m_margin_top = top;
    m_margin_right = right;
    m_margin_bottom = bottom;
    m_layout_stale = true;
  }
  // A fitted label keeps its text inside its space: the text is not
  // wrapped (only its own line breaks count) and, when wider than the space
  // between the margins, is drawn smaller until it fits, but not below
  // min_fit_scale: beyond that its lines are cut (text_fit). The space begins at
  // `left` when that lies right of the left margin (a neighbour's text ends
  // there), ends at `right` when that lies left of the right margin (the
  // parent's edge) and never runs past the label's right edge, whatever a
  // negative right margin allows.
  virtual void set_fit(bool on, int left = 0, int right = std::numeric_limits<int>::max()) {
    if (on == m_fit && left == m_fit_left && right == m_fit_right)
      return;
    m_fit = on;
    m_fit_left = left;
    m_fit_right = right;
    m_layout_stale = true;
  }
  // The least scale a fitted text is drawn at before it is cut: a label in
  // a large font may go further down than min_fit_scale and still read.
  virtual void set_fit_min_scale(float scale) {
    m_fit_min_scale = scale;
    m_layout_stale = true;
  }
  // Lays the text out in (left, top) .. (width - right, height - bottom) at
  // scale 1 (or, fitted, at the scale that fits) and aligns it there.
  // Without a size nothing happens and the layout stays out of date.
  virtual void layout_text() {
    if (!this->has_size())
      return;
    const int w = this->get_width(), h = this->get_height();
    const int left = m_fit ? std::max(m_margin_left, m_fit_left) : m_margin_left;
    if (m_fit) {
      const float space = float(std::min(w - std::max(m_margin_right, 0), m_fit_right) - left);
      fit_text(*m_text, m_string, float(left), float(m_margin_top), space, m_fit_min_scale);
    } else {
      // The rectangle's width is where the text wraps, measured from x = 0.
      const s_graph::s_rectf box{float(left), float(m_margin_top), float(w - m_margin_right),
                                 float(h - m_margin_bottom)};
      m_text->layout(m_string.c_str(), &box, 1);
    }
    m_text->align_h(m_align_h, float(left), float(w - m_margin_right - left));
    m_text->align_v(m_align_v, float(m_margin_top), float(h - m_margin_bottom - m_margin_top));
    m_layout_stale = false;
  }

  void draw(i_double_buffer* surface) override {
    if (m_layout_stale)
      layout_text();
    const int index = this->is_enabled() ? 0 : 1;
    if (m_outlined)
      m_text->draw_outlined(surface, 0, &m_text_colors[index], &m_outline_colors[index]);
    else
      m_text->draw(surface, 0, &m_text_colors[index]);
  }

  bool is_layout_stale() const { return m_layout_stale; }
  // Index 0 (enabled) or 1 (disabled).
  const tpl_s_color<uint8_t>& text_color(int index) const { return m_text_colors[index != 0]; }
  const tpl_s_color<uint8_t>& outline_color(int index) const { return m_outline_colors[index != 0]; }
  const std::wstring& text() const { return m_string; }

protected:
  tpl_s_color<uint8_t> m_text_colors[2] = {{0, 0, 0, 255}, {0, 0, 0, 100}}; // enabled, disabled
  tpl_s_color<uint8_t> m_outline_colors[2] = {{255, 255, 255, 255}, {255, 255, 255, 100}}; // likewise
  std::wstring m_string;
  std::unique_ptr<s_graph::i_text> m_text;
  int m_align_h = 0;
  int m_align_v = 0;
  int m_margin_left = 2;
  int m_margin_top = 2;
  int m_margin_right = 2;
  int m_margin_bottom = 2;
  bool m_layout_stale = true;
  bool m_outlined = false;
  bool m_fit = false;
  int m_fit_left = 0;
  int m_fit_right = std::numeric_limits<int>::max();
  float m_fit_min_scale = min_fit_scale;
};

} // namespace s_core::s_gui
