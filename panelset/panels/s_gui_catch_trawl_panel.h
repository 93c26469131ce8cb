#pragma once
#include <cstdint>
#include <memory>

#include "panelset/panels/i_gui_one_param_panel.h"
#include "panelset/panels/s_gui_one_param_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The trawl's four catch sensors: "TFI1" of the trawl transceiver the panel
// follows (e_binding::trawl) gives each sensor's state; the operator chooses which sensors are shown
// (s_show_catch_sensor_dlgt). The value text holds the shown sensors'
// numbers; each number is drawn centred in its own indicator (the value
// label only keeps the text): 30 x 30 squares from the right edge
// leftwards, sensor 4 first, filled by state (1 empty net, 2 filling, 3
// full) and outlined in the border colour, drawn over the window's frame.
class KVR_EXPORT s_gui_catch_trawl_panel final : public s_gui_one_param_panel<i_gui_catch_trawl_panel> {
public:
  static constexpr int indicator_size = 30;
  static constexpr int indicator_step = 33;

  s_gui_catch_trawl_panel();

  void set_catch_colors(const tpl_s_color<uint8_t>* empty, const tpl_s_color<uint8_t>* filled) override;
  void update_texts(s_resources::i_language* language) override;
  void set_text_color(const tpl_s_color<uint8_t>* color, int index) override;
  void set_fonts(s_graph::i_font* caption, s_graph::i_font* value) override;
  void draw(i_double_buffer* surface) override;

private:
  struct s_sensors {
    uint32_t states[4] = {};
    bool shown[4] = {};
  };

  bool take_locked(s_proto::i_packet& packet) override;
  void clear_locked() override;
  s_shown shown_locked() override;
  std::vector<uint32_t> marks_locked() override;
  void bind_sounder(s_gui_sounder_delegates& sounder, bool add) override;
  void on_show_catch(const i_id_trn_channel*, s_catch_sensor_struct& sensors);
  void draw_indicator(i_double_buffer* surface, const s_rect& square, uint32_t state);
  void draw_number(i_double_buffer* surface, const s_rect& square, int sensor);

  s_sensors m_sensors; // m_lock
  // UI thread.
  tpl_s_color<uint8_t> m_border{255, 255, 255, 255};
  tpl_s_color<uint8_t> m_empty{150, 29, 29, 255};
  tpl_s_color<uint8_t> m_filled{0, 100, 0, 255};
  tpl_s_color<uint8_t> m_number_colors[2] = {{0, 0, 0, 255}, {0, 0, 0, 255}}; // showing, empty
  // Each sensor's number, laid out in the square it was last drawn in.
  std::unique_ptr<s_graph::i_text> m_numbers[4];
  s_rect m_number_at[4] = {};
};

} // namespace s_core::s_gui
