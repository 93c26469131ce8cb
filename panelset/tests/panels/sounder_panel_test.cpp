// The sounder panel: one frequency panel per configured channel with its
// tab, the user tab, equal widths, what it passes to its panels, the
// texture pool across a rebuild, and the tab events.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "language/english/s_english_lang.h"
#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/echogram/s_gui_trawl_freq_panel.h"
#include "panelset/panels/s_gui_sounder_panel.h"
#include "panelset/panels/view_names.h"
#include "panelset/tests/echogram/freq_panel_fixture.h"
#include "platform/utf16.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using testing::ElementsAre;

namespace {

class panelset_sounder_panel : public ::testing::Test {
protected:
  panelset_sounder_panel() { panel.update_texts(&english); }
  ~panelset_sounder_panel() override {
    panel.unsubscribe_packets(store.get());
    panel.disconnect_delegates(&snd, &ctrl);
  }
  // Placed on the user tab, as the application places every panel.
  void add(const wchar_t* device, int channel, unsigned hz, int kind, int row, bool user = true) {
    const s_freq_panel_place place{row, 0, uint8_t(user)};
    panel.add_frequency_panel(device, channel, hz, kind, &place);
  }
  std::vector<std::string> tabs() {
    std::vector<std::string> out;
    for (const s_tab_entry& tab : panel.tabs())
      out.push_back(s_platform::to_utf8(tab.name) + " " + s_platform::to_utf8(tab.caption));
    return out;
  }
  i_gui_frequency_panel* at(size_t i) { return panel.panels().at(i).panel; }

  s_resources::s_english_lang english;
  s_test::s_fake_textures textures;
  s_test::s_kept_search search;
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  s_test::s_store_ptr store{s_proto::create_storage_packets()};
  s_gui_sounder_panel panel{textures.factory(), search.factory()};
};

// Which panels name their transceiver: those showing a caption another
// transceiver's panel shows too; by the number its device id ends in, else
// by its place among the transceivers.
TEST(panelset_view_names, a_transceiver_is_named_where_its_captions_meet_anothers) {
  const std::vector<std::wstring> sounder = {L"200 kHz"}, low = {L"38 kHz"},
                                  trawl = {L"TS Down and Up", L"TS", L"TS Up"},
                                  trawl_down = {L"TS", L"TS", L"TS Up"};
  struct s_case {
    const char* name;
    std::vector<s_panel_captions> panels;
    std::vector<std::wstring> names;
  };
  const s_case cases[] = {
      {"one of each", {{L"DEV1", sounder}, {L"DEV1", low}, {L"DEV2", trawl}}, {L"", L"", L""}},
      {"two sounders of one frequency",
       {{L"DEV1", sounder}, {L"DEV1", low}, {L"DEV3", sounder}, {L"DEV3", {L"50 kHz"}}},
       {L"1", L"", L"3", L""}},
      {"trawl sonars of two kinds share their views' captions",
       {{L"KTRB2", trawl}, {L"KTRB14", trawl_down}},
       {L"2", L"14"}},
      {"ids without a number, or with the same one",
       {{L"SONAR", sounder}, {L"A7", sounder}, {L"B7", sounder}},
       {L"1", L"2", L"3"}},
      {"the same transceiver's panels never", {{L"DEV1", sounder}, {L"DEV1", sounder}}, {L"", L""}},
  };
  for (const s_case& c : cases)
    EXPECT_EQ(panel_names(c.panels), c.names) << c.name;
}

// With two sounders of one frequency and two trawl sonars, the tabs and the
// views' captions name their transceivers.
TEST_F(panelset_sounder_panel, views_and_tabs_alike_name_their_transceivers) {
  add(L"KTRB1", 1, 200000, freq_panel_sounder, 1);
  add(L"KTRB2", 0, 120000, freq_panel_trawl_double, 2);
  add(L"KTRB3", 1, 200000, freq_panel_sounder, 3);
  add(L"KTRB4", 0, 120000, freq_panel_trawl_double, 4);
  EXPECT_THAT(tabs(), ElementsAre("200_KTRB1 1. 200 kHz", "120_KTRB2 2. TS Down and Up",
                                  "200_KTRB3 3. 200 kHz", "120_KTRB4 4. TS Down and Up"));
  std::vector<std::string> views;
  for (size_t i : {0, 1}) {
    auto* s = dynamic_cast<s_gui_sounder_freq_panel*>(at(i * 2));
    auto* t = dynamic_cast<s_gui_trawl_freq_panel*>(at(i * 2 + 1));
    ASSERT_TRUE(s && t);
    for (s_gui_snd_ch* view : {s->main_view(), t->down_view(), t->up_view()})
      views.push_back(s_platform::to_utf8(view->label()->text()));
  }
  EXPECT_THAT(views, ElementsAre("1. 200 kHz", "2. TS", "2. TS Up", "3. 200 kHz", "4. TS", "4. TS Up"));
  // A language's texts keep the names.
  panel.update_texts(&english);
  EXPECT_EQ(tabs()[0], "200_KTRB1 1. 200 kHz");
}

TEST_F(panelset_sounder_panel, each_channel_gets_a_panel_of_its_kind_and_a_tab) {
  add(L"A", 0, 38000, freq_panel_sounder, 0);
  add(L"A", 1, 200000, freq_panel_sounder, 1);
  add(L"B", 0, 50000, freq_panel_trawl_down, 2);
  add(L"B", 1, 50000, freq_panel_trawl_up, 3); // the same tab name as the one before
  add(L"", 0, 0, 0, 0);
  EXPECT_THAT(tabs(), ElementsAre("38_A 38 kHz", "200_A 200 kHz", "50_B TS", "tab_user_panel User panel"))
      << "a tab name twice keeps the first tab";
  ASSERT_EQ(panel.panels().size(), 4u);
  EXPECT_NE(dynamic_cast<s_gui_sounder_freq_panel*>(at(0)), nullptr);
  auto* down = dynamic_cast<s_gui_trawl_freq_panel*>(at(2));
  auto* up = dynamic_cast<s_gui_trawl_freq_panel*>(at(3));
  ASSERT_NE(down, nullptr);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(down->trawl_mode(), int(s_sounder::e_trawl_mode::lower));
  EXPECT_EQ(up->trawl_mode(), int(s_sounder::e_trawl_mode::upper));
  EXPECT_TRUE(panel.panels()[1].channel->is_equal(L"A", 1));
  EXPECT_EQ(panel.content()->ref_count(), 2) << "the panel's and the tab control's";
  for (const auto& entry : panel.panels())
    EXPECT_EQ(entry.panel->ref_count(), 2) << "the list's and the manager's";

  panel.set_size(1000, 400);
  // Equal shares of the content once the three bars are taken out.
  const int share = (panel.content()->get_width() - 3 * 6) / 4;
  EXPECT_NEAR(share, 1000 / 4, 10);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(at(i)->get_width(), share, i == 3 ? 3 : 0) << "panel " << i;
}

// Narrowed (a docked panel opens, the window is made smaller) and widened
// again, the panels fill the area without a gap, each on the screen (six
// rows in the 709 pixels the settings panel leaves at 1280 are narrower
// than their minimum), and come back as they were.
TEST_F(panelset_sounder_panel, a_width_lays_the_panels_out_the_same_whatever_width_came_before) {
  for (int row = 0; row < 6; ++row)
    add(L"A", row, 38000 + unsigned(row), freq_panel_sounder, row);
  add(L"B", 0, 50000, freq_panel_sounder, 5); // below the last one, in its row
  add(L"", 0, 0, 0, 0);                       // the user tab, showing them all
  const auto rects = [&] {
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < panel.panels().size(); ++i) {
      const s_rect* r = at(i)->get_rect();
      out.push_back({r->x, r->y, r->width, r->height});
    }
    return out;
  };
  const auto right_edge = [&] {
    int right = 0;
    for (size_t i = 0; i < panel.panels().size(); ++i)
      right = std::max(right, at(i)->get_rect()->x + at(i)->get_rect()->width);
    return right;
  };
  panel.set_size(1070, 900);
  const auto found = rects();
  const int full = right_edge();
  for (const int narrower : {709, 560, 300, 1000}) {
    panel.set_size(narrower, 900);
    EXPECT_EQ(right_edge(), panel.content()->get_width()) << narrower << ": no gap";
    for (size_t i = 0; i < panel.panels().size(); ++i)
      EXPECT_GT(at(i)->get_rect()->width, 0) << narrower << ": panel " << i;
    panel.set_size(1070, 900);
    EXPECT_EQ(rects(), found) << "back from " << narrower;
    EXPECT_EQ(right_edge(), full);
  }
}

TEST_F(panelset_sounder_panel, a_palette_for_one_channel_reaches_only_its_panel) {
  add(L"A", 0, 38000, freq_panel_sounder, 0);
  add(L"A", 1, 200000, freq_panel_sounder, 1);
  auto pixels = [&](size_t i) {
    const uint8_t* p = dynamic_cast<s_gui_sounder_freq_panel&>(*at(i)).main_view()->palette_bar()->pixels();
    return std::vector<uint8_t>(p, p + 2 * 128 * 4);
  };
  panel.set_palette(nullptr, "black_theme");
  const auto before0 = pixels(0), before1 = pixels(1);
  EXPECT_EQ(before0, before1);
  const s_id_trn_channel nobody(L"C", 0), second(L"A", 1);
  panel.set_palette(&nobody, "white_theme");
  EXPECT_EQ(pixels(0), before0);
  EXPECT_EQ(pixels(1), before1);
  panel.set_palette(&second, "white_theme");
  EXPECT_EQ(pixels(0), before0);
  EXPECT_NE(pixels(1), before1);
}

TEST_F(panelset_sounder_panel, a_rebuilt_screen_reuses_the_pooled_textures) {
  add(L"A", 0, 38000, freq_panel_sounder, 0);
  add(L"A", 1, 200000, freq_panel_sounder, 1);
  const size_t pooled = panel.pool().size();
  EXPECT_GT(pooled, 0u);
  panel.remove_all_frequency_panels();
  EXPECT_TRUE(panel.tabs().empty());
  EXPECT_TRUE(panel.panels().empty());
  EXPECT_EQ(panel.pool().size(), pooled) << "kept";
  add(L"B", 0, 50000, freq_panel_sounder, 0);
  add(L"B", 1, 200000, freq_panel_sounder, 1);
  EXPECT_EQ(panel.pool().size(), pooled) << "no new holder";
}

TEST_F(panelset_sounder_panel, tabs_show_their_panel_and_announce_the_switch) {
  add(L"A", 0, 38000, freq_panel_sounder, 0, true);
  add(L"A", 1, 200000, freq_panel_sounder, 1, true);
  add(L"B", 0, 50000, freq_panel_trawl_down, 2, false);
  add(L"", 0, 0, 0, 0);
  panel.set_size(900, 400);
  panel.connect_delegates(&snd, &ctrl);
  panel.subscribe_packets(store.get());
  s_test::s_hub_recorder events(snd, ctrl);
  panel.select_tab_index(2);
  EXPECT_THAT(events.take_matching("vactive_tab_num"), ElementsAre("vactive_tab_num(2, 0)"));
  EXPECT_TRUE(at(2)->is_visible());
  EXPECT_FALSE(at(0)->is_visible()) << "left by its tab";
  panel.select_tab_index(3);
  EXPECT_TRUE(at(0)->is_visible());
  EXPECT_TRUE(at(1)->is_visible());
  EXPECT_FALSE(at(2)->is_visible());
  panel.select_tab_index(9); // no such tab
  EXPECT_TRUE(events.take_matching("vactive_tab_num").size() == 1);
}

// What a tab shows does not depend on the tabs visited before it: made, the
// panels show the user tab (taken, all it shows); each tab then shows the
// same panels whichever tab came before, and the panels it does not show
// are hidden.
TEST_F(panelset_sounder_panel, a_tab_shows_the_same_panels_however_it_is_reached) {
  add(L"A", 1, 200000, freq_panel_sounder, 1, true);
  add(L"A", 0, 38000, freq_panel_sounder, 2, true);
  add(L"B", 0, 50000, freq_panel_trawl_down, 3, true);
  add(L"C", 0, 38000, freq_panel_sounder, 4, false);
  add(L"", 0, 0, 0, 0);
  panel.set_size(900, 400);
  const auto shown = [&] {
    std::string s;
    for (size_t i = 0; i < panel.panels().size(); ++i)
      s += at(i)->is_visible() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(panel.get_selected_index(), 4) << "the user tab taken once made";
  EXPECT_EQ(shown(), "1110");
  const std::string expected[] = {"1000", "0100", "0010", "0001", "1110"};
  for (const std::vector<unsigned>& order :
       {std::vector<unsigned>{1, 2, 3, 4, 0}, std::vector<unsigned>{0, 4, 3, 2, 1},
        std::vector<unsigned>{2, 0, 4, 1, 3, 1, 0}}) {
    for (unsigned tab : order) {
      panel.select_tab_index(uint8_t(tab));
      EXPECT_EQ(panel.get_selected_index(), int(tab));
      EXPECT_EQ(shown(), expected[tab]) << "tab " << tab;
    }
  }
}

TEST_F(panelset_sounder_panel, fonts_colours_and_texts_reach_panels_added_before_and_after) {
  s_test::s_fake_bitmap* atlas = new s_test::s_fake_bitmap(64, 64);
  s_graph::i_font* font = s_test::create_fixed_font(L"0123456789 kHzmTSUp", 8, 12, atlas);
  add(L"A", 0, 38000, freq_panel_sounder, 0);
  panel.set_font(font);
  panel.set_big_font(font);
  panel.set_depth_font(font);
  const int held = font->ref_count();
  add(L"A", 1, 200000, freq_panel_sounder, 1);
  EXPECT_GT(font->ref_count(), held) << "the later panel took the fonts";
  s_test::s_panel_language russian_like;
  russian_like.texts["kHz"] = L"kc";
  russian_like.texts["tab_user_panel"] = L"U";
  panel.update_texts(&russian_like);
  EXPECT_EQ(s_platform::to_utf8(panel.tabs()[1].caption), "200 kc");
  panel.update_texts(&english); // the panel lets the local language go
  panel.remove_all_frequency_panels();
  font->release();
  atlas->release();
}

} // namespace

namespace {

// Four transceivers' panels (two sounders, two trawl sonars) and the user
// tab, connected; what the tab row draws in the banner's red.
struct s_lost_tabs_rig {
  s_lost_tabs_rig() {
    panel.update_texts(&english);
    const wchar_t* devices[] = {L"KTRB1", L"KTRB2", L"KTRB3", L"KTRB4"};
    for (int i = 0; i < 4; ++i) {
      const s_freq_panel_place place{i + 1, 0, 1};
      panel.add_frequency_panel(devices[i], i % 2 ? 0 : 1, i % 2 ? 120000 : 200000,
                                i % 2 ? freq_panel_trawl_double : freq_panel_sounder, &place);
    }
    panel.add_frequency_panel(L"", 0, 0, 0, nullptr);
    panel.set_size(1000, 600);
    panel.connect_delegates(&snd, &ctrl);
  }
  ~s_lost_tabs_rig() { panel.disconnect_delegates(&snd, &ctrl); }
  void tell(int transceiver, bool online) {
    s_data::s_cfg_sounder_struct config;
    config.source_id = L"KTRB" + std::to_wstring(transceiver + 1);
    snd.s_snd_installed_dlgt.invoke(config, online, 0);
  }
  // The tabs (by index) drawn filled in red, as the row draws them now (the
  // taken one is drawn twice: under the body and over it).
  std::vector<size_t> red_tabs() {
    s_test::s_recording_surface surface(1000, 600);
    panel.draw(&surface);
    std::vector<size_t> red;
    for (const s_test::s_surface_call& call : surface.calls()) {
      if (call.op != s_test::e_surface_op::fill_round_bottom || call.args[2].color.r < 200 ||
          call.args[2].color.g > 60)
        continue;
      for (size_t i = 0; i < panel.tabs().size(); ++i) {
        const auto& tab = panel.tabs()[i].rect;
        const auto& fill = call.args[0].rect;
        if (fill.x >= tab.x && fill.x + fill.width <= tab.x + tab.width && fill.y >= tab.y)
          red.push_back(i);
      }
    }
    std::sort(red.begin(), red.end());
    red.erase(std::unique(red.begin(), red.end()), red.end());
    return red;
  }

  s_resources::s_english_lang english;
  s_test::s_fake_textures textures;
  s_test::s_kept_search search;
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  s_gui_sounder_panel panel{textures.factory(), search.factory()};
};

} // namespace

// Whatever the transceivers were told (lost, back, in any order) and
// whichever tab is taken, the tabs drawn red are exactly those of the
// transceivers told lost last.
RC_GTEST_PROP(panelset_sounder_panel_lost, the_tabs_of_lost_transceivers_are_marked_on_every_tab, ()) {
  s_lost_tabs_rig rig;
  const auto events = *rc::gen::container<std::vector<std::pair<int, bool>>>(
      rc::gen::pair(rc::gen::inRange(0, 4), rc::gen::arbitrary<bool>()));
  bool lost[4] = {};
  for (const auto& [transceiver, online] : events) {
    RC_LOG() << "KTRB" << transceiver + 1 << " told " << (online ? "back" : "lost") << "\n";
    rig.tell(transceiver, online);
    lost[transceiver] = !online;
  }
  std::vector<size_t> expected;
  for (size_t i = 0; i < 4; ++i)
    if (lost[i])
      expected.push_back(i);
  for (uint8_t tab = 0; tab <= 4; ++tab) {
    RC_LOG() << "tab " << int(tab) << " taken\n";
    rig.panel.select_tab_index(tab);
    RC_ASSERT(rig.red_tabs() == expected);
  }
}

TEST(panelset_sounder_panel_lost, a_lost_trawl_sonar_marks_its_tab_while_a_sounder_tab_is_shown) {
  s_lost_tabs_rig rig;
  rig.panel.select_tab_index(0);
  EXPECT_TRUE(rig.red_tabs().empty());
  rig.tell(3, false);
  EXPECT_EQ(rig.red_tabs(), std::vector<size_t>{3});
  EXPECT_TRUE(rig.panel.tab_marked_lost(rig.panel.tabs()[3].name));
  rig.tell(3, false); // told again: one mark
  rig.tell(2, true);  // another one's report
  EXPECT_EQ(rig.red_tabs(), std::vector<size_t>{3});
  rig.tell(3, true);
  EXPECT_TRUE(rig.red_tabs().empty());
  // Disconnected: no longer told.
  rig.panel.disconnect_delegates(&rig.snd, &rig.ctrl);
  rig.tell(1, false);
  EXPECT_TRUE(rig.red_tabs().empty());
  rig.panel.connect_delegates(&rig.snd, &rig.ctrl);
}
