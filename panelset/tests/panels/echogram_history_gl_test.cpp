// Echograms keep their history while they are off the screen: two sounder
// panels drawn on the headless window with real textures of each kind, fed
// the same echo lines. One has its channel's view hidden behind another tab,
// or its area narrowed until its views have no size (a window narrower than
// the docked panel), between the lines or while they come; the other stays
// on the screen. Drawn again, the two are the same pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "graphics/headless/s_headless_canvas.h"
#include "panelset/echogram/s_gui_fbo_draw_texture_data.h"
#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/echogram/s_gui_sw_draw_texture_data.h"
#include "panelset/panels/s_gui_sounder_panel.h"
#include "panelset/tests/echogram/freq_panel_fixture.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_graph;

namespace {

constexpr int width = 800, height = 600;

// The echo lines of a transceiver's 38 kHz channel over a bottom that rises
// and falls, so that every column differs from its neighbours.
s_data::s_sounder_struct line_of(int k) {
  return s_test::echo_payload<s_data::s_sounder_struct>(L"KTRB1", 100, 40 + 12 * std::sin(k / 17.0),
                                                        uint32_t(k));
}

// A sounder panel with the two channels of one transceiver, its 38 kHz tab
// selected.
struct s_screen {
  s_test::s_kept_search search; // never answers: no depth is drawn
  s_test::s_bundles bundles;
  s_gui_sounder_panel panel;

  explicit s_screen(const s_texture_factory& textures) : panel(textures, search.factory()) {
    const s_freq_panel_place first{0, 0, 0}, second{1, 0, 0};
    panel.add_frequency_panel(L"KTRB1", 0, 38000, freq_panel_sounder, &first);
    panel.add_frequency_panel(L"KTRB1", 1, 200000, freq_panel_sounder, &second);
    panel.set_palette(nullptr, "blue_theme");
    panel.connect_delegates(&bundles.snd, &bundles.ctrl);
    const s_id_trn_channel channel(L"KTRB1", 0);
    bundles.snd.s_set_shift_range_snd_dlgt.invoke(&channel, 0, 8); // 0 to 100 m
    panel.set_size(width, height);
    panel.select_tab_index(1);
    panel.select_tab_index(0);
  }
  ~s_screen() { panel.disconnect_delegates(&bundles.snd, &bundles.ctrl); }
  s_gui_sounder_freq_panel& channel() {
    return dynamic_cast<s_gui_sounder_freq_panel&>(*panel.panels().at(0).panel);
  }
  i_gui_draw_texture_data* echogram() { return channel().main_view()->texture_data(); }
  // 0 the main view alone, 1 with the extended view.
  void extended(unsigned char mode) {
    const s_id_trn_channel id(L"KTRB1", 0);
    bundles.snd.s_activate_ext_view_dlgt.invoke(&id, mode);
  }
  void take(int k) {
    const s_data::s_sounder_struct payload = line_of(k);
    s_proto::i_packet* packet =
        s_proto::create_packet(s_proto::packet_type::sc1(0).code, 0, &payload, uint16_t(sizeof payload));
    packet->set_tag(k);
    dynamic_cast<s_proto::i_listener_event_packet&>(*panel.panels().at(0).panel).on_packet(packet);
    packet->release();
  }
};

class echogram_history_gl : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
    ASSERT_NE(m_canvas.surface(), nullptr) << "no headless GL surface";
    ASSERT_TRUE(is_frame_buffer_supported()) << "the headless driver has frame buffers";
    s_texture_factory textures = graphics_textures();
    if (!GetParam())
      textures.is_frame_buffer_supported = [] { return false; };
    m_moved = std::make_unique<s_screen>(textures);
    m_kept = std::make_unique<s_screen>(textures);
    i_gui_draw_texture_data* holder = m_moved->echogram();
    ASSERT_TRUE(GetParam() ? dynamic_cast<s_gui_fbo_draw_texture_data*>(holder) != nullptr
                           : dynamic_cast<s_gui_sw_draw_texture_data*>(holder) != nullptr);
  }

  s_rgba_image draw(s_screen& screen) {
    m_canvas.surface()->clear();
    screen.panel.paint(m_canvas.surface());
    return m_canvas.frame();
  }
  // Lines first .. first + count - 1 to both screens, drawn every ten; the
  // moved one not drawn at all when `moved_drawn` is false.
  void lines(int first, int count, bool moved_drawn = true) {
    for (int k = first; k < first + count; ++k) {
      m_moved->take(k);
      m_kept->take(k);
      if ((k - first) % 10 == 9) {
        if (moved_drawn)
          draw(*m_moved);
        draw(*m_kept);
      }
    }
  }
  // The pixels of the 38 kHz echogram that differ between the screens. Only
  // the echogram: the software renderer may round a gradient elsewhere one
  // step differently for the same calls, as it takes a faster path for
  // some tiles of a frame.
  long differing(bool extended = false) {
    const s_rgba_image moved = draw(*m_moved), kept = draw(*m_kept);
    if (moved.pixels.size() != kept.pixels.size())
      return long(kept.pixels.size() / 4);
    i_gui_draw_texture_data* echogram =
        extended ? m_kept->channel().extended_view()->texture_data() : m_kept->echogram();
    s_point at{0, 0};
    echogram->to_screen(&at);
    long count = 0;
    for (int y = at.y; y < at.y + echogram->get_height(); ++y)
      for (int x = at.x; x < at.x + echogram->get_width(); ++x)
        count += !std::equal(kept.at(x, y), kept.at(x, y) + 3, moved.at(x, y));
    return count;
  }

  s_headless_canvas m_canvas{width, height};
  std::unique_ptr<s_screen> m_moved, m_kept;
};

} // namespace

// The 200 kHz tab chosen for a while (the 38 kHz channel then pings
// nothing), then the 38 kHz tab again.
TEST_P(echogram_history_gl, a_view_shown_again_after_another_tab_holds_what_it_held) {
  lines(0, 300);
  ASSERT_EQ(differing(), 0);
  m_moved->panel.select_tab_index(1);
  for (int k = 0; k < 3; ++k)
    draw(*m_moved);
  m_moved->panel.select_tab_index(0);
  draw(*m_moved);
  lines(300, 200);
  EXPECT_EQ(differing(), 0) << "pixels of the 38 kHz echogram lost while another tab was shown";
}

// The 200 kHz tab chosen while the 38 kHz channel goes on pinging (a trawl
// sonar does, and so may a sounder): the lines of that time, far more than
// come between two frames, are in its echogram when its tab is taken again.
TEST_P(echogram_history_gl, a_view_behind_another_tab_takes_the_lines_that_come_meanwhile) {
  lines(0, 300);
  ASSERT_EQ(differing(), 0);
  m_moved->panel.select_tab_index(1);
  draw(*m_moved);
  lines(300, 250, false);
  m_moved->panel.select_tab_index(0);
  EXPECT_EQ(differing(), 0) << "pixels of the 38 kHz echogram differ from those of one always shown";
}

// The window narrowed beside the docked panel (1280 -> 800 -> 500 wide)
// until the views have no width, then widened again.
TEST_P(echogram_history_gl, a_view_widened_again_after_a_narrow_window_holds_what_it_held) {
  lines(0, 300);
  ASSERT_EQ(differing(), 0);
  for (const int narrow : {260, 20}) {
    m_moved->panel.set_size(narrow, height);
    draw(*m_moved);
  }
  EXPECT_FALSE(m_moved->echogram()->has_size()) << "narrow enough for the views to have no width";
  m_moved->panel.set_size(width, height);
  draw(*m_moved);
  lines(300, 200);
  EXPECT_EQ(differing(), 0) << "pixels of the echogram lost while the window was narrow";
}

// The extended view draws only while it is shown: hidden, it lets its
// texture go, and shown again it starts blank, as one shown for the first
// time.
TEST_P(echogram_history_gl, the_extended_view_keeps_no_texture_hidden_and_starts_blank_again) {
  m_moved->extended(1);
  lines(0, 100);
  auto* holder = dynamic_cast<s_gui_echo_texture_data*>(m_moved->channel().extended_view()->texture_data());
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->has_ring_texture());
  m_moved->extended(0);
  draw(*m_moved);
  EXPECT_FALSE(holder->has_ring_texture()) << "kept while hidden";
  m_moved->extended(1);
  m_kept->extended(1);
  EXPECT_EQ(differing(true), 0) << "pixels of the extended view from before it was hidden";
}

INSTANTIATE_TEST_SUITE_P(kinds, echogram_history_gl, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "render_to_texture" : "software");
                         });
