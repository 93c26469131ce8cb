#pragma once
#include <cstdint>

#include "panelset/panel_factories.h"
#include "shared/control_delegates.h"
#include "shared/i_lang_controller.h"
#include "shared/i_storage_packets.h"
#include "shared/i_theme_mgr.h"
#include "shared/sounder_delegates.h"
#include "tests/support/theme_module.h"

namespace s_core::s_test {

// The whole main screen built from the panel factories as the application
// builds it, set up from a theme by logical names and the English texts:
// along the top the title, time, position, speed and heading panels with
// the horizontal control panel at the end; down the left the water
// temperature, trawl depth, trawl temperature and catch panels with the
// vertical control panel below; the tool bar along the bottom; and in the
// rest the sounder panel on its user tab with two sounder channels (38 and
// 200 kHz of one transceiver) and the trawl channel of another, looking up
// and down (or the Russian texts, where `russian`). Each channel gets
// `lines` generated lines through a real packet store, every line drawn and
// its bottom found before the next goes (so the picture comes out the same
// each time), then the ship's data; the trawl channel is the active one.
// Built on the UI thread with the GL context current; the echograms take
// their lines through `surface`.
class s_main_screen_scene {
public:
  static constexpr int width = 1280;
  static constexpr int height = 760;
  static constexpr int lines = 420;

  static s_theme_names theme_names();

  // `night`: the night variant's palettes (the theme's variant is the
  // caller's choice when it fills `theme`).
  s_main_screen_scene(s_resources::i_theme_mgr& theme, bool night, s_graph::i_double_buffer* surface,
                      bool russian = false);
  ~s_main_screen_scene();
  s_main_screen_scene(const s_main_screen_scene&) = delete;
  s_main_screen_scene& operator=(const s_main_screen_scene&) = delete;

  s_gui::i_gui_ctrls_mgr* root() { return m_root; }

private:
  void build(s_resources::i_theme_mgr& theme, bool night);
  void feed(s_graph::i_double_buffer* surface);
  void ship_data();

  s_resources::i_language* m_language = nullptr;
  s_proto::i_storage_packets* m_store = nullptr;
  s_gui::s_gui_sounder_delegates m_snd;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_gui::i_gui_ctrls_mgr* m_root = nullptr;
  s_gui::i_gui_nav_panel* m_top = nullptr;
  s_gui::i_gui_nav_panel* m_side = nullptr;
  s_gui::i_gui_buttons_panel* m_tools = nullptr;
  s_gui::i_gui_sounder_panel* m_sounder = nullptr;
  s_gui::i_gui_title_panel* m_title = nullptr;
  s_gui::i_gui_title_panel* m_spacer = nullptr;
  s_gui::i_gui_time_panel* m_time = nullptr;
  s_gui::i_gui_coord_panel* m_position = nullptr;
  s_gui::i_gui_speed_panel* m_speed = nullptr;
  s_gui::i_gui_heading_panel* m_heading = nullptr;
  s_gui::i_gui_temperature_echo_panel* m_water = nullptr;
  s_gui::i_gui_depth_trawl_panel* m_trawl_depth = nullptr;
  s_gui::i_gui_temperature_trawl_panel* m_trawl_temperature = nullptr;
  s_gui::i_gui_catch_trawl_panel* m_catch = nullptr;
  s_gui::i_gui_control_panel* m_control_side = nullptr;
  s_gui::i_gui_control_panel* m_control_top = nullptr;
};

} // namespace s_core::s_test
