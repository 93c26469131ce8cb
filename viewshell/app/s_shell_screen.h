#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "viewshell/app/app_buttons.h"
#include "viewshell/app/i_shell_notice.h"
#include "viewshell/app/s_echosounder_panels_mapper.h"
#include "viewshell/app/s_shell_context.h"

namespace s_core {

namespace s_gui {
class i_btn_listener;
}

// The main screen: its panels made from the panel library and released, their
// look from the theme and texts from the language, the frequency views, the
// layout the operator changes (the side strip or the compact one, control
// pages, play panels, data blocks, the buttons' states), the docked dialog
// beside the root frame and the notice over the echograms. UI thread.
class s_shell_screen final : public i_shell_notice {
public:
  // `buttons` hears every button of the button, play and control panels.
  s_shell_screen(s_shell_context& c, s_gui::i_btn_listener& buttons) : m_c(c), m_buttons(buttons) {}
  s_shell_screen(const s_shell_screen&) = delete;
  s_shell_screen& operator=(const s_shell_screen&) = delete;

  // Build and release (main_screen_build.cpp).
  bool create_panels();
  void release_panels();

  // Look, texts and views (main_screen_look.cpp).
  void apply_theme();
  void apply_texts();
  // The frequency views of the sounders installed, whose reports it returns
  // as it read them; whether one tows a trawl.
  std::vector<s_data::s_cfg_sounder_struct> create_freq_views();
  bool trawl_present() const { return m_trawl_present; }
  void on_ctrlpanel_pos(bool extension_panel, unsigned char side);

  // Layout (screen_layout.cpp).
  void invalidate();
  void mirror_button(s_app::e_button id, bool checked);
  void set_button_on_main(s_app::e_button id, bool checked);
  void enable_button_on_main(s_app::e_button id, bool enable);
  void enable_button_on_options(s_app::e_button id, bool enable);
  void swap_button_columns();
  void control_page(bool (s_gui::i_gui_control_panel::*show_page)());
  void close_control_panels();
  void show_play_panels(bool show);
  void on_view_nav_blocks(const s_nav_blocks_struct& blocks);
  void on_view_snd_blocks(const s_snd_blocks_struct& blocks);
  void on_view_tw_blocks(const s_trawl_blocks_struct& blocks);
  void on_view_trn_blocks(const s_trn_blocks_struct& blocks);

  // Docked dialogs (docked_panels.cpp): at most one shown.
  enum class e_docked { settings, listfiles, screenshots, profiles };
  void show_docked(e_docked which, bool show);
  s_gui::i_gui_os_window_panel* first_visible_docked() const;
  // The view's size, from the host's last on_size.
  void set_view_size(int width, int height) {
    m_view_width = width;
    m_view_height = height;
  }
  // The root frame over the view's size, beside the docked panel shown.
  void place_root();
  void resize_to_root();

  // The notice over the echograms (app_notice.cpp).
  void show_notice(const std::wstring& text, const std::wstring& sized_for = {}) override;
  void show_passing_notice(const std::wstring& text) override;
  void hide_notice() override;
  void hide_notice(const std::wstring& text) override;
  bool notice_hit(int x, int y);
  // A click on the notice: a passing one goes (the standing one behind it
  // shows again), a standing one goes.
  void click_notice_away();
  // The operator's click on the screen, in the root's coordinates.
  void note_click(int x, int y) { m_click = s_graph::s_point{x, y}; }
  // A passing notice whose time is over goes. Each drawing tick.
  void expire_notice(std::chrono::steady_clock::time_point now);
  static constexpr std::chrono::seconds passing_notice_time{6};

private:
  bool create_side_strip();
  bool create_top_strip();
  void apply_buttons_look();
  void control_toggle(bool side_strip, bool page_changed);
  void update_strips();
  s_gui::i_gui_os_window_panel* docked_panel(e_docked which) const;
  // The record-file chooser lists the records folder as the player finds it.
  void fill_record_chooser();
  void place_notice();
  void end_passing_notice();

  s_shell_context& m_c;
  s_gui::i_btn_listener& m_buttons;
  s_gui::s_echosounder_panels_mapper m_mapper;
  s_gui::s_freq_panel_place m_last_place;
  bool m_trawl_present = false;
  // The text the notice is sized for; whether it was placed since it was
  // last hidden.
  std::wstring m_notice_text;
  bool m_notice_placed = false;
  std::optional<s_graph::s_point> m_click;
  // A passing notice: where it was asked for, and when it goes.
  std::optional<s_graph::s_point> m_notice_at;
  std::optional<std::chrono::steady_clock::time_point> m_notice_ends;
  // The standing notice, shown or behind a passing one.
  struct s_standing_notice {
    std::wstring text, sized_for;
  };
  std::optional<s_standing_notice> m_standing;
  int m_view_width = 0;
  int m_view_height = 0;
};

} // namespace s_core
