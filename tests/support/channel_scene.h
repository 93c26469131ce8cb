#pragma once
#include "panelset/echogram/s_gui_alarm.h"
#include "panelset/echogram/s_gui_snd_ch.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "shared/i_theme_mgr.h"
#include "tests/support/theme_module.h"

namespace s_core::s_test {

// One echo channel view as a sounder frequency panel shows it, fed with
// generated lines in white-line mode: a plankton layer, passing schools and
// fish over a bottom that rises and falls, each line with its band under
// the bottom and the bottom line. Over the echogram: the depth grid with
// its scale, a mark, the cursor line with its depth, the bottom depth and
// the caption; the a-scope at the right, the timeline on top; and the alarm
// banner of the panel in the corner, showing the depth alarm. Fonts and
// colours come from a theme by logical name. Built on the UI thread with
// the GL context current: the lines are drawn as they come, a dozen at a
// time, through `surface`. Paint `view`, then `banner`.
class s_channel_scene {
public:
  static constexpr int width = 720;
  static constexpr int height = 400;

  // The theme's fonts the scene asks for.
  static s_theme_names theme_names();

  s_channel_scene(s_resources::i_theme_mgr& theme, s_graph::i_double_buffer* surface);
  ~s_channel_scene();
  s_channel_scene(const s_channel_scene&) = delete;
  s_channel_scene& operator=(const s_channel_scene&) = delete;

  s_gui::s_gui_snd_ch* view() { return m_view; }
  s_gui::s_gui_alarm* banner() { return m_banner; }

private:
  s_gui::s_storage_draw_texture_data m_pool;
  s_gui::s_gui_snd_ch* m_view = nullptr;
  s_gui::s_gui_alarm* m_banner = nullptr;
};

} // namespace s_core::s_test
