#pragma once
#include <cstdint>
#include <string>

#include "panelset/echogram/depth_alarms.h"
#include "panelset/echogram/s_gui_exeption.h"
#include "panelset/echogram/s_gui_freq_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

class s_gui_sounder_freq_panel_exeption : public s_gui_exeption {
public:
  using s_gui_exeption::s_gui_exeption;
};

// The display of one sounder channel (one frequency) of a transceiver: the
// main echo view, an extended view (a second depth window, pelagic or locked
// to the bottom) or the water temperature graph below it, and the alarm
// banner. Echo lines are its channel's SC1n packets; the bottom search
// follows the bottom in every line, and the depth it finds is shown, kept
// with the line, published as "DPH1" when the channel is the depth output
// and checked against the depth alarm and the danger depth. What it shares
// with the trawl panel, its threads and its lock are s_gui_freq_panel's.
class KVR_EXPORT s_gui_sounder_freq_panel final : public s_gui_freq_panel {
public:
  // UI thread, GL context current. Throws its exception ("null class id
  // 'p_id'", "not allocated 'p_main_channel'", ..., "not initialed
  // 'p_ground'") or the views'; what was built goes again.
  s_gui_sounder_freq_panel(i_storage_draw_texture_data* pool, const i_id_trn_channel* id,
                           const s_texture_factory& textures = graphics_textures(),
                           const s_ground_factory& search = bottom_search());
  ~s_gui_sounder_freq_panel() override;

  void update_texts(s_resources::i_language* language) override;
  void activate_view() override;
  void set_frequency_text(const wchar_t* text) override;

  // 0 none, 1 white line, 2 bottom, 3 contour; stored as given.
  void set_view_mode_main(int mode) override;
  int get_view_mode_main() const override;
  void on_scale_changed(uint8_t key) override;

  // The extended display: 0 the main view alone, 1 with the extended view,
  // 2 with the graph.
  virtual int get_ext_display() { return m_ext_display; }

  s_gui_snd_ch* main_view() { return m_primary; }

private:
  using self = s_gui_sounder_freq_panel;

  void fail(const char* text) override;
  s_type_list subscribed_types() const override;
  s_type_list unsubscribed_types() const override;
  void bind_handlers(bool add) override;
  void on_other_packet(s_proto::i_packet* packet) override;
  s_gui_snd_ch* mark_view() override { return m_primary; }
  bool marks_from(s_gui_snd_ch* view) override { return view == m_primary; }
  uint32_t mark_word() const override { return 0; }
  s_alarm_steps take_depth_locked(double depth) override;
  void reset_line_counters_locked() override { m_line_counter = 0; }

  void take_line(s_proto::i_packet* packet);
  void apply_ext_display(int mode);
  // The deepest end of the two views, or the bottom reach when deeper, to
  // the transceiver, when it changed.
  void announce_range() override;
  void set_alarm_texts();

  void handle_shift_range(const i_id_trn_channel* channel, unsigned short shift, unsigned char index);
  void handle_shift_range_ext(const i_id_trn_channel* channel, unsigned short shift, unsigned char index);
  void handle_filter_db(const i_id_trn_channel* channel, short level, bool extended) override;
  void handle_palette_gain(const i_id_trn_channel* channel, signed char gain, bool extended) override;
  void handle_scale_db(const i_id_trn_channel* channel, unsigned char step) override;
  void handle_ping_filter(const i_id_trn_channel* channel, s_sounder::e_snd_filter filter) override;
  void handle_change_ext_view(bool) override;
  void handle_activate_ext_view(const i_id_trn_channel* channel, unsigned char mode) override;
  void handle_depth_alarm(const i_id_trn_channel* channel, int depth);
  void handle_danger_depth(const i_id_trn_channel* channel, int depth);
  void handle_message(const s_data::s_message_struct& message) override;

  // UI thread.
  int m_ext_display = 0;
  unsigned short m_last_range = 0xFFFF; // none announced yet
  int m_alarm_depth = 0;                // A, for the alarm texts
  std::wstring m_more_format, m_less_format;

  // m_lock.
  uint32_t m_line_counter = 0;
  int m_main_mode = 0;
  bool m_ext_shown = false; // the extended view draws only while shown
  s_depth_alarm_check m_alarms;
};

} // namespace s_core::s_gui
