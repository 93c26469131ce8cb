#pragma once
#include "panelset/echogram/s_gui_freq_panel.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "shared/control_delegates.h"
#include "shared/i_storage_packets.h"
#include "shared/i_theme_mgr.h"
#include "shared/id_trn_channel.h"
#include "shared/sounder_delegates.h"
#include "tests/support/theme_module.h"

namespace s_core::s_test {

// A frequency panel as the main screen shows it, fed 600 generated lines (a
// trawl panel 600 each way) through a real packet store, its own bottom search finding the bottom:
// - the sounder panel: the main view in white-line mode over a plankton
//   layer, passing schools and fish over a bottom that rises and falls,
//   with the extended view locked to the bottom below it, the depth alarm
//   at 40 m in the banner and a mark that came back from the store;
// - the trawl panel looking up and down: the upward view (the surface far
//   above the trawl, a school between) over the downward view in white-line
//   mode (the bottom a few metres below, fish close over it), the lower
//   limit's alarm in the banner.
// Fonts come from a theme by logical name. Built on the UI thread with the
// GL context current: every line is waited for (drawn and its bottom found
// before the next one goes), so the same picture comes out each time, and
// the echograms take their lines a few at a time through `surface`.
class s_freq_panel_scene {
public:
  static constexpr int width = 610; // the 600 lines fill the echograms
  static constexpr int height = 480;
  static constexpr int lines = 600;

  enum class e_kind { sounder, trawl };

  static s_theme_names theme_names();

  s_freq_panel_scene(e_kind kind, s_resources::i_theme_mgr& theme, s_graph::i_double_buffer* surface);
  ~s_freq_panel_scene();
  s_freq_panel_scene(const s_freq_panel_scene&) = delete;
  s_freq_panel_scene& operator=(const s_freq_panel_scene&) = delete;

  s_gui::s_gui_freq_panel* panel() { return m_panel; }

private:
  void feed(e_kind kind, s_graph::i_double_buffer* surface);

  s_gui::s_storage_draw_texture_data m_pool;
  s_gui::s_id_trn_channel m_id{L"TRX1", 0};
  s_gui::s_gui_sounder_delegates m_snd;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_proto::i_storage_packets* m_store = nullptr;
  s_gui::s_gui_freq_panel* m_panel = nullptr;
};

} // namespace s_core::s_test
