#pragma once
#include <string>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/pages/exit_dlg.h"
#include "shared/id_trn_channel.h"
#include "shared/sounder_states.h"
#include "shared/view_blocks.h"

namespace s_core::s_gui {
class i_echo_channel;
}

namespace s_core::s_dlgpack {

// The display page, the first tab: how the echograms are drawn (colour
// scheme, theme variant, scroll speed, grid lines), how the active echogram
// view draws its echo (view modes, ping filter, colour scale, palette
// shift), where the control panel sits, which data blocks the main screen
// shows, and the exit button. Every control fires an event of the bundles
// (the palette shift sets the active view's gain first); what the controls
// show comes back through the page's own subscriptions, so the page mirrors
// the application and the panels, whoever fired the event (a profile, a
// main-screen button), and what came before the page's window was made is
// shown from its first moment. Input acts only while the bundles are
// connected, and the channel controls only while an active view is known.
// Embedded in a navigation system's window, the page has no exit button,
// no extension panel check box and no theme variants.
class CDisplayDlg final : public CBaseDlg {
public:
  static constexpr int template_id = 7001;
  enum : int {
    id_display_group = 7008,
    id_scheme_label = 7010,
    id_speed_label = 7011,
    id_grid_label = 7033,
    id_side_label = 7012,
    id_scheme = 7006,
    id_scroll_speed = 7007,
    id_grid_lines = 7032,
    id_day = 7100,
    id_dusk = 7101,
    id_night = 7102,
    id_night_inverse = 7103,
    id_side = 7013,
    id_extension = 7082,
    id_placement_group = 7137,
    id_channel_group = 7119,
    id_main_mode_label = 7046,
    id_ext_mode_label = 7047,
    id_filter_label = 7122,
    id_scale_label = 7123,
    id_shift_label = 7126,
    id_main_mode = 7054,
    id_ext_mode = 7127,
    id_ping_filter = 7125,
    id_color_scale = 7124,
    id_palette_shift = 7121,
    id_shift_number = 7092,
    id_nav_group = 7180,
    id_time = 7135,
    id_coordinates = 7083,
    id_speed = 7084,
    id_heading = 7136,
    id_snd_group = 7182,
    id_snd_temperature = 7169,
    id_trawl_group = 7181,
    id_trawl_temperature = 7170,
    id_trawl_depth = 7171,
    id_catch = 7172,
    id_trn_group = 7183,
    id_gain = 7174,
    id_tvg = 7176,
    id_filter = 7178,
    id_velocity = 7175,
    id_power = 7177,
    id_alarm = 7179,
    id_more_blocks_label = 7185,
    id_more_blocks = 7184,
    id_exit = 7138,
  };
  static constexpr int shift_low = -30, shift_high = 30;
  static constexpr int variant_count = 4;

  CDisplayDlg(bool embedded, s_dialogs::i_dialog_runner* runner) : m_embedded(embedded), m_runner(runner) {}

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  const char* title_key() const override { return "loc_title_display"; }
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr* manager) override;
  void on_command(int id) override;

  // Handlers of the sounder bundle.
  void on_grid_lines(unsigned char count);
  void on_scroll_speed(unsigned char speed);
  void on_palette(const char* scheme);
  void on_active_channel(s_gui::i_echo_channel* channel);
  void on_view_mode_main(const s_gui::i_id_trn_channel* channel, s_sounder::e_mode_view_main mode);
  void on_view_mode_ext(const s_gui::i_id_trn_channel* channel, s_sounder::e_mode_view_ext mode);
  void on_ping_filter(const s_gui::i_id_trn_channel* channel, s_sounder::e_snd_filter filter);
  void on_scale_db(const s_gui::i_id_trn_channel* channel, unsigned char step);
  void on_palette_gain(const s_gui::i_id_trn_channel* channel, signed char gain, bool ext);
  // Handlers of the control bundle.
  void on_theme(unsigned char variant, bool flag);
  void on_panel_place(bool extension, unsigned char side);
  void on_nav_blocks(const s_nav_blocks_struct& blocks);
  void on_snd_blocks(const s_snd_blocks_struct& blocks);
  void on_trawl_blocks(const s_trawl_blocks_struct& blocks);
  void on_trn_blocks(const s_trn_blocks_struct& blocks);

private:
  void init() override;
  void fire_channel_control(int id);
  void fire_block(int id);
  void show_variant();
  void enable_channel_controls(bool main, bool ext);
  void show_active_channel();
  // Whether an event of `channel` is one of the active view's.
  bool is_active(const s_gui::i_id_trn_channel* channel) const;
  void show_shift(int shift);
  void show_blocks();
  void run_exit();

  const bool m_embedded;
  s_dialogs::i_dialog_runner* m_runner;
  s_gui_sounder_delegates* m_sounder = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
  int m_variant = 0; // 0 day, 1 dusk, 2 night, 3 night inverse
  // The last announced, -1 before any.
  int m_grid_lines = -1;
  int m_scroll_speed = -1;
  int m_scheme = -1;
  s_nav_blocks_struct m_nav{true, true, true, true};
  s_trawl_blocks_struct m_trawl;
  s_snd_blocks_struct m_snd;
  s_trn_blocks_struct m_trn;
  bool m_extension = false;
  unsigned char m_side = 0; // 0 left, 1 right
  // Kept until the next announcement, as the panels ask.
  s_gui::i_echo_channel* m_channel = nullptr;
  // The last active view's mode of each kind.
  int m_main_mode = 0;
  int m_ext_mode = 0;
  CExitDlg::s_texts m_exit_texts;
};

} // namespace s_core::s_dlgpack
