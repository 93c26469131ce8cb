#pragma once
#include <string>

#include "panelset/panels/i_gui_coord_panel.h"
#include "panelset/panels/s_gui_one_param_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The position panel. Two-line: the caption covers the panel and the value,
// left-aligned, starts 40 pixels from the left. One-line: the caption label
// leaves the panel and the value covers it. The empty position reads
// 0°00.000N 0°00.000W.
class KVR_EXPORT s_gui_coord_panel final : public s_gui_one_param_panel<i_gui_coord_panel> {
public:
  static constexpr int value_left = 40;

  explicit s_gui_coord_panel(bool one_line);

  void set_value_font(s_graph::i_font* font) override { m_value_label.set_font(font); }
  void set_caption_font(s_graph::i_font* font) override { m_caption_label.set_font(font); }
  void on_size(int width, int height) override;

  bool is_one_line() const { return m_one_line; }

private:
  bool take_locked(s_proto::i_packet& packet) override;
  void clear_locked() override;
  s_shown shown_locked() override;

  const bool m_one_line;
  // m_lock.
  double m_latitude = 0;
  double m_longitude = 0;
  bool m_empty = true;
};

} // namespace s_core::s_gui
