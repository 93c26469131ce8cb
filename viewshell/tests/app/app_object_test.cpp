// The application object over fakes: its start-up and shutdown, the drawing
// tick, the docked dialogs, device and packet events, buttons and modes.
#include <gmock/gmock.h>

#include <map>

#include "panelset/controls/i_gui_button_ctrl.h"
#include "shared/color_schemes.h"
#include "shared/s_data_navigation.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "viewshell/core/profile_blob.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/tests/app/app_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::Contains;
using testing::ElementsAre;
using testing::IsSubsetOf;
using testing::Not;

namespace {

// What the application did at its shutdown, in order. The services' own
// releases follow the main controller's (it holds them), so only whether
// each went is told apart: `released` counts them.
std::vector<std::string> shutdown_lines(const s_life& life, int* released = nullptr) {
  std::vector<std::string> out;
  int count = 0;
  for (const std::string& l : life.lines) {
    if (l == "main released" || l.find(" done") != std::string::npos || l.rfind("profile save", 0) == 0 ||
        l.rfind("unlisten", 0) == 0)
      out.push_back(l);
    else if (l.find(" released") != std::string::npos)
      ++count;
  }
  if (released)
    *released = count;
  return out;
}

class app_object : public app_fixture {};

TEST_F(app_object, a_failed_start_gives_back_what_it_took_and_keeps_the_operators_profile) {
  s_log_capture log;
  const std::string bin_folder = s_platform::to_utf8(bin());
  const std::string cannot = "The display cannot start: ";
  struct s_case {
    e_fail fail;
    bool dialogs;
    bool init_ok;
    std::vector<std::string> shutdown;
    int released; // services the controller had made
    std::string box;
  };
  const s_case cases[] = {
      {e_fail::create, true, false, {}, 0, cannot + "its core could not be made."},
      {e_fail::init, true, false, {"main released"}, 0, cannot + "its core could not be made."},
      {e_fail::init_configuration,
       true,
       false,
       {"main released"},
       1,
       cannot + "the configuration file '" + bin_folder + "configuration.xml' is missing or cannot be read."},
      {e_fail::init_language,
       true,
       false,
       {"main released"},
       4,
       cannot + "the language module named in '" + bin_folder + "configuration.xml' cannot be loaded."},
      {e_fail::init_theme,
       true,
       false,
       {"main released"},
       5,
       cannot + "the theme module named in '" + bin_folder + "configuration.xml' cannot be loaded."},
      {e_fail::init_modules,
       true,
       false,
       {"main released"},
       5,
       cannot + "a device or link module named in '" + bin_folder + "configuration.xml' stopped the start."},
      {e_fail::none,
       false,
       true,
       {"theme done", "main released"},
       5, // no dialogs' library
       cannot + "the settings dialogs '" + bin_folder + "dlgpack.so' cannot be loaded."},
      {e_fail::renderer,
       true,
       true,
       {"theme done", "renderer done", "main released"},
       5,
       "Please check your video drivers. See log file."},
  };
  // Where the operator is sent to read more.
  const std::string told = "\nThe log file '" + s_platform::to_utf8(s_logger::log_path()) + "' tells more.";
  for (const s_case& c : cases) {
    SCOPED_TRACE(int(c.fail));
    life.lines.clear();
    std::filesystem::remove(m_root / "bin" / "dlgpack.so");
    if (c.dialogs)
      install_dialogs();
    make(c.fail);
    EXPECT_EQ(app->init(L"configuration.xml", &window, false), c.init_ok);
    if (c.init_ok) {
      EXPECT_FALSE(app->set_hwnd(nullptr));
    }
    app->done();
    EXPECT_FALSE(app->housekeeping_running());
    // Nothing was loaded, so nothing is written over the operator's file.
    int released = 0;
    EXPECT_THAT(shutdown_lines(life, &released), testing::ElementsAreArray(c.shutdown));
    // Every service the controller made went with it.
    EXPECT_EQ(released, c.released);
    // The operator is told, once, on screen.
    std::vector<std::string> boxes;
    for (const std::string& line : life.lines)
      if (line.rfind("box ", 0) == 0)
        boxes.push_back(line);
    const bool with_log = c.fail != e_fail::renderer;
    EXPECT_THAT(boxes, ElementsAre("box Error: " + c.box + (with_log ? told : "")));
    app->release();
    app = nullptr;
  }
  EXPECT_EQ(log.count_lines("|-ERROR-|\t" + cannot), 7u) << log.text();
}

// The sounder panel's frequency panels hide the tooltip when the root frame
// lets them go, so the tooltip goes after it.
TEST_F(app_object, the_tooltip_outlives_the_panels_that_use_it) {
  start(false, {});
  app->done();
  const std::vector<std::string>& journal = panel_journal();
  const auto at = [&](const std::string& l) {
    return std::find(journal.begin(), journal.end(), l) - journal.begin();
  };
  ASSERT_LT(at("sounder released"), std::ssize(journal));
  ASSERT_LT(at("tooltip released"), std::ssize(journal));
  EXPECT_LT(at("sounder released"), at("tooltip released"));
}

TEST_F(app_object, starts_in_order_and_stops_in_the_reverse_order) {
  s_device_journal devices;
  auto* recorder = new s_test_device(devices, "REC");
  auto* timedev = new s_test_device(devices, "TIME");
  start(false, {{L"RECORDER", L"REC", recorder}, {L"TIMEDEV", L"TIME", timedev}});
  EXPECT_THAT(life.lines, Contains("main init configuration.xml colours"));
  EXPECT_TRUE(app->housekeeping_running());
  EXPECT_EQ(recorder->callback, static_cast<s_devices::i_callback_device_obj*>(&app->events()));
  EXPECT_EQ(timedev->callback, nullptr);
  EXPECT_THAT(devices.lines(), Contains("TIME begin_work"));
  // Without a sharing device the display program has live control.
  const s_data::s_server_state_struct state = main->store->published.back();
  EXPECT_EQ(state.mode, 2u);
  EXPECT_EQ(state.last_byte, 0);
  EXPECT_EQ(state.state, 0u);
  const std::vector<std::string> started = life.lines;
  const auto at = [&](const std::string& l) {
    return std::find(started.begin(), started.end(), l) - started.begin();
  };
  EXPECT_LT(at("listen CFS1"), at("listen SSS1"));
  EXPECT_LT(at("theme loader"), at("profile load " + s_platform::to_utf8(bin()) + "profile.dat"));

  app->done();
  // The profile file was absent, so the session's settings are kept in it.
  int released = 0;
  EXPECT_THAT(shutdown_lines(life, &released),
              ElementsAre("profile save " + s_platform::to_utf8(bin()) + "profile.dat", "unlisten MES1",
                          "unlisten SSS1", "unlisten SSR1", "unlisten SC1?", "unlisten TC1?", "unlisten CFS1",
                          "theme done", "renderer done", "main released"));
  EXPECT_EQ(released, 5);
  EXPECT_EQ(recorder->callback, nullptr) << "no event reaches the application after done";
  EXPECT_EQ(recorder->ref_count(), 1);
  EXPECT_EQ(timedev->ref_count(), 1);
  EXPECT_THAT(dialogs(), Contains("settings disconnect"));
  // Every panel bound to the bundles was unbound as often.
  std::map<std::string, int> bound;
  for (const std::string& line : panel_journal()) {
    const size_t space = line.find(' ');
    const std::string call = line.substr(space + 1);
    if (call == "connect" || call == "disconnect")
      bound[line.substr(0, space)] += call == "connect" ? 1 : -1;
  }
  EXPECT_THAT(bound, testing::Contains(testing::Key("sounder")));
  EXPECT_GE(bound.size(), 2u * 8) << "the data panels of both strips";
  EXPECT_THAT(bound, testing::Each(testing::Pair(testing::_, 0)));
  app->release();
  app = nullptr;
  EXPECT_THAT(dialogs(), Contains("destroy"));
  recorder->release();
  timedev->release();
}

// A power cut loses only the last few seconds of the operator's changes:
// the settings are written while the display runs, when they changed, at
// most once every few seconds.
TEST_F(app_object, settings_changed_while_the_display_runs_are_saved_a_few_seconds_apart) {
  start(); // the window's place, taken at its first size, is a change already
  const std::string saved = "profile save " + s_platform::to_utf8(bin()) + "profile.dat";
  const auto saves = [&] { return std::count(life.lines.begin(), life.lines.end(), saved); };
  const auto tick_until = [&](long count, int ms) {
    return poll_until(
        [&] {
          app->on_timer(true);
          return saves() >= count;
        },
        ms);
  };
  ASSERT_TRUE(tick_until(1, 5000));
  const auto first = std::chrono::steady_clock::now();
  app->ctrl_bundle().s_chg_theme_dlgt.invoke(2, false);
  ASSERT_TRUE(tick_until(2, 10000));
  EXPECT_GE(std::chrono::steady_clock::now() - first, std::chrono::seconds(2))
      << "written a few seconds apart";
  EXPECT_FALSE(tick_until(3, 1500)) << "nothing changed since";
}

TEST_F(app_object, an_unreadable_profile_file_is_not_written_over) {
  std::ofstream(m_root / "bin" / "profile.dat") << "damaged";
  start();
  app->done();
  EXPECT_THAT(life.lines, Not(Contains(testing::StartsWith("profile save"))));
}

// The current profile at the start, as the store finds the file: a first
// start is no error; a file that cannot be opened stays the operator's; a
// damaged one or one of another format is kept aside, the operator told
// once, and the session's settings (the defaults) saved in its place.
TEST_F(app_object, a_damaged_profile_is_kept_aside_and_the_defaults_saved_in_its_place) {
  const std::string file = s_platform::to_utf8(bin()) + "profile.dat";
  const std::string told =
      "warning Warning: The settings file '" + file +
      "' is damaged and could not be read.\nIt was kept as '" + file +
      ".bad'; the display starts with the default settings, which are saved when it ends.";
  struct s_case {
    const char* what;
    bool exists;
    uint32_t code;
    bool kept_aside;
    const char* logged;
  };
  const s_case cases[] = {
      {"first start", false, fourcc("PFCO"), false, "| INFO  |\tNo current profile yet: '"},
      {"cannot be opened", true, fourcc("PFCO"), false, "|-ERROR-|\tCannot load current profile: error '"},
      {"its digest is wrong", true, fourcc("HPFF"), true, "|WARNING|\tDamaged profile '"},
      {"not a profile", true, fourcc("UVPF"), true, "|WARNING|\tDamaged profile '"},
      {"a blob of another format", true, 0, true, "|WARNING|\tDamaged profile '"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_log_capture log;
    life.lines.clear();
    std::filesystem::remove(m_root / "bin" / "profile.dat");
    std::filesystem::remove(m_root / "bin" / "profile.dat.bad");
    std::filesystem::remove(m_root / "bin" / "dlgpack.so");
    if (c.exists)
      std::ofstream(m_root / "bin" / "profile.dat") << "damaged";
    install_dialogs();
    make();
    ASSERT_TRUE(app->init(L"configuration.xml", &window, false));
    main->profile->load_code = c.code;
    ASSERT_TRUE(app->set_hwnd(nullptr));
    EXPECT_EQ(app->settings().view.grid_lines, s_profile_settings().view.grid_lines) << "the defaults apply";
    EXPECT_EQ(std::filesystem::exists(m_root / "bin" / "profile.dat.bad"), c.kept_aside);
    EXPECT_EQ(std::filesystem::exists(m_root / "bin" / "profile.dat"), c.exists && !c.kept_aside);
    EXPECT_EQ(life.has(told), c.kept_aside);
    EXPECT_EQ(log.count_lines(c.logged), 1u) << log.text();
    if (!c.exists) {
      EXPECT_EQ(log.count_lines("|-ERROR-|"), 0u) << "nothing is wrong: " << log.text();
    }
    app->done();
    EXPECT_EQ(life.has("profile save " + file), c.code != fourcc("PFCO") || !c.exists);
    app->release();
    app = nullptr;
  }
}

TEST_F(app_object, the_embedded_screen_has_no_side_strip_and_saves_its_own_profile) {
  start(true);
  const s_gui::s_main_screen& s = app->screen();
  EXPECT_EQ(s.side, nullptr);
  EXPECT_EQ(s.main_page, nullptr);
  EXPECT_EQ(s.tab, nullptr);
  ASSERT_NE(s.main_column, nullptr);
  EXPECT_EQ(app->server_state().mode, 1u);
  EXPECT_FALSE(app->settings().view.extension_panel);
  EXPECT_THAT(dialogs(), Contains("create settings embedded"));
  app->done();
  EXPECT_TRUE(life.has("profile save " + s_platform::to_utf8(bin()) + "profiles.dat"));
}

TEST_F(app_object, draws_only_when_invalidated_and_applies_a_theme_variant_after_a_drawn_frame) {
  start();
  app->on_timer(true);
  const size_t presents = main->renderer->count(s_test::e_surface_op::present);
  EXPECT_GT(presents, 0u);
  // Nothing invalidated: no frame, and a chosen variant waits.
  app->ctrl_bundle().s_chg_theme_dlgt.invoke(2, true);
  app->screen().root->reset_invalidated();
  app->on_timer(true);
  EXPECT_EQ(main->renderer->count(s_test::e_surface_op::present), presents);
  EXPECT_EQ(main->theme->variant(), 0);
  EXPECT_EQ(app->pending_theme_variant(), 2);
  app->on_paint();
  app->on_timer(true);
  EXPECT_EQ(main->renderer->count(s_test::e_surface_op::present), presents + 1);
  EXPECT_EQ(main->theme->variant(), 2);
  EXPECT_EQ(app->pending_theme_variant(), 255);
  EXPECT_THAT(panel_journal(), Contains("sounder palette black_night_theme"));
}

// The day scheme chosen last comes back after dusk and night, whichever of
// the schemes' table it is; dusk and night show their own, the inverse night
// (variant 3) the night's.
TEST_F(app_object, the_day_scheme_chosen_last_comes_back_after_dusk_and_night) {
  start();
  const auto scheme_of = [](unsigned char variant) -> std::string {
    for (const s_colors::s_color_scheme& s : s_colors::color_schemes)
      if (s.variant == variant)
        return s.name;
    return "";
  };
  for (size_t i = s_colors::day_scheme_count; i-- > 0;) {
    const std::string day = s_colors::day_scheme(i)->name;
    app->sounder_bundle().s_set_palette_dlgt.invoke(day.c_str());
    for (const unsigned char variant : {1, 2, 3, 0}) {
      panel_journal().clear();
      app->ctrl_bundle().s_chg_theme_dlgt.invoke(variant, true);
      const std::string shown = variant == 0 ? day : scheme_of(variant == 1 ? 1 : 2);
      ASSERT_FALSE(shown.empty());
      EXPECT_THAT(panel_journal(), Contains("sounder palette " + shown)) << day << " " << int(variant);
      EXPECT_EQ(app->settings().view.palette, day) << "the profile keeps the day scheme";
    }
  }
}

// The skipper's day scheme outlives an end at dusk or night: the next start
// shows the variant's own scheme, and the day brings his back.
TEST_F(app_object, the_day_scheme_chosen_comes_back_after_an_end_at_dusk_or_night) {
  std::map<std::wstring, std::vector<uint8_t>> disk;
  const auto last_palette = [] {
    std::string last;
    for (const std::string& line : panel_journal())
      if (line.rfind("sounder palette ", 0) == 0)
        last = line;
    return last;
  };
  for (const unsigned char variant : {1, 2, 3}) {
    SCOPED_TRACE(int(variant));
    disk.clear();
    start_on(disk);
    app->sounder_bundle().s_set_palette_dlgt.invoke("black_theme");
    app->ctrl_bundle().s_chg_theme_dlgt.invoke(variant, false);
    end_run();
    panel_journal().clear();
    start_on(disk);
    EXPECT_EQ(last_palette(),
              variant == 1 ? "sounder palette blue_dusk_theme" : "sounder palette black_night_theme");
    app->ctrl_bundle().s_chg_theme_dlgt.invoke(0, false);
    EXPECT_EQ(last_palette(), "sounder palette black_theme");
    end_run();
  }
}

// "Record navigation data" shows what the recorder does from the start (a
// profile that never kept the choice: the recorder's own start), keeps the
// skipper's choice in the profile, and is offered only where the recorder
// has the group.
TEST_F(app_object, navigation_recording_shows_what_is_in_effect_and_is_kept) {
  std::map<std::wstring, std::vector<uint8_t>> disk;
  const std::wstring file = bin() + L"profile.dat";
  s_device_journal devices;
  auto* recorder = new s_test_device(devices, "REC");
  struct s_heard {
    std::vector<std::string> lines;
    void enabled(const wchar_t* group, unsigned char on) {
      lines.push_back("record " + s_platform::to_utf8(group) + " " + std::to_string(on));
    }
    void available(const wchar_t* group, bool there) {
      lines.push_back("available " + s_platform::to_utf8(group) + " " + std::to_string(there));
    }
  };
  s_heard heard;
  const auto run = [&] {
    heard.lines.clear();
    start_on(disk, {{L"RECORDER", L"REC", recorder}}, [&] {
      app->ctrl_bundle().s_recorder_enable_type_sample_dlgt.add(
          new tpl_s_methode_delegate_object(&heard, &s_heard::enabled));
      app->ctrl_bundle().s_recorder_sample_available_dlgt.add(
          new tpl_s_methode_delegate_object(&heard, &s_heard::available));
    });
  };
  const auto end = [&] {
    app->ctrl_bundle().s_recorder_enable_type_sample_dlgt.remove(&heard, &s_heard::enabled);
    app->ctrl_bundle().s_recorder_sample_available_dlgt.remove(&heard, &s_heard::available);
    end_run();
  };
  const auto kept = [&] {
    s_profile_settings read;
    EXPECT_TRUE(read_profile_blob(disk[file].data(), disk[file].size(), read));
    return int(read.record_play.record_nav);
  };

  // A group that waits for its command, a first start: off, and said so.
  recorder->groups = {{L"NAV_T", false}};
  run();
  EXPECT_THAT(heard.lines, ElementsAre("record NAV_T 0", "available NAV_T 1"));
  // The skipper ticks it: recorded, and kept.
  app->ctrl_bundle().s_recorder_enable_type_sample_dlgt.invoke(L"NAV_T", 1);
  EXPECT_TRUE(recorder->groups[L"NAV_T"]);
  end();
  EXPECT_EQ(kept(), 2);

  // The next start takes it from the profile, whatever the recorder's own
  // start.
  recorder->groups = {{L"NAV_T", false}};
  run();
  EXPECT_TRUE(recorder->groups[L"NAV_T"]);
  EXPECT_THAT(heard.lines,
              ElementsAre("record NAV_T 1", "available NAV_T 1", "record NAV_T 1", "available NAV_T 1"));
  end();

  // A group recorded from the start, and a profile that never kept the
  // choice: it stays on, and is shown so.
  disk.clear();
  recorder->groups = {{L"NAV_T", true}};
  run();
  EXPECT_TRUE(recorder->groups[L"NAV_T"]);
  EXPECT_THAT(heard.lines, ElementsAre("record NAV_T 1", "available NAV_T 1"));
  end();
  EXPECT_EQ(kept(), 2);

  // A recorder without the group: nothing to offer; the kept choice stays
  // for an installation that has one.
  recorder->groups.clear();
  run();
  EXPECT_THAT(heard.lines, ElementsAre("record NAV_T 1", "available NAV_T 0", "available NAV_T 0"));
  end();
  EXPECT_EQ(kept(), 2);
  recorder->release();
}

TEST_F(app_object, the_docked_dialogs_share_the_right_edge) {
  start();
  const s_gui::s_main_screen& s = app->screen();
  EXPECT_EQ(s.root->get_width(), 1000);
  app->ctrl_bundle().s_settings_dlgt.invoke(true);
  EXPECT_EQ(s.root->get_width(), 639);
  EXPECT_THAT(dialogs(), Contains("settings move 639 0"));
  EXPECT_THAT(checked(23), ElementsAre(1, 1, 1, 1));
  // The screenshot chooser takes the place: still 361 narrower, not 722.
  app->ctrl_bundle().s_screenshots_dlgt.invoke(1);
  EXPECT_EQ(s.root->get_width(), 639);
  EXPECT_FALSE(app->dialogs().settings()->is_visible());
  EXPECT_TRUE(app->dialogs().screenshots()->is_visible());
  EXPECT_THAT(checked(23), ElementsAre(0, 0, 0, 0));
  // A resize keeps the docked column.
  app->on_size(1200, 800);
  EXPECT_EQ(s.root->get_width(), 839);
  EXPECT_THAT(dialogs(), Contains("screenshots resize 361 800"));
  // Hiding what is hidden changes nothing.
  const size_t lines = dialogs().size();
  app->ctrl_bundle().s_profile_dlgt.invoke(0);
  EXPECT_EQ(dialogs().size(), lines);
  app->ctrl_bundle().s_screenshots_dlgt.invoke(0);
  EXPECT_EQ(s.root->get_width(), 1200);
  EXPECT_TRUE(life.has("focus"));
  // A size of zero changes nothing.
  app->on_size(0, 500);
  EXPECT_EQ(s.root->get_width(), 1200);
}

TEST_F(app_object, a_window_narrower_than_the_docked_column_leaves_the_root_nothing) {
  start();
  const s_gui::s_main_screen& s = app->screen();
  s_gui::s_gui_ctrl_delegates& c = app->ctrl_bundle();
  struct s_case {
    const char* panel;
    std::function<void(bool)> show;
    bool narrowed_under_it; // else shown on the narrow window
  };
  const s_case cases[] = {
      {"settings", [&](bool on) { c.s_settings_dlgt.invoke(on); }, true},
      {"profiles", [&](bool on) { c.s_profile_dlgt.invoke(on ? 1 : 0); }, false},
  };
  for (const s_case& k : cases) {
    SCOPED_TRACE(k.panel);
    app->on_size(1000, 700);
    if (k.narrowed_under_it)
      k.show(true);
    app->on_size(300, 400);
    if (!k.narrowed_under_it)
      k.show(true);
    EXPECT_EQ(s.root->get_width(), 0);
    EXPECT_EQ(main->renderer->width(), 0);
    EXPECT_EQ(s.screenshot->get_width(), 0);
    EXPECT_THAT(dialogs(), Contains(std::string(k.panel) + " move 0 0"));
    k.show(false);
    EXPECT_EQ(s.root->get_width(), 300) << "the width it found";
    EXPECT_EQ(main->renderer->width(), 300);
  }
}

TEST_F(app_object, device_events_act_on_the_ui_thread_and_a_peers_palette_is_checked) {
  s_device_journal devices;
  auto* kosval = new s_test_device(devices, "KOS");
  start(false, {{L"KOSVAL", L"KOS", kosval}});
  devices.take();
  s_variant v;
  v.set_uchar(4);
  app->events().on_device_event(L"KOS", L"set_pallete", &v);
  v.set_int(2);
  app->events().on_device_event(L"KOS", L"set_pallete", &v);
  app->on_timer(true);
  EXPECT_EQ(app->settings().view.theme_variant, 0) << "4 and a non-byte value change nothing";
  v.set_uchar(2);
  app->events().on_device_event(L"KOS", L"set_pallete", &v);
  EXPECT_EQ(app->settings().view.theme_variant, 0) << "not before the UI thread's tick";
  app->on_timer(true);
  EXPECT_EQ(app->settings().view.theme_variant, 2);
  EXPECT_THAT(devices.lines(), Not(Contains(testing::HasSubstr("send_pallete")))) << "not echoed to the peer";
  // The operator's own change is sent to the bridge.
  app->ctrl_bundle().s_chg_theme_dlgt.invoke(1, false);
  EXPECT_THAT(devices.lines(), Contains("KOS send_pallete u8 1"));
  app->done();
  kosval->release();
}

TEST_F(app_object, a_state_request_is_answered_with_the_current_state) {
  start();
  const size_t before = main->store->published.size();
  s_proto::i_packet* ssr = s_proto::create_packet(s_proto::packet_type::ssr1.code, 0, nullptr, 0);
  s_proto::i_packet* sss = s_proto::create_packet(s_proto::packet_type::sss1.code, 0, nullptr, 0);
  ASSERT_TRUE(ssr && sss);
  app->events().on_packet(sss);
  EXPECT_EQ(main->store->published.size(), before) << "SSS1 is ignored";
  app->events().on_packet(ssr);
  ASSERT_EQ(main->store->published.size(), before + 1);
  EXPECT_EQ(main->store->published.back().mode, 2u);
  ssr->release();
  sss->release();
}

// A button as a panel passes it: its checked state after the click.
using s_clicked = s_clicked_button;

TEST_F(app_object, buttons_switch_modes_and_mirror_their_state) {
  s_device_journal devices;
  auto* recorder = new s_test_device(devices, "REC");
  start(false, {{L"RECORDER", L"REC", recorder}});
  devices.take();
  // The look was applied before the recorder was found: button 2 waits for
  // the next look (a theme change) to be enabled.
  main->theme->set_variant(0);
  s_clicked down(true), up(false);
  // Recording refused while neither pinging nor playing: up everywhere.
  app->on_button(&down, 2);
  EXPECT_THAT(checked(2), ElementsAre(0, 0, 0, 0));
  EXPECT_THAT(devices.lines(), Not(Contains(testing::StartsWith("REC start_record"))));
  // Pinging: the player and slides buttons go off, the state says so.
  app->on_button(&down, 7);
  EXPECT_THAT(checked(7), ElementsAre(1, 0, 1, 0));
  EXPECT_EQ(main->store->published.back().gate, 1);
  app->on_button(&down, 2);
  EXPECT_THAT(checked(2), ElementsAre(1, 0, 1, 0));
  EXPECT_THAT(devices.lines(), Contains("REC start_record text"));
  EXPECT_TRUE(std::filesystem::is_directory(m_root / "Data" / "EchoData")); // made for the recorder
  // Button 8 cycles the theme variants.
  std::vector<int> variants;
  for (int i = 0; i < 5; ++i) {
    app->on_button(&up, 8);
    variants.push_back(app->pending_theme_variant());
    app->on_paint();
    app->on_timer(true);
  }
  EXPECT_THAT(variants, ElementsAre(1, 2, 3, 0, 1));
  app->done();
  recorder->release();
}

// Leaving the player stops it by forgetting its file: neither kind of
// player knows a command of its own for that, and each logs a WARNING for a
// name it does not know.
TEST_F(app_object, leaving_the_player_sends_only_what_players_know) {
  s_device_journal devices;
  auto* player = new s_test_device(devices, "PLAY");
  player->accepts_file = true;
  start(false, {{L"PLAYER", L"PLAY", player}});
  s_clicked down(true), up(false);
  app->on_button(&down, 21);
  app->ctrl_bundle().s_listfiles_dlgt.invoke(true);
  app->ctrl_bundle().s_choosed_file_dlgt.invoke(L"/records/a.kvr");
  ASSERT_EQ(app->manager().get_work_mode(), s_echosounder_mgr::work_mode_player);
  devices.take();
  app->on_button(&up, 21);
  EXPECT_EQ(app->manager().get_work_mode(), s_echosounder_mgr::work_mode_live);
  EXPECT_THAT(devices.lines(), Contains("PLAY set_file_name"));
  EXPECT_THAT(devices.lines(), Not(Contains(testing::HasSubstr("stop_play_file"))));
  app->done();
  player->release();
}

TEST_F(app_object, the_camera_button_reads_the_next_whole_frame_before_it_is_presented) {
  start();
  app->on_timer(true);
  auto count = [&](s_test::e_surface_op op) { return main->renderer->count(op); };
  const size_t presents = count(s_test::e_surface_op::present);
  size_t clears_at_shot = 0, presents_at_shot = 0;
  main->theme->on_screenshot = [&] {
    clears_at_shot = count(s_test::e_surface_op::clear);
    presents_at_shot = count(s_test::e_surface_op::present);
  };
  s_clicked up(false);
  app->on_button(&up, 1);
  EXPECT_THAT(main->theme->screenshots(), testing::IsEmpty()) << "nothing drawn yet";
  EXPECT_TRUE(app->screen().root->is_invalidated()) << "the frame is drawn whole";
  const size_t clears = count(s_test::e_surface_op::clear);
  app->on_timer(true);
  ASSERT_EQ(main->theme->screenshots().size(), 1u);
  EXPECT_EQ(clears_at_shot, clears + 1) << "the frame is drawn first";
  EXPECT_EQ(presents_at_shot, presents) << "and read before it is presented";
  EXPECT_EQ(count(s_test::e_surface_op::present), presents + 1);
  const std::string file = s_platform::to_utf8(main->theme->screenshots()[0]);
  EXPECT_THAT(file, testing::StartsWith((m_root / "Data" / "Pictures").string() + "/"));
  EXPECT_THAT(file, testing::MatchesRegex(".*/[0-9]{4}-[0-9]{4}-[0-9]{2}\\.jpg"));
  // One press, one picture.
  app->on_paint();
  app->on_timer(true);
  EXPECT_EQ(main->theme->screenshots().size(), 1u);
}

TEST_F(app_object, the_same_control_page_twice_hides_the_control_panel) {
  start();
  const s_gui::s_main_screen& s = app->screen();
  s_clicked up(false);
  app->on_button(&up, 12);
  EXPECT_TRUE(s.side_panels.control->is_visible());
  EXPECT_TRUE(s.top_panels.control->is_visible());
  app->on_button(&up, 13); // another page: stays
  EXPECT_TRUE(s.side_panels.control->is_visible());
  app->on_button(&up, 13);
  EXPECT_FALSE(s.side_panels.control->is_visible());
  EXPECT_FALSE(s.top_panels.control->is_visible());
  EXPECT_FALSE(s.side_panels.play->is_visible());
}

TEST_F(app_object, slides_page_through_the_screenshot_list) {
  start();
  s_clicked down(true), up(false);
  app->on_button(&down, 20);
  EXPECT_TRUE(app->screen().screenshot->is_visible());
  EXPECT_FALSE(app->screen().sounder->is_visible());
  EXPECT_THAT(dialogs(), Contains(testing::StartsWith("screenshots open ")));
  app->modes().on_file_desc(L"/p/a.jpg", L"a");
  app->modes().on_file_desc(L"/p/b.jpg", L"b");
  EXPECT_THAT(panel_journal(), Contains("screenshot show /p/a.jpg"));
  app->on_button(&up, 1001); // first picture: nothing
  EXPECT_EQ(app->modes().screenshot_index(), 0u);
  app->on_button(&up, 1002);
  EXPECT_EQ(app->modes().screenshot_index(), 1u);
  app->on_button(&up, 1002); // last picture: nothing
  EXPECT_EQ(app->modes().screenshot_index(), 1u);
  EXPECT_THAT(panel_journal(), Contains("screenshot show /p/b.jpg"));
  app->on_button(&up, 20);
  EXPECT_FALSE(app->screen().screenshot->is_visible());
  EXPECT_THAT(dialogs(), Contains("screenshots clear"));
}

TEST_F(app_object, a_sounder_with_both_channels_gets_two_views_high_frequency_first) {
  s_device_journal devices;
  auto* sounder = new s_fake_sounder(devices, L"KTRB1", 2);
  start(false, {{L"KTRBn", L"KTRB1", sounder}});
  // The views were made at the build, before the test saw the journal:
  // make them again as the player mode does.
  panel_journal().clear();
  app->ctrl_bundle().s_player_enable_dlgt.invoke(false);
  EXPECT_THAT(panel_journal(),
              testing::IsSupersetOf({"sounder add 'KTRB1' 1 200000 0 row 1",
                                     "sounder add 'KTRB1' 0 50000 2 row 2", "sounder add '' 0 0 0 row 2"}));
  app->done();
  sounder->release();
}

} // namespace
