// What the application makes of a recording's accidents: a file read on the
// player's thread (play waits for it, the notice tells how far), a file
// refused or damaged (the notice says why, in the pack's words), a disk that
// fills while recording (the record button goes out, the notice names the
// file), and the views made again when a recording names its sounders late,
// told which of its sounders are lost.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "panelset/panels/s_gui_play_panel.h"
#include "shared/fourcc.h"
#include "tests/support/hub_recorder.h"
#include "viewshell/core/notice_texts.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/tests/app/app_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::Contains;
using testing::Not;

namespace {

class app_recordings : public app_fixture {
protected:
  void SetUp() override {
    app_fixture::SetUp();
    player = new s_test_device(devices, "PLAY");
    player->accepts_file = true;
    recorder = new s_test_device(devices, "REC");
    start(false, {{L"PLAYER", L"PLAY", player}, {L"RECORDER", L"REC", recorder}});
    for (const char* key : {"loc_msg_reading_file", "loc_msg_file_refused", "loc_msg_file_damaged",
                            "loc_msg_disk_full", "loc_msg_record_failed", "loc_reason_code"})
      main->language->texts[key] = std::wstring(key, key + std::strlen(key)) + L" [%s]";
    main->language->texts["loc_msg_reading_file"] = L"reading [%s] %d %%";
    main->language->texts["loc_msg_disk_full_not_started"] = L"loc_msg_disk_full_not_started";
    main->language->texts["loc_msg_file_refused"] = L"refused [%s] [%s]";
    main->language->texts["loc_msg_file_damaged"] = L"damaged [%s] [%s]";
    main->language->texts["loc_msg_file_cut"] = L"cut [%s] [%s] [%s]";
    main->language->texts["loc_msg_file_skipped"] = L"skipped [%s] [%s] [%s] [%s] [%d]";
    main->language->texts["loc_msg_mark_not_kept"] = L"not kept [%s]";
    for (const char* key : {"loc_reason_no_lines", "loc_reason_bad_marks", "loc_reason_bad_header"})
      main->language->texts[key] = std::wstring(key, key + std::strlen(key));
  }
  void TearDown() override {
    app_fixture::TearDown();
    app = nullptr;
    player->release();
    recorder->release();
  }

  void choose(const wchar_t* path) {
    s_clicked_button down(true);
    if (!app->screen().options_column->is_button_checked(21))
      app->on_button(&down, 21);
    app->ctrl_bundle().s_listfiles_dlgt.invoke(true);
    app->ctrl_bundle().s_choosed_file_dlgt.invoke(path);
  }
  // As the player's thread hands a sounder's report to the manager: a
  // sounder with its HF channel when `hf_kind` is not 0, and a low channel
  // of the trawl type given (0: a sounder's).
  void deliver(const wchar_t* source, uint32_t hf_kind, uint32_t trawl_type = 0) {
    s_data::s_cfg_sounder_struct c;
    c.source_id = source;
    c.hf_channel_kind = hf_kind;
    c.lf_channel_kind = 1;
    c.trawl_type = trawl_type;
    s_proto::i_packet* p = s_proto::create_packet(s_proto::packet_type::cfs1.code, 0, &c, sizeof c);
    app->manager().on_packet(p);
    p->release();
  }
  void report(const wchar_t* source, uint32_t hf_kind, uint32_t trawl_type = 0) {
    deliver(source, hf_kind, trawl_type);
    app->on_timer(true); // the manager's report, handed to the UI thread
    app->on_timer(true); // the views, after the report's event
  }
  void event(const wchar_t* name, s_variant* value) {
    app->events().on_device_event(L"PLAY", name, value);
    app->on_timer(true);
  }
  void event_code(const wchar_t* name, const char* code) {
    s_variant v;
    v.set_uint(fourcc(code[0], code[1], code[2], code[3]));
    event(name, &v);
  }
  // Whether the play panels' play button can be pressed.
  bool play_enabled() const {
    auto* p = static_cast<s_gui::s_gui_play_panel*>(app->screen().side_panels.play);
    return p->buttons().button(1000)->is_enabled();
  }
  // The notice's text as it was set last, or "" when it is hidden.
  std::string notice() const {
    auto* notice = static_cast<s_fake_title*>(app->screen().notice);
    if (!notice->is_visible())
      return "";
    const std::string prefix = notice->name + " text ";
    std::string last;
    for (const std::string& line : panel_journal())
      if (line.rfind(prefix, 0) == 0)
        last = line.substr(prefix.size());
    return last;
  }

  s_device_journal devices;
  s_test_device* player = nullptr;
  s_test_device* recorder = nullptr;
};

} // namespace

// The player says how far it has read, then that the file plays (damage
// met is told), or why it cannot; play waits for it.
TEST_F(app_recordings, a_chosen_file_is_read_before_it_plays_and_its_failures_are_told) {
  choose(L"/records/0612-1005-33.kvr");
  ASSERT_EQ(app->manager().get_work_mode(), s_echosounder_mgr::work_mode_player);
  EXPECT_THAT(devices.lines(), Contains("PLAY initial_packets"));
  EXPECT_FALSE(play_enabled()) << "play waits for the file";
  s_variant percent;
  percent.set_uchar(40);
  event(L"player_loading", &percent);
  EXPECT_EQ(notice(), "reading [0612-1005-33.kvr] 40 %");
  EXPECT_FALSE(play_enabled());
  s_variant none;
  none.set_uint(0);
  event(L"player_ready", &none);
  EXPECT_EQ(notice(), "");
  EXPECT_TRUE(play_enabled());

  struct s_case {
    const wchar_t* event;
    const char* code;
    const char* told;
    bool plays;
  };
  const s_case cases[] = {
      {L"player_ready", "NPEM", "damaged [0612-1005-33.kvr] [loc_reason_bad_marks]", true},
      {L"player_refused", "EKVR", "refused [0612-1005-33.kvr] [loc_reason_no_lines]", false},
      {L"player_refused", "NKVR", "refused [0612-1005-33.kvr] [loc_reason_bad_header]", false},
      {L"player_refused", "ZZZZ", "refused [0612-1005-33.kvr] [loc_reason_code [ZZZZ]]", false},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.code);
    choose(L"/records/0612-1005-33.kvr");
    EXPECT_EQ(notice(), "") << "a new choice takes the last notice away";
    event_code(c.event, c.code);
    EXPECT_EQ(notice(), c.told);
    EXPECT_EQ(play_enabled(), c.plays);
  }
  // A click on the notice takes it away, and nothing else.
  const s_gui::s_rect r = *app->screen().notice->get_rect();
  ASSERT_GT(r.width, 0);
  app->on_lbutton_down(r.x + r.width / 2, r.y + r.height / 2, 0);
  EXPECT_EQ(notice(), "");

  // A file the player does not take at the check is told too.
  player->accepts_file = false;
  choose(L"/records/cut.kvr");
  event_code(L"player_refused", "NKVR");
  EXPECT_EQ(notice(), "refused [cut.kvr] [loc_reason_bad_header]");
}

// Damage the player tells beyond its code: a file cut short (where it
// ends), damaged places read past (told again as play meets more), both at
// once; an event of damage while not in player mode changes nothing.
TEST_F(app_recordings, a_file_cut_short_and_places_met_while_playing_are_told) {
  const auto ready = [&](uint32_t code) {
    choose(L"/records/0612-1005-33.kvr");
    s_variant v;
    v.set_uint(code);
    event(L"player_ready", &v);
  };
  player->numbers = {{L"get_cut_offset", 1234567}, {L"get_cut_time", 83}};
  ready(fourcc("TKVR"));
  EXPECT_EQ(notice(), "cut [0612-1005-33.kvr] [00:01:23] [1234567]");
  EXPECT_TRUE(play_enabled());

  player->numbers.clear();
  ready(0);
  EXPECT_EQ(notice(), "") << "nothing met while reading";
  player->numbers = {{L"get_damage_places", 1},
                     {L"get_damage_offset", 5000},
                     {L"get_damage_time", 3725},
                     {L"get_damage_skipped", 96}};
  s_variant places;
  places.set_uint(1);
  event(L"player_damaged", &places);
  EXPECT_EQ(notice(), "skipped [0612-1005-33.kvr] [01:02:05] [5000] [96] [1]");
  player->numbers[L"get_damage_places"] = 2;
  player->numbers[L"get_damage_offset"] = 9000;
  event(L"player_damaged", &places);
  EXPECT_EQ(notice(), "skipped [0612-1005-33.kvr] [01:02:05] [9000] [96] [2]");

  player->numbers[L"get_cut_offset"] = 1234567;
  ready(fourcc("TKVR"));
  EXPECT_EQ(notice(), "cut [0612-1005-33.kvr] [00:00:00] [1234567]\n"
                      "skipped [0612-1005-33.kvr] [01:02:05] [9000] [96] [2]");

  app->on_lbutton_down(0, 0, 0);
  s_clicked_button up(false);
  app->on_button(&up, 21); // the player list ends
  ASSERT_NE(app->manager().get_work_mode(), s_echosounder_mgr::work_mode_player);
  event(L"player_damaged", &places);
  EXPECT_EQ(notice(), "");
}

// Every kind of damage met in one file is told at once: the places read
// past, a stored index that had to be rebuilt, the marks lost; a damaged
// companion of marks in its own words, when no mark was lost; marks that
// could not be read at all.
TEST_F(app_recordings, every_kind_of_damage_in_a_file_is_told_together) {
  main->language->texts["loc_msg_marks_lost"] = L"lost [%s] [%d]";
  main->language->texts["loc_msg_marks_unread"] = L"unread [%s]";
  for (const char* key : {"loc_reason_bad_index", "loc_reason_bad_marks_file", "loc_reason_bad_header",
                          "loc_reason_damaged_header"})
    main->language->texts[key] = std::wstring(key, key + std::strlen(key));
  const std::string skipped = "skipped [0612-1005-33.kvr] [00:00:09] [5000] [96] [1]";
  struct s_case {
    const char* what;
    const char* code;
    uint32_t places, lost, unread;
    std::string told;
  };
  const s_case cases[] = {
      {"places and lost marks", "RKVR", 1, 2, 0, skipped + "\nlost [0612-1005-33.kvr] [2]"},
      {"a rebuilt index and places", "IKVR", 1, 0, 0,
       skipped + "\ndamaged [0612-1005-33.kvr] [loc_reason_bad_index]"},
      {"a rebuilt index, places and lost marks", "IKVR", 1, 3, 0,
       skipped + "\ndamaged [0612-1005-33.kvr] [loc_reason_bad_index]\nlost [0612-1005-33.kvr] [3]"},
      {"lost marks of the file's table", "NPEM", 0, 1, 0, "lost [0612-1005-33.kvr] [1]"},
      {"a damaged companion, no mark lost", "JPEM", 0, 0, 0,
       "damaged [0612-1005-33.kvr] [loc_reason_bad_marks_file]"},
      {"a damaged header, its marks unread, places", "NKVR", 1, 0, 1,
       skipped + "\ndamaged [0612-1005-33.kvr] [loc_reason_damaged_header]\nunread [0612-1005-33.kvr]"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    player->numbers = {{L"get_damage_places", c.places},
                       {L"get_damage_offset", c.places ? 5000 : 0},
                       {L"get_damage_time", c.places ? 9 : 0},
                       {L"get_damage_skipped", c.places ? 96 : 0},
                       {L"get_marks_lost", c.lost},
                       {L"get_marks_unread", c.unread}};
    choose(L"/records/0612-1005-33.kvr");
    s_variant v;
    v.set_uint(fourcc(c.code[0], c.code[1], c.code[2], c.code[3]));
    event(L"player_ready", &v);
    EXPECT_EQ(notice(), c.told);
  }
}

// A mark the recorder cannot keep in the file it records is told, naming
// the file; recording goes on.
TEST_F(app_recordings, a_mark_the_recording_cannot_keep_is_told) {
  main->theme->set_variant(0);
  s_clicked_button down(true);
  app->on_button(&down, 7);
  app->on_button(&down, 2);
  s_variant file;
  file.set_wstring(L"/data/EchoData/0612-1005-33.kvr");
  app->events().on_device_event(L"REC", L"mark_not_kept", &file);
  app->on_timer(true);
  EXPECT_EQ(notice(), "not kept [0612-1005-33.kvr]");
  EXPECT_THAT(checked(2), testing::ElementsAre(1, 0, 1, 0)) << "still recording";
}

// A mark where no line is: told beside the click that set it, inside the
// echograms and clear of the pointer, wherever the click was; gone by
// itself six seconds later (a tick is asked for then). A notice that stands
// (recording stopped) is not taken by that time.
TEST_F(app_recordings, a_mark_not_kept_is_told_beside_the_click_and_goes_by_itself) {
  drawing.now = std::chrono::steady_clock::now();
  main->theme->set_variant(0);
  s_clicked_button down(true);
  app->on_button(&down, 7);
  app->on_button(&down, 2);
  s_variant file;
  file.set_wstring(L"/data/EchoData/0612-1005-33.kvr");
  const s_gui::s_rect area = *app->screen().sounder->get_rect();
  ASSERT_GT(area.width, 200);
  const struct {
    const char* where;
    int x, y;
  } clicks[] = {
      {"middle", area.x + area.width / 2, area.y + area.height / 2},
      {"left edge", area.x + 3, area.y + 40},
      {"right edge", area.x + area.width - 3, area.y + area.height / 3},
      {"bottom right", area.x + area.width - 10, area.y + area.height - 5},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.where);
    app->on_lbutton_down(click.x, click.y, 0);
    drawing.timed_asks.clear();
    app->events().on_device_event(L"REC", L"mark_not_kept", &file);
    app->on_timer(true);
    ASSERT_EQ(notice(), "not kept [0612-1005-33.kvr]");
    const s_gui::s_rect r = *app->screen().notice->get_rect();
    EXPECT_GE(r.x, area.x);
    EXPECT_LE(r.x + r.width, area.x + area.width);
    EXPECT_GE(r.y, area.y);
    EXPECT_LE(r.y + r.height, area.y + area.height);
    EXPECT_TRUE(r.x <= click.x && click.x < r.x + r.width) << "beside the click";
    EXPECT_TRUE(r.y > click.y || r.y + r.height < click.y) << "clear of the pointer";
    EXPECT_LE(std::min(std::abs(r.y - click.y), std::abs(r.y + r.height - click.y)), 40);
    EXPECT_THAT(drawing.timed_asks, testing::Contains(std::chrono::milliseconds(6000)));

    *drawing.now += std::chrono::milliseconds(5999);
    app->on_timer(true);
    EXPECT_EQ(notice(), "not kept [0612-1005-33.kvr]");
    *drawing.now += std::chrono::milliseconds(1);
    app->on_timer(true);
    EXPECT_EQ(notice(), "") << "gone by itself";
  }

  app->on_lbutton_down(clicks[0].x, clicks[0].y, 0);
  app->events().on_device_event(L"REC", L"mark_not_kept", &file);
  app->on_timer(true);
  s_variant stopped;
  stopped.set_wstring(L"/data/EchoData/0612-1005-33.kvr");
  app->events().on_device_event(L"REC", L"stop_recorder_disk_full", &stopped);
  app->on_timer(true);
  *drawing.now += std::chrono::seconds(7);
  app->on_timer(true);
  EXPECT_EQ(notice(), "loc_msg_disk_full [0612-1005-33.kvr]") << "a standing notice stays";
}

// What the operator sees of the notice after any run of recordings
// stopped (a standing notice), marks not kept (a passing one, for six
// seconds), time going by and clicks on the notice: the passing notice
// while it lasts, else the last standing one not clicked away. A passing
// notice never takes a standing one with it.
RC_GTEST_FIXTURE_PROP(app_recordings, a_standing_notice_is_seen_again_when_a_passing_one_ends, ()) {
  drawing.now = std::chrono::steady_clock::now();
  main->theme->set_variant(0);
  s_clicked_button down(true);
  app->on_button(&down, 7);
  app->on_button(&down, 2);
  std::optional<std::string> standing;
  std::optional<std::pair<std::string, std::chrono::steady_clock::time_point>> passing;
  const auto steps = *rc::gen::resize(
      24, rc::gen::nonEmpty(rc::gen::container<std::vector<std::pair<int, int>>>(rc::gen::pair(
              rc::gen::element(0, 1, 2, 3), rc::gen::element(0, 1, 999, 2999, 5999, 6000, 6001, 7500)))));
  for (const auto& [kind, n] : steps) {
    const std::wstring file = L"/data/EchoData/0612-1005-" + std::to_wstring(10 + n % 50) + L".kvr";
    const std::string name = "0612-1005-" + std::to_string(10 + n % 50) + ".kvr";
    s_variant value;
    value.set_wstring(file.c_str());
    switch (kind) {
    case 0:
      RC_LOG() << "the disk fills while recording " << name << "\n";
      app->events().on_device_event(L"REC", L"stop_recorder_disk_full", &value);
      standing = "loc_msg_disk_full [" + name + "]";
      passing.reset();
      break;
    case 1:
      RC_LOG() << "a mark " << name << " cannot keep\n";
      app->events().on_device_event(L"REC", L"mark_not_kept", &value);
      passing = std::make_pair("not kept [" + name + "]", *drawing.now + std::chrono::seconds(6));
      break;
    case 2:
      RC_LOG() << n << " ms go by\n";
      *drawing.now += std::chrono::milliseconds(n);
      if (passing && *drawing.now >= passing->second)
        passing.reset();
      break;
    default: {
      if (!app->screen().notice->is_visible())
        continue;
      RC_LOG() << "a click on the notice\n";
      const s_gui::s_rect r = *app->screen().notice->get_rect();
      app->on_lbutton_down(r.x + r.width / 2, r.y + r.height / 2, 0);
      app->on_lbutton_up(r.x + r.width / 2, r.y + r.height / 2, 0);
      if (passing)
        passing.reset();
      else
        standing.reset();
    }
    }
    app->on_timer(true);
    const std::string seen = passing ? passing->first : standing.value_or("");
    RC_LOG() << "  on the screen: \"" << notice() << "\"\n";
    RC_ASSERT(notice() == seen);
  }
}

// A full disk stops recording by itself: the record button goes out and
// the notice names the file; recording again takes the notice away.
TEST_F(app_recordings, a_recording_stopped_by_the_disk_is_told) {
  main->theme->set_variant(0); // the look that enables the record button
  s_clicked_button down(true);
  app->on_button(&down, 7); // pinging
  app->on_button(&down, 2);
  ASSERT_THAT(checked(2), testing::ElementsAre(1, 0, 1, 0));
  devices.take();
  struct s_case {
    const wchar_t* event;
    const wchar_t* file;
    const char* told;
  };
  const wchar_t* const path = L"/data/EchoData/0612-1005-33.kvr";
  for (const s_case& c : {s_case{L"stop_recorder_disk_full", path, "loc_msg_disk_full [0612-1005-33.kvr]"},
                          s_case{L"stop_recorder_failed", path, "loc_msg_record_failed [0612-1005-33.kvr]"},
                          // A full disk where no file could be started names none.
                          s_case{L"stop_recorder_disk_full", L"", "loc_msg_disk_full_not_started"}}) {
    s_variant file;
    file.set_wstring(c.file);
    app->events().on_device_event(L"REC", c.event, &file);
    app->on_timer(true);
    EXPECT_EQ(notice(), c.told);
    EXPECT_THAT(checked(2), testing::ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(devices.lines(), Contains("REC close"));
    app->on_button(&down, 2);
    EXPECT_EQ(notice(), "");
  }
}

// In player mode the views follow the sounders the recording names, as
// their reports come: a report read after the views were made makes them
// again; the same report again changes nothing.
TEST_F(app_recordings, views_are_made_again_when_a_recording_names_its_sounders_late) {
  choose(L"/records/a.kvr");
  app->on_timer(true);
  const auto added = [] {
    std::vector<std::string> out;
    for (const std::string& line : panel_journal())
      if (line.rfind("sounder add '", 0) == 0)
        out.push_back(line);
    return out;
  };
  panel_journal().clear();
  report(L"KTRB1", 0);
  EXPECT_THAT(added(), Contains(testing::StartsWith("sounder add 'KTRB1' 0 50000")));
  panel_journal().clear();
  report(L"KTRB1", 0);
  EXPECT_THAT(added(), testing::IsEmpty()) << "nothing new";
  report(L"KTRB1", 1); // its second channel
  EXPECT_THAT(added(), Contains(testing::StartsWith("sounder add 'KTRB1' 1 200000")));
  panel_journal().clear();
  report(L"KTRB2", 0); // a second sounder met while playing
  EXPECT_THAT(added(), Contains(testing::StartsWith("sounder add 'KTRB2' 0 50000")));

  // The player's thread reads a report while the views are being made (the
  // views of a file chosen again, its sounders reported one by one): the
  // views follow it all the same.
  auto* panel = static_cast<s_fake_sounder_panel*>(app->screen().sounder);
  choose(L"/records/b.kvr");
  app->on_timer(true);
  panel_journal().clear();
  bool delivered = false;
  panel->laid_out = [&] {
    if (!std::exchange(delivered, true))
      deliver(L"KTRB3", 0);
  };
  report(L"KTRB1", 0);
  panel->laid_out = nullptr;
  ASSERT_TRUE(delivered);
  app->on_timer(true);
  app->on_timer(true);
  EXPECT_THAT(added(), Contains(testing::StartsWith("sounder add 'KTRB3' 0 50000")))
      << "a report met while the views were made";
}

// Views made again while recordings play (another file, other sounders)
// take the profile's look, not the views' defaults: the palette of its
// light variant (dusk here), the ranges of its views (for a sounder the
// installation lacks, those of a view of its kind) and, with a trawl view
// among them, the trawl blocks.
TEST_F(app_recordings, views_made_again_take_the_profiles_look_and_the_trawl_blocks) {
  app->ctrl_bundle().s_chg_theme_dlgt.invoke(1, true);
  choose(L"/records/a.kvr");
  app->on_timer(true);
  report(L"KTRB1", 1);
  choose(L"/records/b.kvr");
  app->on_timer(true);
  s_hub_recorder fired(app->sounder_bundle(), app->ctrl_bundle());
  panel_journal().clear();
  report(L"KTRB7", 0, 3); // a trawl sonar the installation lacks

  const std::vector<std::string> journal = panel_journal();
  const auto added = std::find_if(journal.begin(), journal.end(), [](const std::string& line) {
    return line.rfind("sounder add 'KTRB7' 0", 0) == 0;
  });
  ASSERT_NE(added, journal.end());
  EXPECT_THAT(std::vector<std::string>(added, journal.end()), Contains("sounder palette blue_dusk_theme"));
  EXPECT_THAT(fired.take_matching("set_shift_range_trawl(KTRB7/0"), testing::SizeIs(2))
      << "the trawl view's ranges, up and down";
  EXPECT_TRUE(app->screen().side_panels.depth_trawl->is_visible());
  EXPECT_TRUE(app->screen().side_panels.catch_trawl->is_visible());
}

// A replayed sounder lost where the recording stands stays lost on views
// made again (another sounder of the recording reported): the new views are
// told at once, as the record player's sounder.
TEST_F(app_recordings, views_made_again_are_told_which_replayed_sounders_are_lost) {
  choose(L"/records/a.kvr");
  app->on_timer(true);
  report(L"KTRB1", 1);
  report(L"KTRB2", 1);
  s_hub_recorder fired(app->sounder_bundle(), app->ctrl_bundle());
  const s_gui::s_id_trn_channel hf{L"KTRB1", 1};
  for (uint64_t stamp = 0; stamp <= 1100; stamp += 100)
    app->sounder_bundle().s_set_history_packets_dlgt.invoke(&hf, stamp);
  app->on_timer(true);
  EXPECT_EQ(fired.take_matching("snd_installed"), (std::vector<std::string>{"snd_installed(KTRB2, 0, 1)"}));

  report(L"KTRB3", 1);
  EXPECT_THAT(fired.take_matching("snd_installed"), Contains("snd_installed(KTRB2, 0, 1)"));
}
