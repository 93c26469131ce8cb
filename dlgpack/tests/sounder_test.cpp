// The transceiver page and its channel sub-pages: the tabs and information
// of announced transceivers, which sub-pages show, what each control fires,
// and where each channel event lands.
#include <gmock/gmock.h>

#include <thread>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/sounder_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/transceivers.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using namespace s_core::s_sounder;
using s_core::s_test::channel_name;
using s_core::s_test::s_fake_view;
using s_core::s_test::transceiver;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using sounder_dlg = CSounderDlg;
using trn_sounder_dlg = CSubTrnSndDlg;
using trn_trawl_dlg = CSubTrnTrawlDlg;
using t_channel = const s_gui::i_id_trn_channel*;

// Writes down the events of the sounder bundle the page's controls fire, as
// text, after the page's own handlers have had them.
struct s_sounder_journal {
  // The events in the order they were fired, each as text such as "power KTR1/1 2".
  std::vector<std::string> events;
  void add(const std::string& text) { events.push_back(text); }
  void tvg(t_channel c, e_tvg_sd_state s) { add("tvg " + channel_name(c) + " " + std::to_string(int(s))); }
  void power(t_channel c, e_power_state s) { add("power " + channel_name(c) + " " + std::to_string(int(s))); }
  void fm(t_channel c, e_fm_state s) { add("fm " + channel_name(c) + " " + std::to_string(int(s))); }
  void add_12db(t_channel c, e_12db_state s) {
    add("12db " + channel_name(c) + " " + std::to_string(int(s)));
  }
  // " auto" is appended only when the auto flag is set: "gain T/0 7 auto".
  void gain(t_channel c, unsigned char g, bool a) {
    add("gain " + channel_name(c) + " " + std::to_string(g) + (a ? " auto" : ""));
  }
  void tvg_trawl(t_channel c, bool up, e_tvg_tr_state s) {
    add("tvg_trawl " + channel_name(c) + (up ? " up " : " down ") + std::to_string(int(s)));
  }
  void gain_trawl(t_channel c, bool up, e_gain_trawl_state s) {
    add("gain_trawl " + channel_name(c) + (up ? " up " : " down ") + std::to_string(int(s)));
  }
  void mode(t_channel c, e_trawl_mode m) { add("mode " + channel_name(c) + " " + std::to_string(int(m))); }
  void offset(int value) { add("offset " + std::to_string(value)); }
  // The unsigned char promotes to int in std::to_string, so the text reads "sync 1", not a
  // character.
  void sync(unsigned char on) { add("sync " + std::to_string(on)); }
};

class sounder_page : public testing::Test {
protected:
  // The window is made before the page connects, and the journal subscribes after it; texts come
  // from the fake language, which gives "T:" and the key for any text not set.
  sounder_page() {
    page.open(view);
    page.connect_delegates(&sounder, &ctrl);
    subscribe(sounder.s_set_tvg_dlgt, &journal, &s_sounder_journal::tvg);
    subscribe(sounder.s_set_power_dlgt, &journal, &s_sounder_journal::power);
    subscribe(sounder.s_set_fm_dlgt, &journal, &s_sounder_journal::fm);
    subscribe(sounder.s_set_12db_dlgt, &journal, &s_sounder_journal::add_12db);
    subscribe(sounder.s_set_gain_dlgt, &journal, &s_sounder_journal::gain);
    subscribe(sounder.s_set_tvg_trawl_dlgt, &journal, &s_sounder_journal::tvg_trawl);
    subscribe(sounder.s_set_gain_trawl_dlgt, &journal, &s_sounder_journal::gain_trawl);
    subscribe(sounder.s_set_trawl_mode_dlgt, &journal, &s_sounder_journal::mode);
    subscribe(sounder.s_set_dlt_pingrate_dlgt, &journal, &s_sounder_journal::offset);
    subscribe(sounder.s_external_sync_enable_dlgt, &journal, &s_sounder_journal::sync);
    page.update_texts(&language);
    // This runs whatever the page posted while being made or given texts, so each test starts from
    // the settled view.
    view.run_posted();
  }
  // The page leaves the bundles before its window goes.
  ~sounder_page() override {
    page.disconnect_delegates(&sounder, &ctrl);
    view.close();
  }

  // The posted work is run at once, so tabs and sub-pages reflect the announcement when the call
  // returns.
  void announce(const s_data::s_cfg_sounder_struct& cfg, bool online = true, unsigned char is_new = 0) {
    sounder.s_snd_installed_dlgt.invoke(cfg, online, is_new);
    view.run_posted();
  }
  void click_tab(int index) {
    view.click_row(sounder_dlg::id_tabs, index);
    view.run_posted();
  }
  // The sub-pages' views: left (channel 1), right (channel 0), trawl.
  s_fake_view& high() { return *view.children.at(0).view; }
  // The second sub-page, showing channel 0 of a sounder transceiver.
  s_fake_view& low() { return *view.children.at(1).view; }
  // Found by template id, since it shares the right slot with the low channel.
  s_fake_view& trawl_view() { return *view.child(trn_trawl_dlg::template_id); }
  std::vector<std::wstring> tab_texts() {
    std::vector<std::wstring> out;
    for (const auto& tab : view[sounder_dlg::id_tabs].tabs)
      out.push_back(tab.text);
    return out;
  }

  CSounderDlg page;
  s_fake_view view{&page};
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  s_sounder_journal journal;
  s_test::s_fake_language language;
};

TEST_F(sounder_page, makes_its_sub_pages_side_by_side_in_the_channels_area) {
  ASSERT_EQ(view.children.size(), 3u);
  EXPECT_EQ(view.children[0].template_id, trn_sounder_dlg::template_id);
  EXPECT_EQ(view.children[1].template_id, trn_sounder_dlg::template_id);
  EXPECT_EQ(view.children[2].template_id, trn_trawl_dlg::template_id);
  for (const auto& child : view.children)
    EXPECT_EQ(child.parent_id, sounder_dlg::id_channels);
  EXPECT_EQ(high().window_x, 0);
  // The low and trawl sub-pages share the right slot, and every sub-page is narrower than its slot
  // by the gap.
  EXPECT_EQ(low().window_x, sounder_dlg::sub_page_width);
  EXPECT_EQ(trawl_view().window_x, sounder_dlg::sub_page_width);
  for (s_fake_view* sub : {&high(), &low(), &trawl_view()})
    EXPECT_EQ(sub->window_width, sounder_dlg::sub_page_width - sounder_dlg::sub_page_gap);
  // The sounder gain slider tops out at 15 and the trawl one at 7.
  EXPECT_EQ(high()[trn_sounder_dlg::id_gain_slider].high, 15);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_gain_slider].high, 7);
  EXPECT_THAT(high()[trn_sounder_dlg::id_power].items,
              ElementsAre(L"T:loc_power_min", L"T:loc_power_norm", L"T:loc_power_max"));
  EXPECT_THAT(high()[trn_sounder_dlg::id_tvg].items,
              ElementsAre(L"T:loc_tvg_off", L"T:loc_tvg_min", L"T:loc_tvg_norm", L"T:loc_tvg_max"));
  EXPECT_THAT(trawl_view()[trn_trawl_dlg::id_mode].items,
              ElementsAre(L"T:loc_mode_trawl_up", L"T:loc_mode_trawl_down", L"T:loc_mode_trawl_up_down"));
  EXPECT_EQ(view[sounder_dlg::id_external_sync].text, L"T:loc_extern_sync");
  EXPECT_EQ(high()[trn_sounder_dlg::id_chirp].text, L"T:loc_chirp");
}

// The first transceiver is shown at once; later ones only add tabs. A tab
// shows the transceiver's name (the number its device id ends in) and the
// serial number's bytes, lowest first.
TEST_F(sounder_page, tabs_label_the_serial_numbers_and_the_first_transceiver_is_shown) {
  auto first = transceiver(L"KTR1", 0x68030201);
  first.version = 0x0105;
  first.crc = 0x00AB;
  first.hf_frequency = 120000;
  announce(first);
  // Serial 0x68030201 has bytes 01, 02, 03 and 0x68 = 104 from lowest to highest, giving
  // "010203104", with "1. " for the transceiver's number.
  EXPECT_THAT(tab_texts(), ElementsAre(L"1. 010203104"));
  EXPECT_EQ(view[sounder_dlg::id_tabs].tabs[0].data, 0x68030201);
  EXPECT_EQ(page.selected_id(), L"KTR1");
  EXPECT_EQ(view[sounder_dlg::id_serial].text, L"010203104");
  // Version 0x0105 shows as "1.05", and the CRC shows in hex with four digits.
  EXPECT_EQ(view[sounder_dlg::id_version].text, L"1.05");
  EXPECT_EQ(view[sounder_dlg::id_crc].text, L"0x00AB");
  EXPECT_TRUE(view[sounder_dlg::id_crc].enabled);
  EXPECT_TRUE(high().window_visible);
  // 120000 is shown in kHz, as 120.
  EXPECT_EQ(high()[trn_sounder_dlg::id_group].text, L"120 T:kHz");
  EXPECT_EQ(low()[trn_sounder_dlg::id_group].text, L"50 T:kHz");

  // A second transceiver adds a tab and leaves the selection on KTR1.
  announce(transceiver(L"KTR2", 0x04030201));
  EXPECT_THAT(tab_texts(), ElementsAre(L"1. 010203104", L"2. 01020304"));
  EXPECT_EQ(page.selected_id(), L"KTR1");
  click_tab(1);
  EXPECT_EQ(page.selected_id(), L"KTR2");
  EXPECT_EQ(view[sounder_dlg::id_serial].text, L"01020304");

  // Announced again: no second tab.
  announce(transceiver(L"KTR2", 0x04030201));
  // Announced again, the transceiver keeps its one tab.
  EXPECT_EQ(tab_texts().size(), 2u);
}

// Which channel sub-pages the selected transceiver shows.
TEST_F(sounder_page, the_sub_pages_shown_follow_the_channels_of_the_selected_transceiver) {
  // The channel kinds and trawl type announced, whether online, and which of the three sub-pages
  // should show.
  struct s_case {
    uint32_t hf_kind, lf_kind, trawl_type;
    bool online;
    bool high, low, trawl;
  };
  const s_case cases[] = {
      {1, 1, 0, true, true, true, false},    {1, 1, 2, true, true, false, true},
      {0, 2, 0, true, false, true, false},   {2, 0, 0, true, true, false, false},
      {1, 0, 3, true, true, false, false},   {0, 1, 4, true, false, false, true},
      {1, 1, 0, false, false, false, false},
  };
  // The index gives each case its own device (KTR1, KTR2, ...), serial number and tab, so each
  // case is a new transceiver.
  int index = 0;
  for (const s_case& c : cases) {
    SCOPED_TRACE(index);
    const std::wstring device = L"KTR" + std::to_wstring(index + 1);
    announce(transceiver(device.c_str(), uint32_t(index + 1), c.hf_kind, c.lf_kind, c.trawl_type), c.online);
    click_tab(index++);
    EXPECT_EQ(page.selected_id(), device);
    EXPECT_EQ(high().window_visible, c.high);
    EXPECT_EQ(low().window_visible, c.low);
    EXPECT_EQ(trawl_view().window_visible, c.trawl);
    // An offline transceiver shows no sub-page and greys its serial and version.
    EXPECT_EQ(view[sounder_dlg::id_serial].enabled, c.online);
    EXPECT_EQ(view[sounder_dlg::id_version].enabled, c.online);
  }
}

// A transceiver in trawl mode starts with the transducer's mode: up for
// the one looking up (type 3), down otherwise; only a change of the type
// fires again. What the record-file player announces is not listed.
TEST_F(sounder_page, announcing_a_trawl_transducer_fires_its_mode) {
  announce(transceiver(L"A", 1, 1, 1, 3));
  announce(transceiver(L"B", 2, 1, 1, 2));
  announce(transceiver(L"C", 3, 1, 1, 4));
  announce(transceiver(L"D", 4, 1, 1, 0));
  // Type 3 fires mode 0, types 2 and 4 fire mode 1, and type 0 fires nothing, each on channel 0.
  EXPECT_THAT(journal.events, ElementsAre("mode A/0 0", "mode B/0 1", "mode C/0 1"));
  journal.events.clear();
  announce(transceiver(L"A", 1, 1, 1, 4));
  announce(transceiver(L"A", 1, 1, 1, 4));
  announce(transceiver(L"A", 1, 1, 1, 0));
  announce(transceiver(L"P", 9, 1, 1, 3), true, 1);
  // A changing from 3 to 4 fires mode 1; 4 again and then 0 fire nothing; P, announced with the
  // last argument 1, fires nothing and adds no tab, leaving four.
  EXPECT_THAT(journal.events, ElementsAre("mode A/0 1"));
  EXPECT_EQ(tab_texts().size(), 4u);
}

// Each control fires its event on the channel it shows, and shows the
// value only once the event has come back (here at once: the page hears
// the bundle it fires on).
TEST_F(sounder_page, sounder_controls_fire_on_their_channel) {
  // The transceiver announced here has two sounder channels.
  announce(transceiver(L"KTR1", 1));
  high().choose(trn_sounder_dlg::id_tvg, 2);
  high().choose(trn_sounder_dlg::id_power, 1);
  high().tick(trn_sounder_dlg::id_chirp, true);
  high().tick(trn_sounder_dlg::id_chirp, false); // chirp came back on: fires off
  high().tick(trn_sounder_dlg::id_add_12db, true);
  // Slider value 0 is gain 15 - 0 = 15.
  high().slide(trn_sounder_dlg::id_gain_slider, 0);
  high().slide(trn_sounder_dlg::id_gain_slider, 0); // no change: nothing
  // Turning auto on fires the gain again, now with auto.
  high().tick(trn_sounder_dlg::id_auto_gain, true);
  low().choose(trn_sounder_dlg::id_power, 2);
  // Slider 12 is gain 15 - 12 = 3, shown as "4"; the text is the gain plus one.
  low().slide(trn_sounder_dlg::id_gain_slider, 12);
  EXPECT_THAT(journal.events,
              ElementsAre("tvg KTR1/1 2", "power KTR1/1 1", "fm KTR1/1 1", "fm KTR1/1 0", "12db KTR1/1 1",
                          "gain KTR1/1 15", "gain KTR1/1 15 auto", "power KTR1/0 2", "gain KTR1/0 3"));
  EXPECT_EQ(high()[trn_sounder_dlg::id_gain].text, L"16");
  EXPECT_EQ(high()[trn_sounder_dlg::id_gain_slider].value, 0);
  EXPECT_TRUE(high()[trn_sounder_dlg::id_auto_gain].checked);
  EXPECT_EQ(high()[trn_sounder_dlg::id_tvg].selection, 2);
  EXPECT_EQ(low()[trn_sounder_dlg::id_power].selection, 2);
  EXPECT_EQ(low()[trn_sounder_dlg::id_gain].text, L"4");
  // Each sub-page keeps its own channel's values.
  EXPECT_EQ(high()[trn_sounder_dlg::id_power].selection, 1); // the other channel kept its own
}

TEST_F(sounder_page, trawl_controls_fire_on_channel_0) {
  announce(transceiver(L"T", 1, 1, 1, 4));
  // Announcing type 4 fired mode 1, which is dropped here.
  journal.events.clear();
  trawl_view().choose(trn_trawl_dlg::id_tvg_up, 2);
  trawl_view().choose(trn_trawl_dlg::id_tvg_down, 1);
  trawl_view().choose(trn_trawl_dlg::id_gain_up, 0);
  trawl_view().choose(trn_trawl_dlg::id_gain_down, 2);
  trawl_view().choose(trn_trawl_dlg::id_mode, 2);
  trawl_view().tick(trn_trawl_dlg::id_add_12db, true);
  // The trawl slider's top, 0, is gain 7 - 0 = 7, shown as "8".
  trawl_view().slide(trn_trawl_dlg::id_gain_slider, 0);
  trawl_view().tick(trn_trawl_dlg::id_auto_gain, true);
  EXPECT_THAT(journal.events, ElementsAre("tvg_trawl T/0 up 2", "tvg_trawl T/0 down 1", "gain_trawl T/0 up 0",
                                          "gain_trawl T/0 down 2", "mode T/0 2", "12db T/0 1", "gain T/0 7",
                                          "gain T/0 7 auto"));
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_tvg_up].selection, 2);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_gain_down].selection, 2);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_mode].selection, 2);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_gain].text, L"8");
  EXPECT_TRUE(trawl_view()[trn_trawl_dlg::id_add_12db].checked);
}

// Channel events from elsewhere land on the channel they name, as the
// transceiver's mode has it; the others are ignored.
TEST_F(sounder_page, channel_events_land_on_the_channel_they_name) {
  announce(transceiver(L"S", 1));
  announce(transceiver(L"T", 2, 1, 1, 2));
  // X has never been announced.
  const s_gui::s_id_trn_channel s1(L"S", 1), s0(L"S", 0), t1(L"T", 1), t0(L"T", 0), other(L"X", 0);
  sounder.s_set_power_dlgt.invoke(&s1, e_power_state::maximum);
  sounder.s_set_power_dlgt.invoke(&s0, e_power_state::normal);
  // S has no trawl channel, so this event finds no control.
  sounder.s_set_tvg_trawl_dlgt.invoke(&s0, true, e_tvg_tr_state::maximum); // no trawl channel
  sounder.s_set_power_dlgt.invoke(&t0, e_power_state::maximum);            // a trawl channel has none
  sounder.s_set_gain_dlgt.invoke(&t0, 3, true);
  sounder.s_set_tvg_trawl_dlgt.invoke(&t0, false, e_tvg_tr_state::normal);
  sounder.s_set_gain_trawl_dlgt.invoke(&t0, true, e_gain_trawl_state::maximum);
  sounder.s_set_trawl_mode_dlgt.invoke(&t0, e_trawl_mode::upper_lower);
  sounder.s_set_fm_dlgt.invoke(&t1, e_fm_state::on);
  sounder.s_set_gain_dlgt.invoke(&other, 9, false); // no such transceiver
  // Any posted work runs before the views are read.
  view.run_posted();

  // S is shown.
  EXPECT_EQ(high()[trn_sounder_dlg::id_power].selection, 2);
  EXPECT_EQ(low()[trn_sounder_dlg::id_power].selection, 1);
  EXPECT_FALSE(high()[trn_sounder_dlg::id_chirp].checked);

  click_tab(1);
  EXPECT_TRUE(high()[trn_sounder_dlg::id_chirp].checked);
  // T's channel 1 never had its power set, so it still shows the first item.
  EXPECT_EQ(high()[trn_sounder_dlg::id_power].selection, 0);
  // Type 2 shows the trawl sub-page in the low channel's place.
  EXPECT_FALSE(low().window_visible);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_gain].text, L"4");
  EXPECT_TRUE(trawl_view()[trn_trawl_dlg::id_auto_gain].checked);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_tvg_down].selection, 1);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_gain_up].selection, 2);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_mode].selection, 2);

  // Back on S: its low channel kept the power it had.
  click_tab(0);
  // Switching tabs does not lose the values set on each channel.
  EXPECT_EQ(low()[trn_sounder_dlg::id_power].selection, 1);
}

TEST_F(sounder_page, a_trawl_gain_above_the_sliders_top_shows_as_its_top) {
  announce(transceiver(L"T", 1, 1, 1, 4));
  const s_gui::s_id_trn_channel t0(L"T", 0);
  // 9 is above the trawl slider's top of 7.
  sounder.s_set_gain_dlgt.invoke(&t0, 9, false);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_gain_slider].value, 0);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_gain].text, L"8");
  // Kept as 7: the slider at the top is no change.
  trawl_view().slide(trn_trawl_dlg::id_gain_slider, 0);
  // The mode event comes from the announcement and the gain event from the invoke itself; the
  // slide back to the top fires nothing, since the value it stands for is still 7.
  EXPECT_THAT(journal.events, ElementsAre("mode T/0 1", "gain T/0 9"));
}

// The trawl sub-page shows the transducers of the trawl type, with its
// caption; other types leave both as they were.
TEST_F(sounder_page, the_trawl_type_decides_which_transducers_show) {
  struct s_case {
    uint32_t type;
    const wchar_t* caption;
    bool upper, lower, mode;
  };
  // Type 7 comes after type 2 and keeps type 2's lower transducers and caption.
  const s_case cases[] = {
      {4, L"T:ts_duble", true, true, true},  {1, L"T:ts_down", false, false, false},
      {3, L"T:ts_up", true, false, false},   {2, L"T:ts_down", false, true, false},
      {7, L"T:ts_down", false, true, false},
  };
  // Starting from type 4, every transducer and the mode are shown.
  announce(transceiver(L"T", 1, 1, 1, 4));
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.type);
    announce(transceiver(L"T", 1, 1, 1, c.type));
    s_fake_view& v = trawl_view();
    EXPECT_EQ(v[trn_trawl_dlg::id_group].text, c.caption);
    for (int control : {trn_trawl_dlg::id_tvg_up, trn_trawl_dlg::id_tvg_up_label, trn_trawl_dlg::id_gain_up,
                        trn_trawl_dlg::id_gain_up_label})
      EXPECT_EQ(v[control].shown, c.upper) << control;
    for (int control : {trn_trawl_dlg::id_tvg_down, trn_trawl_dlg::id_tvg_down_label,
                        trn_trawl_dlg::id_gain_down, trn_trawl_dlg::id_gain_down_label})
      EXPECT_EQ(v[control].shown, c.lower) << control;
    EXPECT_EQ(v[trn_trawl_dlg::id_mode].shown, c.mode);
    EXPECT_EQ(v[trn_trawl_dlg::id_mode_label].shown, c.mode);
  }
}

// The ping rate shown is the range's plus the offset; the slider fires the
// offset and the check box the other synchronisation state.
TEST_F(sounder_page, ping_rate_and_external_synchronisation) {
  // 600 is a range ping rate of 100 plus the slider's offset of 500, on a slider running from 0 to
  // 900.
  EXPECT_EQ(view[sounder_dlg::id_ping_rate].text, L"600");
  EXPECT_EQ(view[sounder_dlg::id_ping_slider].value, 500);
  EXPECT_EQ(view[sounder_dlg::id_ping_slider].low, 0);
  EXPECT_EQ(view[sounder_dlg::id_ping_slider].high, 900);
  // The offset becomes 300, so the rate shown is 100 + 300 = 400.
  view.slide(sounder_dlg::id_ping_slider, 300);
  view.run_posted();
  EXPECT_EQ(view[sounder_dlg::id_ping_rate].text, L"400");
  // The range ping rate from another thread: shown once the UI thread runs.
  std::thread([this] { sounder.s_set_range_pingrate_dlgt.invoke(250); }).join();
  EXPECT_EQ(view[sounder_dlg::id_ping_rate].text, L"400");
  view.run_posted();
  EXPECT_EQ(view[sounder_dlg::id_ping_rate].text, L"550");

  // Each tick fires the other state and the page shows the state that comes back.
  view.tick(sounder_dlg::id_external_sync, true);
  view.run_posted();
  view.tick(sounder_dlg::id_external_sync, false);
  view.run_posted();
  EXPECT_FALSE(view[sounder_dlg::id_external_sync].checked);
  // The journal writes this down too, as the fourth sync.
  sounder.s_external_sync_enable_dlgt.invoke(1); // from a profile
  view.run_posted();
  EXPECT_TRUE(view[sounder_dlg::id_external_sync].checked);
  EXPECT_THAT(journal.events, ElementsAre("offset 300", "sync 1", "sync 0", "sync 1"));
}

// While a recording plays the ping rate and the channels cannot be changed.
TEST_F(sounder_page, playing_disables_the_ping_rate_and_the_channels) {
  announce(transceiver(L"T", 1, 1, 1, 4));
  // Playing disables the ping slider and every channel control on all three sub-pages, and
  // stopping enables them again.
  ctrl.s_player_enable_dlgt.invoke(true);
  EXPECT_FALSE(view[sounder_dlg::id_ping_slider].enabled);
  for (s_fake_view* v : {&high(), &low()})
    for (int control :
         {trn_sounder_dlg::id_tvg, trn_sounder_dlg::id_power, trn_sounder_dlg::id_chirp,
          trn_sounder_dlg::id_add_12db, trn_sounder_dlg::id_gain_slider, trn_sounder_dlg::id_auto_gain})
      EXPECT_FALSE((*v)[control].enabled) << control;
  for (int control : {trn_trawl_dlg::id_tvg_up, trn_trawl_dlg::id_tvg_down, trn_trawl_dlg::id_gain_up,
                      trn_trawl_dlg::id_gain_down, trn_trawl_dlg::id_mode, trn_trawl_dlg::id_add_12db,
                      trn_trawl_dlg::id_gain_slider, trn_trawl_dlg::id_auto_gain})
    EXPECT_FALSE(trawl_view()[control].enabled) << control;
  ctrl.s_player_enable_dlgt.invoke(false);
  EXPECT_TRUE(view[sounder_dlg::id_ping_slider].enabled);
  EXPECT_TRUE(trawl_view()[trn_trawl_dlg::id_mode].enabled);
  EXPECT_TRUE(high()[trn_sounder_dlg::id_gain_slider].enabled);
}

// Announcements also come from the packet store's and the one-second
// threads: the records and tabs change only on the UI thread.
TEST_F(sounder_page, announcements_from_other_threads_wait_for_the_ui_thread) {
  // Three announcements from another thread produce no tab until the posted work runs.
  std::thread([this] {
    for (uint32_t serial = 1; serial <= 3; ++serial)
      sounder.s_snd_installed_dlgt.invoke(transceiver((L"K" + std::to_wstring(serial)).c_str(), serial), true,
                                          0);
  }).join();
  EXPECT_THAT(tab_texts(), IsEmpty());
  view.run_posted();
  EXPECT_EQ(tab_texts().size(), 3u);
  // The first announced transceiver is shown.
  EXPECT_EQ(page.selected_id(), L"K1");
  // Declared lost from the one-second thread.
  std::thread([this] { sounder.s_snd_installed_dlgt.invoke(transceiver(L"K1", 1), false, 0); }).join();
  view.run_posted();
  EXPECT_FALSE(high().window_visible);
  EXPECT_FALSE(view[sounder_dlg::id_serial].enabled);
}

TEST_F(sounder_page, new_texts_keep_the_lists_selections_and_the_captions_follow) {
  announce(transceiver(L"T", 1, 1, 1, 3));
  announce(transceiver(L"S", 2));
  const s_gui::s_id_trn_channel s1(L"S", 1);
  click_tab(1);
  // S's channel 1 gets TVG normal, the third item.
  sounder.s_set_tvg_dlgt.invoke(&s1, e_tvg_sd_state::normal);
  language.texts["kHz"] = L"кГц";
  page.update_texts(&language);
  EXPECT_EQ(high()[trn_sounder_dlg::id_tvg].selection, 2);
  // The list keeps its selection across new texts, and the caption uses the new unit text.
  EXPECT_EQ(high()[trn_sounder_dlg::id_group].text, L"200 кГц");
  click_tab(0);
  language.texts["ts_up"] = L"Up";
  page.update_texts(&language);
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_group].text, L"Up");
  // T, of type 3, started in mode 0, which the new texts keep.
  EXPECT_EQ(trawl_view()[trn_trawl_dlg::id_mode].selection, 0);
}

TEST_F(sounder_page, its_window_going_takes_the_transceivers_and_sub_pages) {
  announce(transceiver(L"S", 1));
  // Closing the window empties the sub-pages, the tabs and the selection.
  view.close();
  EXPECT_THAT(view.children, IsEmpty());
  EXPECT_THAT(tab_texts(), IsEmpty());
  EXPECT_TRUE(page.selected_id().empty());
  // Events find nothing and nothing to show them in.
  const s_gui::s_id_trn_channel s1(L"S", 1);
  sounder.s_set_gain_dlgt.invoke(&s1, 5, false);
  announce(transceiver(L"S", 1));
  // An announcement after the window has gone still adds no tab.
  EXPECT_THAT(tab_texts(), IsEmpty());
}

TEST_F(sounder_page, nothing_is_heard_or_fired_once_disconnected) {
  announce(transceiver(L"S", 1));
  page.disconnect_delegates(&sounder, &ctrl);
  high().choose(trn_sounder_dlg::id_power, 2);
  view.slide(sounder_dlg::id_ping_slider, 100);
  const s_gui::s_id_trn_channel s1(L"S", 1);
  sounder.s_set_power_dlgt.invoke(&s1, e_power_state::normal);
  announce(transceiver(L"Q", 2));
  // Only the test's own invoke reaches the journal; the operator's choice and slide fired nothing.
  EXPECT_THAT(journal.events, ElementsAre("power S/1 1"));
  // The page no longer hears the power event, so the choice stays.
  EXPECT_EQ(high()[trn_sounder_dlg::id_power].selection, 2); // as the operator left it
  EXPECT_EQ(tab_texts().size(), 1u);
  // The fixture's destructor disconnects again, so the page is reconnected here.
  page.connect_delegates(&sounder, &ctrl);
}

} // namespace
