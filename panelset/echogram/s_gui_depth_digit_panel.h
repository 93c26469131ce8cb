#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "panelset/controls/s_gui_ctrl.h"
#include "shared/export.h"
#include "shared/i_font.h"
#include "shared/i_text.h"

namespace s_core::s_gui {

// The large bottom depth over a channel view, in a band 80 pixels high at
// the panel's bottom (times the scale): the value ("%.2f ") centred in the
// band, the unit at its bottom, both outlined. The unit ends at x 280, or at
// the panel's right edge where that comes first, and the value 10 pixels
// (times the scale) before it. The scale is the largest, up to 1, at which
// the value fits between the panel's left edge and its end, and the band in
// the panel's height; below min_readout_scale the value is cut ("..."), so
// a depth is never left out. Nothing is drawn while the depth is 0 (no
// bottom).
//
// Where the view's scale labels are known (set_least_line), the value is
// never drawn smaller than they are: where it would be beside its unit, the
// unit goes above it instead, at the labels' height, the value ("%.2f")
// taking the band's whole width, as large as it fits down to the labels'
// height. A value too wide there drops its decimals, one by one, then is cut.
//
// A depth that is not current (the lines stopped) is drawn greyed; while
// its transceiver is lost the place holds greyed dashes ("--.--") instead,
// whatever the depth.
//
// set_depth comes from the bottom search's thread: the depth and the request
// to lay it out are atomic, and the UI thread lays the text out when it next
// draws. Everything else is called on the UI thread.
class KVR_EXPORT s_gui_depth_digit_panel final : public s_gui_ctrl<i_gui_ctrl> {
public:
  static constexpr float band_height = 80;
  static constexpr float unit_end = 280;
  static constexpr float unit_overhang = 10; // the unit's end past the value's
  static constexpr float min_readout_scale = 0.25f;

  s_gui_depth_digit_panel();
  ~s_gui_depth_digit_panel() override;

  void set_depth(double depth);
  double depth() const { return m_depth.load(std::memory_order_relaxed); }
  // The value's font and the unit's; null keeps the current one.
  void set_depth_font(s_graph::i_font* font);
  void set_big_font(s_graph::i_font* font);
  void set_unit(const wchar_t* unit);
  // The line height of the scale's labels beside the depth; 0: none known.
  void set_least_line(float line);
  // The live colours; the greyed ones follow from them.
  void set_colors(const tpl_s_color<uint8_t>& text, const tpl_s_color<uint8_t>& outline);
  // The depth drawn greyed: no line has come for a while.
  void set_stale(bool stale);
  bool stale() const { return m_stale; }
  // Greyed dashes instead of any depth: the transceiver is lost.
  void set_lost(bool lost);
  bool lost() const { return m_lost; }
  const tpl_s_color<uint8_t>& text_color() const { return m_text_color; }
  const tpl_s_color<uint8_t>& outline_color() const { return m_outline_color; }
  // Lay the value out again at the next draw.
  void set_relayout() { m_relayout.store(true, std::memory_order_release); }
  // The scale of the last layout.
  float scale() const { return m_scale; }

  void draw(s_graph::i_double_buffer* surface) override;
  void on_size(int width, int height) override;

private:
  void layout(double depth);
  void lay_out_beside(const std::wstring& text, float natural, float scale, float end);
  void lay_out_stacked(double depth, float end);
  // The value's text: the depth in `format`, or the dashes as wide.
  std::wstring value_text(const wchar_t* format, double depth) const;
  // The value's least scale: min_readout_scale, or where it is larger, the
  // one at which its line is as high as the labels'.
  float least_scale() const;

  tpl_s_color<uint8_t> m_text_color{255, 255, 255, 255};
  tpl_s_color<uint8_t> m_outline_color{255, 0, 0, 255};
  tpl_s_color<uint8_t> m_greyed_text, m_greyed_outline;
  bool m_stale = false;
  bool m_lost = false;
  std::unique_ptr<s_graph::i_text> m_value;
  std::unique_ptr<s_graph::i_text> m_unit_text;
  std::wstring m_unit;
  std::atomic<double> m_depth{0};
  float m_scale = 1.0f;
  float m_least_line = 0;
  std::atomic<bool> m_relayout{true};
};

} // namespace s_core::s_gui
