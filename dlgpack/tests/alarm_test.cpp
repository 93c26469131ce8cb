// The alarm page: its transceiver tabs and the sub-pages they show, what
// the sub-pages fire, what the events bring back, the sounds of the alarm
// folder, and the error list.
#include <gmock/gmock.h>

#include <thread>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/alarm_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/transceivers.h"
#include "platform/utf16.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_data::e_alarm_files_idx;
using s_core::s_data::s_message_struct;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

using strings = std::vector<std::string>;
using alarm_sounder_dlg = CSubAlarmSndDlg;
using alarm_trawl_dlg = CSubAlarmTrawlDlg;

// The sounder events the sub-pages fire, as text.
struct s_alarm_journal {
  strings events;
  using channel = const s_gui::i_id_trn_channel*;
  // Names appear as device/channel, for example SND1/1.
  static std::string of(channel c) { return s_test::channel_name(c); }
  void depth(channel c, int v) { events.push_back("depth " + of(c) + " " + std::to_string(v)); }
  void danger(channel c, int v) { events.push_back("danger " + of(c) + " " + std::to_string(v)); }
  void limits(channel c, int up, int down) {
    events.push_back("trawl " + of(c) + " " + std::to_string(up) + " " + std::to_string(down));
  }
  void file(channel c, e_alarm_files_idx k, const wchar_t* name) {
    // The list index is written as a number and the name in quotes, so "none" reads as ''.
    events.push_back("file " + of(c) + " " + std::to_string(int(k)) + " '" + s_platform::to_utf8(name) + "'");
  }
};

// A transceiver at 38 and 200 kHz, the frequencies the sub-pages' captions show.
s_data::s_cfg_sounder_struct tuned_transceiver(const wchar_t* id, uint32_t serial, uint32_t lf, uint32_t hf,
                                               uint32_t trawl_type = 0) {
  // lf and hf say which channels exist, as the tests use them: 1, 0 means a trawl transceiver
  // without a high channel. The frequencies are then fixed so the captions read 38 and 200.
  s_data::s_cfg_sounder_struct cfg = s_test::transceiver(id, serial, hf, lf, trawl_type);
  cfg.lf_frequency = 38000;
  cfg.hf_frequency = 200000;
  return cfg;
}

s_message_struct message(uint32_t code, const wchar_t* source, uint32_t flags, uint32_t value = 0) {
  s_message_struct m;
  m.code = code;
  m.text = source;
  m.flags = flags;
  m.value = value;
  // A fixed time, so every error row begins 06:05:04.
  m.hour = 6;
  m.minute = 5;
  m.second = 4;
  return m;
}
constexpr uint32_t active = s_message_struct::condition_report;
// A cleared report carries both flags, an active one only the report flag.
constexpr uint32_t cleared = s_message_struct::condition_report | s_message_struct::condition_cleared;

class alarm_page : public testing::Test {
protected:
  alarm_page() {
    // notes.txt is there so the *.wav search can be seen to leave it out.
    main.folders[L"/opt/kvr/Alarm/"] = {L"bell.wav", L"Horn.wav", L"siren.wav", L"notes.txt"};
    // The program folder is /opt/kvr/bin/, and the sounds are looked for in the Alarm folder
    // beside bin.
    page.load(L"/opt/kvr/bin/", &main);
    page.open(view);
    page.update_texts(&language);
    page.connect_delegates(&sounder, &ctrl);
    // The journal subscribes after the page connects. It records what the sub-pages fire.
    subscribe(sounder.s_enable_depth_alarm_snd_dlgt, &journal, &s_alarm_journal::depth);
    subscribe(sounder.s_enable_danger_depth_alarm_snd_dlgt, &journal, &s_alarm_journal::danger);
    subscribe(sounder.s_enable_depth_alarm_ts_dlgt, &journal, &s_alarm_journal::limits);
    subscribe(sounder.s_set_alarm_filename_dlgt, &journal, &s_alarm_journal::file);
  }
  ~alarm_page() override {
    page.disconnect_delegates(&sounder, &ctrl);
    view.close();
  }
  void announce(const s_data::s_cfg_sounder_struct& cfg, bool online = true, unsigned char is_new = 0) {
    sounder.s_snd_installed_dlgt.invoke(cfg, online, is_new);
    // Posted work runs at once, so an announcement is visible when this returns.
    view.run_posted();
  }
  void tell(const s_message_struct& m) {
    ctrl.s_message_dlgt.invoke(m);
    view.run_posted();
  }
  s_fake_view& sub(int template_id, int nth = 0) {
    int seen = 0;
    // The nth child with the template, in creation order. high is the first sounder sub-page and
    // low the second.
    for (auto& child : view.children)
      if (child.template_id == template_id && seen++ == nth)
        return *child.view;
    throw std::runtime_error("no sub-page");
  }
  s_fake_view& high() { return sub(alarm_sounder_dlg::template_id, 0); }
  s_fake_view& low() { return sub(alarm_sounder_dlg::template_id, 1); }
  s_fake_view& trawl_page() { return sub(alarm_trawl_dlg::template_id); }
  std::vector<bool> shown() {
    return {high().window_visible, low().window_visible, trawl_page().window_visible};
  }
  std::vector<std::wstring> rows() {
    std::vector<std::wstring> out;
    for (const auto& row : view[CAlarmDlg::id_errors].rows)
      out.push_back(row.at(0) + L" " + row.at(1));
    return out;
  }

  s_test::s_fake_main main;
  CAlarmDlg page;
  s_fake_view view{&page};
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  s_alarm_journal journal;
  s_test::s_fake_language language;
};

TEST_F(alarm_page, lists_the_sounds_of_the_alarm_folder_above_the_program_folder) {
  EXPECT_EQ(page.alarm_folder(), L"/opt/kvr/Alarm/");
  EXPECT_THAT(main.searches, ElementsAre(L"/opt/kvr/Alarm/*.wav"));
  EXPECT_THAT(page.sounds(), ElementsAre(L"bell.wav", L"Horn.wav", L"siren.wav"));
  // "none" comes first, looked up through the fake language, which prefixes T:. The sounds keep
  // the order the search listed them in, capitals included.
  EXPECT_THAT(high()[alarm_sounder_dlg::id_more_sound].items,
              ElementsAre(L"T:loc_none", L"bell.wav", L"Horn.wav", L"siren.wav"));
  EXPECT_THAT(trawl_page()[alarm_trawl_dlg::id_cable_sound].items,
              ElementsAre(L"T:loc_none", L"bell.wav", L"Horn.wav", L"siren.wav"));
  // An empty folder leaves "none" alone.
  page.load(L"/elsewhere/bin/", &main);
  // /elsewhere/Alarm/ holds no files in the fake, so only "none" remains.
  EXPECT_THAT(low()[alarm_sounder_dlg::id_danger_sound].items, ElementsAre(L"T:loc_none"));
}

// A listed name is a name under the folder: a path found outside it, or one
// that leads out of it, is never offered (and so never fired).
TEST(alarm_sounds, names_that_would_leave_the_alarm_folder_are_not_listed) {
  CAlarmDlg page;
  s_test::s_fake_main main;
  page.load(L"/opt/kvr/bin/", &main);
  for (const wchar_t* path : {L"/opt/kvr/Alarm/ok.wav", L"/opt/kvr/Alarm/../secret.wav", L"/etc/passwd.wav",
                              L"/opt/kvr/Alarm//abs.wav", L"/opt/kvr/Alarm/", L"/opt/kvr/Alarm/sub/deep.wav"})
    page.on_file_name(path);
  // Only names that stay below the folder are kept. ".." leads out, /etc is elsewhere, the double
  // slash would leave an absolute name, and the folder itself leaves an empty name.
  EXPECT_THAT(page.sounds(), ElementsAre(L"ok.wav", L"sub/deep.wav"));
}

TEST_F(alarm_page, a_tab_per_live_transceiver_and_its_channels_shown_by_kind) {
  announce(tuned_transceiver(L"SND1", 0x04030201, 1, 1));
  ASSERT_EQ(view.tab_count(CAlarmDlg::id_tabs), 1);
  // Each serial byte is shown in two decimal digits, lowest byte first: 0x04030201 gives 01 02 03
  // 04, and 0x0A0B0C0D gives 13 12 11 10.
  EXPECT_EQ(view[CAlarmDlg::id_tabs].tabs[0].text, L"1. 01020304");
  EXPECT_EQ(page.current(), L"SND1"); // the first tab selects itself
  EXPECT_THAT(shown(), ElementsAre(true, true, false));
  EXPECT_EQ(high()[alarm_sounder_dlg::id_group].text, L"200 T:kHz");
  EXPECT_EQ(low()[alarm_sounder_dlg::id_group].text, L"38 T:kHz");

  // The record player's transceivers are not the page's.
  announce(tuned_transceiver(L"PLAY", 7, 1, 1), true, 1);
  EXPECT_EQ(view.tab_count(CAlarmDlg::id_tabs), 1);

  // A trawl transceiver without a high channel.
  announce(tuned_transceiver(L"TS1", 0x0A0B0C0D, 1, 0, 3));
  EXPECT_EQ(view[CAlarmDlg::id_tabs].tabs[1].text, L"1. 13121110");
  view.click_row(CAlarmDlg::id_tabs, 1);
  EXPECT_EQ(page.current(), L"TS1");
  EXPECT_THAT(shown(), ElementsAre(false, false, true));
  EXPECT_EQ(trawl_page()[alarm_trawl_dlg::id_group].text, L"T:ts_up");

  // A transceiver that goes offline keeps its tab; one announced again
  // without channels hides them.
  announce(tuned_transceiver(L"TS1", 0x0A0B0C0D, 0, 0, 3), false);
  EXPECT_EQ(view.tab_count(CAlarmDlg::id_tabs), 2);
  EXPECT_THAT(shown(), ElementsAre(false, false, false));
}

// A profile applied at the start fires a transceiver's alarm values right
// after its announcement, or (an announcement handed over from another
// thread) before it is taken: either way the page shows them at once, and
// the next step goes on from them.
TEST_F(alarm_page, values_fired_around_the_announcement_are_shown_whichever_comes_first) {
  const s_gui::s_id_trn_channel high_channel(L"SND1", 1), low_channel(L"SND1", 0), trawl(L"TS1", 0);
  const auto apply = [&] {
    sounder.s_enable_danger_depth_alarm_snd_dlgt.invoke(&high_channel, 3);
    sounder.s_enable_depth_alarm_snd_dlgt.invoke(&high_channel, 25);
    sounder.s_set_alarm_filename_dlgt.invoke(&high_channel, e_alarm_files_idx::danger_depth, L"siren.wav");
    sounder.s_set_alarm_filename_dlgt.invoke(&low_channel, e_alarm_files_idx::depth_less, L"bell.wav");
    sounder.s_enable_depth_alarm_ts_dlgt.invoke(&trawl, 10, 40);
    sounder.s_set_alarm_filename_dlgt.invoke(&trawl, e_alarm_files_idx::trawl_up, L"Horn.wav");
  };
  const auto check = [&](const char* order) {
    SCOPED_TRACE(order);
    EXPECT_EQ(page.current(), L"SND1");
    EXPECT_EQ(high()[alarm_sounder_dlg::id_danger].text, L"3");
    EXPECT_EQ(high()[alarm_sounder_dlg::id_depth].text, L"25");
    // In the lists, 0 is "none", 1 bell, 2 Horn and 3 siren, so siren selects 3.
    EXPECT_EQ(high()[alarm_sounder_dlg::id_danger_sound].selection, 3);
    EXPECT_EQ(low()[alarm_sounder_dlg::id_less_sound].selection, 1);
    journal.events.clear();
    // Stepping from the kept 3 fires 4, so the page goes on from the value it was told.
    high().slide(alarm_sounder_dlg::id_danger_spin, 1);
    EXPECT_THAT(journal.events, ElementsAre("danger SND1/1 4"));
    view.click_row(CAlarmDlg::id_tabs, 1);
    EXPECT_EQ(trawl_page()[alarm_trawl_dlg::id_up].text, L"10");
    EXPECT_EQ(trawl_page()[alarm_trawl_dlg::id_down].text, L"40");
    EXPECT_EQ(trawl_page()[alarm_trawl_dlg::id_up_sound].selection, 2);
  };

  // On the UI thread, nothing run in between.
  sounder.s_snd_installed_dlgt.invoke(tuned_transceiver(L"SND1", 5, 1, 1), true, 0);
  sounder.s_snd_installed_dlgt.invoke(tuned_transceiver(L"TS1", 9, 1, 0, 3), true, 0);
  apply();
  check("announced, then the values");

  // The values first, the announcements from the dispatcher's thread.
  page.disconnect_delegates(&sounder, &ctrl);
  view.close();
  page.open(view);
  page.connect_delegates(&sounder, &ctrl);
  apply();
  // From another thread the announcements are only posted, so the values fired before them have to
  // wait.
  std::thread dispatcher([&] {
    sounder.s_snd_installed_dlgt.invoke(tuned_transceiver(L"SND1", 5, 1, 1), true, 0);
    sounder.s_snd_installed_dlgt.invoke(tuned_transceiver(L"TS1", 9, 1, 0, 3), true, 0);
  });
  dispatcher.join();
  EXPECT_EQ(view.tab_count(CAlarmDlg::id_tabs), 0);
  view.run_posted();
  check("the values, then announced");
}

// Values of transceivers that are never announced wait within a bound, and
// hold no tab.
TEST_F(alarm_page, values_of_transceivers_never_announced_wait_within_a_bound) {
  // Each fired value belongs to a device never announced, and these exceed the waiting bound by
  // five.
  for (size_t i = 0; i < CAlarmDlg::max_waiting + 5; ++i) {
    const std::wstring id = L"GHOST" + std::to_wstring(i);
    const s_gui::s_id_trn_channel channel(id.c_str(), 1);
    sounder.s_enable_danger_depth_alarm_snd_dlgt.invoke(&channel, 7);
  }
  announce(tuned_transceiver(L"GHOST0", 5, 1, 1));
  EXPECT_EQ(view.tab_count(CAlarmDlg::id_tabs), 1);
  // GHOST0 came first and found room, so its waiting 7 is shown once it is announced.
  EXPECT_EQ(high()[alarm_sounder_dlg::id_danger].text, L"7");
  // The last ones found no room: announced, they start from nothing.
  const std::wstring last = L"GHOST" + std::to_wstring(CAlarmDlg::max_waiting + 4);
  announce(tuned_transceiver(last.c_str(), 6, 1, 1));
  view.click_row(CAlarmDlg::id_tabs, 1);
  EXPECT_EQ(high()[alarm_sounder_dlg::id_danger].text, L"0");
}

TEST_F(alarm_page, a_tab_whose_serial_is_zero_selects_nothing) {
  announce(tuned_transceiver(L"SND1", 5, 1, 1));
  announce(tuned_transceiver(L"ZERO", 0, 1, 1));
  // The zero-serial tab's click leaves SND1 selected.
  view.click_row(CAlarmDlg::id_tabs, 1);
  EXPECT_EQ(page.current(), L"SND1");
}

// The up-downs step by one from the kept value; the edits change only when
// the event comes back.
TEST_F(alarm_page, spins_fire_within_their_limits_and_edits_follow_the_events) {
  announce(tuned_transceiver(L"SND1", 5, 1, 1));
  const s_gui::s_id_trn_channel high_channel(L"SND1", 1), low_channel(L"SND1", 0);
  // The up-down rests at 0 and its slide is a step from the kept value, so at depth 0 a step down
  // fires nothing.
  high().slide(alarm_sounder_dlg::id_depth_spin, -1); // 0 is not lowered
  EXPECT_TRUE(journal.events.empty());
  high().slide(alarm_sounder_dlg::id_depth_spin, 1);
  EXPECT_EQ(high()[alarm_sounder_dlg::id_depth_spin].value, 0); // the up-down rests again
  EXPECT_EQ(high()[alarm_sounder_dlg::id_depth].text, L"1");    // as it came back
  sounder.s_enable_depth_alarm_snd_dlgt.invoke(&high_channel, 1995);
  EXPECT_EQ(high()[alarm_sounder_dlg::id_depth].text, L"1995");
  journal.events.clear();
  // 1995 is the top here, so the step up fires nothing and the step down fires 1994.
  high().slide(alarm_sounder_dlg::id_depth_spin, 1); // 1995 is not raised
  high().slide(alarm_sounder_dlg::id_depth_spin, -1);
  low().slide(alarm_sounder_dlg::id_danger_spin, 1);
  EXPECT_THAT(journal.events, ElementsAre("depth SND1/1 1994", "danger SND1/0 1"));
  EXPECT_EQ(low()[alarm_sounder_dlg::id_danger].text, L"1");
  // Stepping low's danger fires for channel 0 only; high's danger stays 0.
  EXPECT_EQ(high()[alarm_sounder_dlg::id_danger].text, L"0");
}

TEST_F(alarm_page, trawl_limits_keep_the_upper_above_the_lower) {
  // Trawl type 1, with only a low channel.
  announce(tuned_transceiver(L"TS1", 9, 1, 0, 1));
  const s_gui::s_id_trn_channel channel(L"TS1", 0);
  sounder.s_enable_depth_alarm_ts_dlgt.invoke(&channel, 20, 21);
  EXPECT_EQ(trawl_page()[alarm_trawl_dlg::id_up].text, L"20");
  EXPECT_EQ(trawl_page()[alarm_trawl_dlg::id_down].text, L"21");
  const struct {
    int spin;
    int step;
    int up, down; // kept before the step
    std::string fired;
  } cases[] = {
      {alarm_trawl_dlg::id_up_spin, 1, 20, 21, "trawl TS1/0 21 22"},    // pushes the lower limit deeper
      {alarm_trawl_dlg::id_down_spin, -1, 20, 21, "trawl TS1/0 19 20"}, // pulls the upper limit up
      {alarm_trawl_dlg::id_up_spin, -1, 20, 21, "trawl TS1/0 19 21"},
      {alarm_trawl_dlg::id_down_spin, 1, 1994, 1995, "trawl TS1/0 1994 1995"}, // clamped
      {alarm_trawl_dlg::id_up_spin, -1, 0, 5, "trawl TS1/0 0 5"},
  };
  for (const auto& c : cases) {
    // The event sets the kept limits before each step, so each case starts from its own up and
    // down.
    sounder.s_enable_depth_alarm_ts_dlgt.invoke(&channel, c.up, c.down);
    journal.events.clear();
    trawl_page().slide(c.spin, c.step);
    EXPECT_THAT(journal.events, ElementsAre(c.fired)) << c.fired;
  }
}

// The sound of each list: the name chosen, or empty for "none".
TEST_F(alarm_page, sound_lists_fire_the_name_chosen_and_none_as_empty) {
  announce(tuned_transceiver(L"SND1", 5, 1, 1));
  announce(tuned_transceiver(L"TS1", 9, 1, 0, 2));
  // On the sounder lists, danger is index 2, more 0 and less 1, with entries 2 Horn, 1 bell and 0
  // "none" fired as ''. The trawl lists are indexes 3 to 7.
  high().choose(alarm_sounder_dlg::id_danger_sound, 2);
  high().choose(alarm_sounder_dlg::id_more_sound, 1);
  high().choose(alarm_sounder_dlg::id_less_sound, 0);
  // TS1 has trawl type 2, and its tab is clicked so the trawl sub-page is the one shown.
  view.click_row(CAlarmDlg::id_tabs, 1);
  const int lists[] = {alarm_trawl_dlg::id_up_sound, alarm_trawl_dlg::id_down_sound,
                       alarm_trawl_dlg::id_catch1_sound, alarm_trawl_dlg::id_catch2_sound,
                       alarm_trawl_dlg::id_cable_sound};
  for (int list : lists)
    trawl_page().choose(list, 3);
  EXPECT_THAT(journal.events,
              ElementsAre("file SND1/1 2 'Horn.wav'", "file SND1/1 0 'bell.wav'", "file SND1/1 1 ''",
                          "file TS1/0 3 'siren.wav'", "file TS1/0 4 'siren.wav'", "file TS1/0 5 'siren.wav'",
                          "file TS1/0 6 'siren.wav'", "file TS1/0 7 'siren.wav'"));
}

TEST_F(alarm_page, sound_names_that_come_back_select_their_entry) {
  announce(tuned_transceiver(L"SND1", 5, 1, 1));
  const s_gui::s_id_trn_channel high_channel(L"SND1", 1), low_channel(L"SND1", 0), other(L"SND2", 1);
  const struct {
    const s_gui::i_id_trn_channel* channel;
    e_alarm_files_idx index;
    const wchar_t* name;
    // Which sub-page's list the name lands in, and which entry it should select.
    int list_of_high, list_of_low; // -1: not that sub-page's
    int selected;
  } cases[] = {
      {&high_channel, e_alarm_files_idx::depth_more, L"horn.wav", alarm_sounder_dlg::id_more_sound, -1,
       2}, // case ignored
      {&high_channel, e_alarm_files_idx::depth_more, L"gone.wav", alarm_sounder_dlg::id_more_sound, -1,
       0}, // not there
      {&high_channel, e_alarm_files_idx::danger_depth, L"siren.wav", alarm_sounder_dlg::id_danger_sound, -1,
       3},
      {&high_channel, e_alarm_files_idx::danger_depth, L"", alarm_sounder_dlg::id_danger_sound, -1,
       0}, // none, not the first sound
      {&low_channel, e_alarm_files_idx::depth_less, L"bell.wav", -1, alarm_sounder_dlg::id_less_sound, 1},
  };
  for (const auto& c : cases) {
    sounder.s_set_alarm_filename_dlgt.invoke(c.channel, c.index, c.name);
    s_fake_view& shown_on = c.list_of_high >= 0 ? high() : low();
    const int list = c.list_of_high >= 0 ? c.list_of_high : c.list_of_low;
    EXPECT_EQ(shown_on[list].selection, c.selected) << s_platform::to_utf8(c.name);
  }
  // Another device, a trawl index on a sounder channel: nothing changes.
  sounder.s_set_alarm_filename_dlgt.invoke(&other, e_alarm_files_idx::depth_more, L"bell.wav");
  // A trawl index sent to a sounder channel selects nothing on either sub-page.
  sounder.s_set_alarm_filename_dlgt.invoke(&low_channel, e_alarm_files_idx::trawl_up, L"bell.wav");
  EXPECT_EQ(high()[alarm_sounder_dlg::id_more_sound].selection, 0);
  EXPECT_EQ(trawl_page()[alarm_trawl_dlg::id_up_sound].selection, 0);
}

TEST_F(alarm_page, the_error_list_holds_the_active_messages) {
  announce(tuned_transceiver(L"SND1", 0x04030201, 1, 1));
  // A text with one %s gets the source put in its place. Bad %d format %s is shown as it stands,
  // with the source after a space.
  language.texts["loc_error_lost_coord"] = L"Lost position (%s)";
  language.texts["loc_error_temp"] = L"Bad %d format %s";
  page.update_texts(&language);
  tell(message(30, L"GPS", active));
  tell(message(30, L"SND1", active));
  // The same code and source with another value makes a second row.
  tell(message(30, L"SND1", active, 7)); // another value: another row
  // A code with no text shows its number and, in parentheses, its source.
  tell(message(99, L"NMEA", active));
  // The source SND1 is shown as its transceiver's serial digits.
  tell(message(2, L"SND1", active));
  tell(message(31, L"GPS", cleared)); // cleared and never shown: nothing
  EXPECT_THAT(rows(), ElementsAre(L"06:05:04 Lost position (GPS)", L"06:05:04 Lost position (01020304)",
                                  L"06:05:04 Lost position (01020304)", L"06:05:04 99 (NMEA)",
                                  L"06:05:04 Bad %d format %s 01020304"));
  tell(message(30, L"GPS", cleared));
  tell(message(99, L"NMEA", cleared));
  // Clearing GPS and NMEA takes their two rows out of five.
  EXPECT_EQ(rows().size(), 3u);
  // Back again: a row at the end.
  tell(message(30, L"GPS", active));
  // A report active again is added as a new row at the end.
  EXPECT_EQ(rows().back(), L"06:05:04 Lost position (GPS)");
  EXPECT_THAT(view[CAlarmDlg::id_errors].headings,
              ElementsAre(L"T:loc_error_time_title", L"T:loc_error_desc_title"));
}

TEST_F(alarm_page, a_source_that_becomes_a_transceiver_shows_its_serial_and_long_ones_are_cut) {
  const std::wstring long_source(100, L'x');
  tell(message(30, L"SND9", active));
  tell(message(30, long_source.c_str(), active));
  // Before its announcement, SND9 shows as itself.
  EXPECT_EQ(rows().at(0), L"06:05:04 T:loc_error_lost_coord SND9");
  announce(tuned_transceiver(L"SND9", 0x01000000, 1, 1));
  language.texts["loc_error_lost_coord"] = L"Lost (%s)";
  page.update_texts(&language);
  // After the announcement and new texts, the existing row is redrawn with the serial, where
  // 0x01000000 reads 00000001.
  EXPECT_EQ(rows().at(0), L"06:05:04 Lost (00000001)");
  // A source 100 characters long is cut to 63.
  EXPECT_EQ(rows().at(1), L"06:05:04 Lost (" + std::wstring(63, L'x') + L")");
}

// Messages differing by value have no bound of their own: the kept ones
// stay within one.
TEST_F(alarm_page, the_messages_kept_have_a_bound) {
  for (uint32_t v = 0; v < s_alarm_error_list::max_kept + 10; ++v)
    tell(message(30, L"GPS", active, v));
  // Rows stop at the bound. Clearing values 0 to 4 below frees five, so those early ones were kept
  // and the excess was left out.
  EXPECT_EQ(rows().size(), s_alarm_error_list::max_kept);
  // Once some are cleared, new ones take their room.
  for (uint32_t v = 0; v < 5; ++v)
    tell(message(30, L"GPS", cleared, v));
  for (uint32_t v = 1000; v < 1003; ++v)
    tell(message(30, L"GPS", active, v));
  EXPECT_EQ(rows().size(), s_alarm_error_list::max_kept - 5 + 3);
}

// Announcements and messages from other threads reach the page on its own.
TEST_F(alarm_page, events_from_other_threads_wait_for_the_ui_thread) {
  std::thread dispatcher([&] {
    sounder.s_snd_installed_dlgt.invoke(tuned_transceiver(L"SND1", 5, 1, 1), true, 0);
    ctrl.s_message_dlgt.invoke(message(30, L"GPS", active));
  });
  dispatcher.join();
  // Until run_posted, neither the tab nor the row exists.
  EXPECT_EQ(view.tab_count(CAlarmDlg::id_tabs), 0);
  EXPECT_TRUE(view[CAlarmDlg::id_errors].rows.empty());
  view.run_posted();
  EXPECT_EQ(view.tab_count(CAlarmDlg::id_tabs), 1);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(alarm_page, the_window_going_takes_tabs_rows_and_sub_pages) {
  announce(tuned_transceiver(L"SND1", 5, 1, 1));
  tell(message(30, L"GPS", active));
  page.disconnect_delegates(&sounder, &ctrl);
  view.close();
  EXPECT_TRUE(view.children.empty());
  EXPECT_EQ(view.tab_count(CAlarmDlg::id_tabs), 0);
  EXPECT_TRUE(view[CAlarmDlg::id_errors].rows.empty());
  // An announcement after the window went is dropped.
  page.on_snd_installed(tuned_transceiver(L"SND2", 6, 1, 1), true, 0);
  EXPECT_EQ(view.posted_count(), 0u);
  // Reconnected because the fixture's destructor disconnects again.
  page.connect_delegates(&sounder, &ctrl);
}

} // namespace
