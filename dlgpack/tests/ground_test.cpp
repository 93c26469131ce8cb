// The bottom-search page: what each channel's controls fire, what the page
// keeps and shows when the events come back, and depth output kept unique.
#include <gmock/gmock.h>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/ground_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/transceivers.h"
#include "platform/utf16.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_sounder::e_type_search;
using s_core::s_test::channel_name;
using s_core::s_test::s_fake_view;
using s_core::s_test::transceiver;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using ground_sub_dlg = CSubGroundDlg;
using channel_t = const s_gui::i_id_trn_channel*;

// Every bottom-search event of the sounder bundle, as text.
struct s_ground_journal {
  std::vector<std::string> events;
  void depth_out(channel_t channel, unsigned char value) {
    events.push_back("depth_out " + channel_name(channel) + " " + std::to_string(value));
  }
  void enable(channel_t channel, bool on) {
    events.push_back("enable " + channel_name(channel) + " " + std::to_string(on));
  }
  void type(channel_t channel, e_type_search type, signed char level) {
    events.push_back("type " + channel_name(channel) + " " + std::to_string(int(type)) + " " +
                     std::to_string(level));
  }
};

class ground_page : public testing::Test {
protected:
  ground_page() {
    page.open(view);
    page.connect_delegates(&sounder, &ctrl);
    // The journal after the page, as the application's handlers are.
    subscribe(sounder.s_set_depth_out_channel_dlgt, &journal, &s_ground_journal::depth_out);
    subscribe(sounder.s_enable_search_ground_dlgt, &journal, &s_ground_journal::enable);
    subscribe(sounder.s_set_type_search_ground_dlgt, &journal, &s_ground_journal::type);
    page.update_texts(&language);
    hf = view.children.at(0).view.get();
    lf = view.children.at(1).view.get();
  }
  ~ground_page() override {
    page.disconnect_delegates(&sounder, &ctrl);
    view.close();
  }

  void announce(const s_data::s_cfg_sounder_struct& cfg) {
    sounder.s_snd_installed_dlgt.invoke(cfg, true, 0);
    view.run_posted();
  }
  void select_tab(int index) { view.click_row(CGroundDlg::id_tabs, index); }
  // Fired from elsewhere (a profile applied).
  void depth_out(const wchar_t* id, int number, unsigned char value) {
    const s_gui::s_id_trn_channel channel(id, number);
    sounder.s_set_depth_out_channel_dlgt.invoke(&channel, value);
  }
  void enable(const wchar_t* id, int number, bool on) {
    const s_gui::s_id_trn_channel channel(id, number);
    sounder.s_enable_search_ground_dlgt.invoke(&channel, on);
  }
  void type(const wchar_t* id, int number, e_type_search type, signed char level) {
    const s_gui::s_id_trn_channel channel(id, number);
    sounder.s_set_type_search_ground_dlgt.invoke(&channel, type, level);
  }
  const s_prop_ground_search::s_channel& record(const wchar_t* id, int number) {
    return page.find_props(id)->channels[number];
  }

  CGroundDlg page;
  s_fake_view view{&page};
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  s_ground_journal journal;
  s_test::s_fake_language language;
  s_fake_view* hf = nullptr;
  s_fake_view* lf = nullptr;
};

TEST_F(ground_page, channels_side_by_side_hidden_until_a_transceiver_is_announced) {
  ASSERT_EQ(view.children.size(), 2u);
  EXPECT_EQ(view.children[0].template_id, ground_sub_dlg::template_id);
  EXPECT_EQ(view.children[0].parent_id, CGroundDlg::id_tabs);
  EXPECT_EQ(hf->window_x, 3);
  EXPECT_EQ(hf->window_y, 25);
  EXPECT_EQ(hf->window_width, 324 - 162 + 1);
  EXPECT_EQ(lf->window_x, 3 + 162 + 1);
  EXPECT_EQ(lf->window_width, hf->window_width);
  EXPECT_EQ(lf->window_height, 236);
  EXPECT_FALSE(hf->window_visible);
  EXPECT_FALSE(lf->window_visible);
  EXPECT_THAT((*hf)[ground_sub_dlg::id_type].items,
              ElementsAre(L"T:loc_search_adaptive", L"T:loc_search_by_level"));
  EXPECT_EQ((*hf)[ground_sub_dlg::id_depth_out].text, L"T:loc_enable_calc_ground_out");

  announce(transceiver(L"A", 1));
  EXPECT_TRUE(hf->window_visible);
  EXPECT_TRUE(lf->window_visible);
  for (s_fake_view* channel : {hf, lf}) {
    EXPECT_TRUE((*channel)[ground_sub_dlg::id_enable].checked);
    EXPECT_FALSE((*channel)[ground_sub_dlg::id_depth_out].checked);
    EXPECT_EQ((*channel)[ground_sub_dlg::id_type].selection, 0);
    EXPECT_EQ((*channel)[ground_sub_dlg::id_level].text, L"-12");
    EXPECT_FALSE((*channel)[ground_sub_dlg::id_level_spin].enabled);
    EXPECT_FALSE((*channel)[ground_sub_dlg::id_level].enabled);
  }
  EXPECT_EQ((*hf)[ground_sub_dlg::id_group].text, L"200 T:kHz");
  EXPECT_EQ((*lf)[ground_sub_dlg::id_group].text, L"50 T:kHz");
}

// A trawl channel is captioned with its transducers; a transceiver without
// a low channel shows only its high one.
TEST_F(ground_page, captions_by_channel_kind) {
  const std::pair<uint32_t, std::wstring> trawls[] = {
      {1, L"T:ts_down"}, {2, L"T:ts_down"}, {3, L"T:ts_up"}, {4, L"T:ts_duble"}};
  for (const auto& [trawl_type, caption] : trawls) {
    announce(transceiver(L"A", 1, 1, 1, trawl_type));
    EXPECT_EQ((*lf)[ground_sub_dlg::id_group].text, caption) << trawl_type;
    EXPECT_TRUE(lf->window_visible);
  }
  s_data::s_cfg_sounder_struct cfg = transceiver(L"A", 1);
  cfg.lf_frequency = 38000;
  announce(cfg);
  EXPECT_EQ((*lf)[ground_sub_dlg::id_group].text, L"38 T:kHz");
  cfg.lf_channel_kind = 0;
  announce(cfg);
  EXPECT_FALSE(lf->window_visible);
  EXPECT_TRUE(hf->window_visible);

  // New texts caption it at once.
  language.texts["kHz"] = L"kHz";
  page.update_texts(&language);
  EXPECT_EQ((*hf)[ground_sub_dlg::id_group].text, L"200 kHz");
}

// Each control fires for the channel it shows; the controls change only
// when the event comes back.
TEST_F(ground_page, controls_fire_for_their_channel) {
  announce(transceiver(L"A", 1));
  struct s_case {
    bool high;
    std::function<void(s_fake_view&)> act;
    std::string event;
  };
  const s_case cases[] = {
      {true, [](s_fake_view& v) { v.tick(ground_sub_dlg::id_enable, false); }, "enable A/1 0"},
      {false, [](s_fake_view& v) { v.tick(ground_sub_dlg::id_enable, false); }, "enable A/0 0"},
      {true, [](s_fake_view& v) { v.tick(ground_sub_dlg::id_depth_out, true); }, "depth_out A/1 1"},
      {false, [](s_fake_view& v) { v.choose(ground_sub_dlg::id_type, 1); }, "type A/0 1 -12"},
      {false, [](s_fake_view& v) { v.slide(ground_sub_dlg::id_level_spin, -13); }, "type A/0 1 -13"},
      {false, [](s_fake_view& v) { v.slide(ground_sub_dlg::id_level_spin, -12); }, "type A/0 1 -12"},
      {true, [](s_fake_view& v) { v.tick(ground_sub_dlg::id_enable, true); }, "enable A/1 1"},
  };
  for (const s_case& c : cases) {
    journal.events.clear();
    c.act(c.high ? *hf : *lf);
    EXPECT_THAT(journal.events, ElementsAre(c.event));
  }
  EXPECT_EQ((*lf)[ground_sub_dlg::id_level].text, L"-12");
  EXPECT_EQ((*lf)[ground_sub_dlg::id_level_spin].value, -12);
  EXPECT_TRUE((*lf)[ground_sub_dlg::id_level_spin].enabled);
  EXPECT_TRUE((*lf)[ground_sub_dlg::id_level].enabled);
  EXPECT_FALSE((*lf)[ground_sub_dlg::id_enable].checked);
  EXPECT_TRUE((*hf)[ground_sub_dlg::id_depth_out].checked);
  EXPECT_EQ(record(L"A", 0).type, e_type_search::by_level);
  EXPECT_EQ(record(L"A", 1).type, e_type_search::adaptive);

  // A type list without a selection (or with one past its items) names no
  // type: nothing is fired and the kept type is shown again.
  journal.events.clear();
  for (int selection : {-1, 2}) {
    lf->choose(ground_sub_dlg::id_type, selection);
    EXPECT_EQ((*lf)[ground_sub_dlg::id_type].selection, 1) << selection;
  }
  EXPECT_THAT(journal.events, IsEmpty());
}

TEST_F(ground_page, the_level_stays_within_minus_60_and_0) {
  announce(transceiver(L"A", 1));
  type(L"A", 1, e_type_search::by_level, -60);
  hf->slide(ground_sub_dlg::id_level_spin, -61);
  hf->slide(ground_sub_dlg::id_level_spin, -60); // no change
  type(L"A", 1, e_type_search::by_level, 0);
  hf->slide(ground_sub_dlg::id_level_spin, 1);
  EXPECT_THAT(journal.events, ElementsAre("type A/1 1 -60", "type A/1 1 0"));
  EXPECT_EQ((*hf)[ground_sub_dlg::id_level_spin].value, 0);
  EXPECT_EQ((*hf)[ground_sub_dlg::id_level].text, L"0");
  EXPECT_EQ((*hf)[ground_sub_dlg::id_level_spin].low, -60);
  EXPECT_EQ((*hf)[ground_sub_dlg::id_level_spin].high, 0);

  // Adaptive: the spin is off and the level kept.
  hf->choose(ground_sub_dlg::id_type, 0);
  EXPECT_EQ(journal.events.back(), "type A/1 0 0");
  EXPECT_FALSE((*hf)[ground_sub_dlg::id_level_spin].enabled);
  EXPECT_EQ((*hf)[ground_sub_dlg::id_level].text, L"0");
}

// A profile applied for a transceiver that is not shown is kept for it;
// events for transceivers not listed or other channels change nothing.
TEST_F(ground_page, events_from_elsewhere_are_kept_per_transceiver) {
  announce(transceiver(L"A", 1));
  announce(transceiver(L"B", 2));
  enable(L"B", 1, false);
  type(L"B", 0, e_type_search::by_level, -30);
  EXPECT_TRUE((*hf)[ground_sub_dlg::id_enable].checked);
  EXPECT_EQ((*lf)[ground_sub_dlg::id_level].text, L"-12");
  enable(L"Z", 1, false);
  enable(L"A", 2, false);
  type(L"A", -1, e_type_search::by_level, -40);
  EXPECT_TRUE(record(L"A", 0).enabled && record(L"A", 1).enabled);
  EXPECT_EQ(record(L"A", 0).level, -12);

  select_tab(1);
  EXPECT_FALSE((*hf)[ground_sub_dlg::id_enable].checked);
  EXPECT_EQ((*lf)[ground_sub_dlg::id_level].text, L"-30");
  EXPECT_EQ((*lf)[ground_sub_dlg::id_type].selection, 1);
}

// Sounder group: every channel but channel 0 of trawl transceivers; trawl
// group: channel 0 of trawl transceivers. One depth output in each.
TEST_F(ground_page, depth_output_stays_unique_within_its_group) {
  announce(transceiver(L"A", 1));
  announce(transceiver(L"B", 2, 1, 1, 2));
  announce(transceiver(L"C", 3));
  depth_out(L"A", 1, 1);
  depth_out(L"B", 0, 1);
  EXPECT_THAT(journal.events, ElementsAre("depth_out A/1 1", "depth_out B/0 1"));

  // The page switches the other off while the event is still being fired,
  // so the journal, after the page, hears that first.
  journal.events.clear();
  depth_out(L"C", 0, 1);
  EXPECT_THAT(journal.events, ElementsAre("depth_out A/1 0", "depth_out C/0 1"));
  journal.events.clear();
  depth_out(L"B", 1, 1);
  EXPECT_THAT(journal.events, ElementsAre("depth_out C/0 0", "depth_out B/1 1"));
  EXPECT_FALSE(record(L"A", 1).depth_out);
  EXPECT_FALSE(record(L"C", 0).depth_out);
  EXPECT_TRUE(record(L"B", 0).depth_out);
  EXPECT_TRUE(record(L"B", 1).depth_out);

  // The shown transceiver's box follows, and switching off fires nothing else.
  EXPECT_FALSE((*hf)[ground_sub_dlg::id_depth_out].checked);
  journal.events.clear();
  depth_out(L"B", 1, 0);
  depth_out(L"B", 1, 1); // nothing else is on in its group
  EXPECT_THAT(journal.events, ElementsAre("depth_out B/1 0", "depth_out B/1 1"));
}

TEST_F(ground_page, nothing_is_fired_once_disconnected) {
  announce(transceiver(L"A", 1));
  page.disconnect_delegates(&sounder, &ctrl);
  hf->tick(ground_sub_dlg::id_enable, false);
  lf->choose(ground_sub_dlg::id_type, 1);
  EXPECT_THAT(journal.events, IsEmpty());
  EXPECT_TRUE((*hf)[ground_sub_dlg::id_enable].checked);
  EXPECT_EQ((*lf)[ground_sub_dlg::id_type].selection, 0);
  page.connect_delegates(&sounder, &ctrl);
}

// The window goes with its sub-pages and tabs; what was posted is dropped.
TEST_F(ground_page, destroying_the_window_takes_the_sub_pages) {
  announce(transceiver(L"A", 1));
  sounder.s_snd_installed_dlgt.invoke(transceiver(L"B", 2), true, 0);
  view.close();
  EXPECT_TRUE(view.children.empty());
  EXPECT_THAT(view[CGroundDlg::id_tabs].tabs, IsEmpty());
  EXPECT_EQ(page.find_props(L"A"), nullptr);
}

} // namespace
