#pragma once
#include <cstdint>
#include <string>

#include "panelset/echogram/depth_alarms.h"
#include "panelset/echogram/s_gui_exeption.h"
#include "panelset/echogram/s_gui_freq_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

class s_gui_trawl_freq_panel_exeption : public s_gui_exeption {
public:
  using s_gui_exeption::s_gui_exeption;
};

// The display of the trawl sonar of a transceiver, which looks down from the
// trawl to the bottom and up to the surface: a downward and an upward echo
// view, an extended view and a graph of the water temperature at the trawl
// and the trawl's depth, laid out by the trawl mode (up, down, up and down)
// in one of seven layouts, and the alarm banner. Echo lines are the
// channel's TC1n packets, whose transducer field says which view a line is
// for; only downward lines reach the bottom search, which finds the distance
// from the trawl down to the bottom: shown, published as "DPH1" when the
// channel is the depth output and checked against the upper and lower
// limits. Trawl depth ("TDS1") and catch sensor ("TFI1") packets feed the
// graph and the catch alarms. What it shares with the sounder panel, its
// threads and its lock are s_gui_freq_panel's.
class KVR_EXPORT s_gui_trawl_freq_panel final : public s_gui_freq_panel {
public:
  // Layouts: the views shown, the first on top.
  enum e_layout : int {
    layout_down = 0,
    layout_up = 1,
    layout_up_down = 2,
    layout_down_ext = 3,
    layout_down_graph = 4,
    layout_up_ext = 5,
    layout_up_graph = 6,
  };

  // UI thread, GL context current. Throws its exception ("null class id
  // 'p_id'", "not allocated 'p_down_channel'", ..., "not initialed
  // 'p_ground'") or the views'; what was built goes again.
  s_gui_trawl_freq_panel(const i_id_trn_channel* id, i_storage_draw_texture_data* pool,
                         const s_texture_factory& textures = graphics_textures(),
                         const s_ground_factory& search = bottom_search());
  ~s_gui_trawl_freq_panel() override;

  // The direction the sounder panel gives a new panel: up (trawl mode 0,
  // the upward view alone) or down (mode 1, the downward view alone).
  void set_trawl_direction(bool up);
  // Shows the views of the layout (0..6; other values change no view).
  void apply_layout(int layout);
  int layout() const { return m_layout; }
  int trawl_mode() const { return m_trawl_mode; }

  void update_texts(s_resources::i_language* language) override;
  void activate_view() override;
  void on_deactivate() override;

  // The downward view's mode, or the upward view's while it is active.
  void set_view_mode_main(int mode) override;
  int get_view_mode_main() const override;
  void on_scale_changed(uint8_t key) override;

  s_gui_snd_ch* down_view() { return m_primary; }
  s_gui_snd_ch* up_view() { return m_second; }

private:
  using self = s_gui_trawl_freq_panel;

  void fail(const char* text) override;
  s_type_list subscribed_types() const override;
  s_type_list unsubscribed_types() const override;
  void bind_handlers(bool add) override;
  void on_other_packet(s_proto::i_packet* packet) override;
  s_gui_snd_ch* mark_view() override { return m_primary; }
  bool marks_from(s_gui_snd_ch* view) override { return view == m_primary || view == m_second; }
  uint32_t mark_word() const override { return 1; }
  s_alarm_steps take_depth_locked(double depth) override;
  void reset_line_counters_locked() override { m_down_counter = m_up_counter = 0; }

  void take_line(s_proto::i_packet* packet);
  void take_catch(const s_data::s_catch_trawl_struct& sensors);
  // The deepest view ends of the trawl mode to the transceiver, the
  // downward one at least the bottom reach.
  void announce_range() override;
  // The views the operator's colour settings go to: the direction shown,
  // both in trawl mode 2.
  template <class F> void each_direction(F f);
  void set_limit_texts();

  void handle_trawl_mode(const i_id_trn_channel* channel, s_sounder::e_trawl_mode mode);
  void handle_shift_range(const i_id_trn_channel* channel, bool up, unsigned short shift,
                          unsigned char index);
  void handle_shift_range_ext(const i_id_trn_channel* channel, bool up, unsigned short shift,
                              unsigned char index);
  void handle_filter_db(const i_id_trn_channel* channel, short level, bool extended) override;
  void handle_palette_gain(const i_id_trn_channel* channel, signed char gain, bool extended) override;
  void handle_scale_db(const i_id_trn_channel* channel, unsigned char step) override;
  void handle_ping_filter(const i_id_trn_channel* channel, s_sounder::e_snd_filter filter) override;
  void handle_change_ext_view(bool value) override;
  void handle_activate_ext_view(const i_id_trn_channel* channel, unsigned char layout) override;
  void handle_limits(const i_id_trn_channel* channel, int upper, int lower);
  void handle_message(const s_data::s_message_struct& message) override;

  // UI thread.
  int m_trawl_mode = 1; // e_trawl_mode: down
  int m_layout = layout_down;
  int m_upper = 0, m_lower = 0; // U and L, for the alarm texts
  std::wstring m_upper_format, m_lower_format;

  // m_lock.
  uint32_t m_down_counter = 0, m_up_counter = 0;
  int m_down_mode = 0, m_up_mode = 0;
  bool m_ext_shown = false; // extended views draw only while shown
  s_value_trace m_trawl_depth;
  uint32_t m_catch[4] = {};
  s_trawl_limit_check m_limits;
};

} // namespace s_core::s_gui
