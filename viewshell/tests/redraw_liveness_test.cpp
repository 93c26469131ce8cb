// Redraw pacing (when the echograms are drawn again, and how the redraws
// are counted per sounder) and liveness (when a silent sounder is lost).
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/support/log_capture.h"
#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using strings = std::vector<std::string>;

namespace {

class s_pacing_rig : public s_manager_rig {
public:
  using s_manager_rig::s_manager_rig;
  // Switches channels on as "KTRB1/0" names them.
  void enable(std::initializer_list<const wchar_t*> channels) {
    for (const wchar_t* name : channels) {
      const std::wstring text = name;
      const auto c = ch(text.substr(0, 5).c_str(), text.back() - L'0');
      m_snd.s_frequency_enable_dlgt.invoke(&c, true);
    }
  }
  void line(const wchar_t* device, int channel, uint64_t stamp = 0) {
    const auto c = ch(device, channel);
    m_snd.s_set_history_packets_dlgt.invoke(&c, stamp);
  }
  uint16_t counter(size_t index) { return m_mgr.get_installed_sounder(index).update_counter; }
  void settle() {
    m_journal.take();
    m_recorder->take();
    m_redraws = 0;
  }
};

class redraw_pacing : public testing::Test, public s_pacing_rig {};

} // namespace

TEST_F(redraw_pacing, waits_for_every_enabled_channel_of_every_online_sounder) {
  enable({L"KTRB1/0", L"KTRB1/1", L"KTRB2/0"});
  report(m_snd1->config);
  report(m_snd2->config);
  settle();

  // Each line, then the redraws so far and both sounders' counters.
  const struct {
    const wchar_t* device;
    int channel;
    int redraws;
    uint16_t counters[2];
  } steps[] = {
      {L"KTRB1", 0, 0, {0, 0}},
      {L"KTRB1", 1, 0, {0, 0}},
      {L"KTRB2", 0, 1, {1, 1}},
      // A second line before the others caught up draws the first at once
      // and counts only the sounders that brought lines to it.
      {L"KTRB1", 0, 1, {1, 1}},
      {L"KTRB1", 0, 2, {2, 1}},
      {L"KTRB1", 1, 2, {2, 1}},
      {L"KTRB2", 0, 3, {3, 2}},
      // Lines of a sounder the manager does not have change nothing.
      {L"KTRB9", 0, 3, {3, 2}},
      {L"ktrb1", 0, 3, {3, 2}},
  };
  int n = 0;
  for (const auto& step : steps) {
    line(step.device, step.channel);
    ++n;
    EXPECT_EQ(m_redraws, step.redraws) << "after line " << n;
    EXPECT_EQ(counter(0), step.counters[0]) << "after line " << n;
    EXPECT_EQ(counter(1), step.counters[1]) << "after line " << n;
  }
  m_snd.s_set_history_packets_dlgt.invoke(nullptr, 0);
  EXPECT_EQ(m_redraws, 3);
}

TEST_F(redraw_pacing, offline_sounders_and_sounders_without_channels_hold_nothing_back) {
  // KTRB2 has its channel on but never reported: it is not waited for.
  enable({L"KTRB1/1", L"KTRB2/0"});
  report(m_snd1->config);
  settle();
  line(L"KTRB1", 1);
  EXPECT_EQ(m_redraws, 1);

  // Online with no channel on: not waited for either.
  const auto lf2 = ch(L"KTRB2", 0);
  m_snd.s_frequency_enable_dlgt.invoke(&lf2, false);
  report(m_snd2->config);
  settle();
  line(L"KTRB1", 1);
  line(L"KTRB1", 1);
  EXPECT_EQ(m_redraws, 2);
  EXPECT_EQ(counter(1), 0);
}

TEST_F(redraw_pacing, player_mode_draws_every_line_and_counts_nothing) {
  enable({L"KTRB1/0", L"KTRB1/1"});
  report(m_snd1->config);
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  settle();
  line(L"KTRB1", 0);
  line(L"REC1", 1);
  line(L"KTRB1", 0);
  EXPECT_EQ(m_redraws, 3);
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_live);
  EXPECT_EQ(counter(0), 0);
}

TEST(redraw_pacing_early, redraw_before_the_screen_exists_throws) {
  s_profile_settings settings;
  s_echosounder_mgr mgr(L"/opt/kvr700/Bin/", &settings);
  const auto expect_early = [](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const s_echosounder_mgr_exeption& e) {
      EXPECT_STREQ(e.what(), "to early update screen");
    }
  };
  expect_early([&] { mgr.update_screen(); });
  mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  const auto c = ch(L"REC1", 0);
  expect_early([&] { mgr.on_history_packets(&c, 0); });
}

namespace {

// One sounder's run: KTRB1's HF channel on (switched off again when its
// view is `hidden`), pinging unless `ping_off`, its report at the start (in
// player mode, a recording's report of it), a line each second before tick
// `last_line` (none when 0; stamped with the recording's seconds), ticks for
// a minute. Gives the tick at which it was lost.
struct s_run {
  int last_line;
  bool ping_off = false;
  bool reported = true;
  bool player = false;
  bool hidden = false;
};

std::optional<int> lost_at(const s_run& run) {
  s_pacing_rig rig;
  rig.enable({L"KTRB1/1"});
  if (run.hidden) {
    const auto hf = ch(L"KTRB1", 1);
    rig.m_snd.s_frequency_enable_dlgt.invoke(&hf, false);
  }
  rig.m_mgr.set_local_control(true); // a station with its own transceivers
  rig.m_snd.s_ping_enable_dlgt.invoke(!run.ping_off);
  rig.m_mgr.restart_liveness(); // as the application binds
  if (run.reported)
    rig.report(rig.m_snd1->config);
  if (run.player) {
    rig.m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
    rig.report(rig.m_snd1->config);
  }
  rig.settle();
  for (int t = 1; t <= 60; ++t) {
    if (t <= run.last_line)
      rig.line(L"KTRB1", 1, uint64_t(t) * 100);
    rig.m_mgr.tick();
    if (!rig.m_recorder->take_matching("snd_installed(KTRB1, 0").empty())
      return t;
  }
  return std::nullopt;
}

} // namespace

TEST(liveness, silent_sounder_is_lost_10_to_20_seconds_after_its_last_line) {
  // After the report, the first period only resets the counters, the second
  // skips; checks then run at 15, 25, 35 ... over the ten seconds before.
  for (const int last : {16, 17, 20, 24, 25, 26, 35}) {
    const std::optional<int> at = lost_at({last});
    ASSERT_TRUE(at) << last;
    EXPECT_GE(*at - last, 10) << last;
    EXPECT_LE(*at - last, 20) << last;
  }
  // Within the first window after the report: no line at all, or lines that
  // stop early, are judged at the first check.
  EXPECT_EQ(lost_at({0}), 15);
  EXPECT_EQ(lost_at({3}), 15);
  EXPECT_EQ(lost_at({6}), 25);
}

// A loaded machine runs the housekeeping passes late and unevenly; a
// transceiver's lines come every second of the steady clock until they
// stop. It is never told lost while they come, and is told lost no sooner
// than a liveness period after its last line and no later than the first
// pass 20 s after it (plus what two late passes add): the steady clock
// times the check, not the count of passes.
RC_GTEST_PROP(liveness, a_silent_sounder_is_told_lost_by_the_steady_clock_however_late_the_passes_run, ()) {
  const int shortest = *rc::gen::inRange(200, 3000);
  const int longest = shortest + *rc::gen::inRange(0, 3000);
  const int last_line = *rc::gen::inRange(1000, 60000);
  RC_LOG() << "passes every " << shortest << "-" << longest << " ms; lines every second up to " << last_line
           << " ms\n";
  s_pacing_rig rig;
  rig.enable({L"KTRB1/1"});
  rig.m_mgr.set_local_control(true);
  rig.m_snd.s_ping_enable_dlgt.invoke(true);
  rig.m_mgr.restart_liveness();
  rig.report(rig.m_snd1->config);
  rig.settle();
  int now = 0, next_line = 1000, told_at = -1;
  while (told_at < 0 && now < last_line + 60000) {
    const int pass = *rc::gen::inRange(shortest, longest + 1);
    for (; next_line <= std::min(now + pass, last_line); next_line += 1000)
      rig.line(L"KTRB1", 1, uint64_t(next_line));
    now += pass;
    RC_LOG() << "pass at " << now << " ms\n";
    rig.m_mgr.tick(pass);
    if (!rig.m_recorder->take_matching("snd_installed(KTRB1, 0").empty())
      told_at = now;
  }
  RC_LOG() << "told lost at " << told_at << " ms\n";
  RC_ASSERT(told_at >= 0);
  RC_ASSERT(told_at >= last_line + s_echosounder_mgr::liveness_period_ms);
  RC_ASSERT(told_at <= last_line + 20000 + 2 * longest);
}

// A transceiver none of whose views is on screen goes on pinging: it is
// watched as one on screen is.
TEST(liveness, a_sounder_whose_views_are_hidden_is_lost_alike) {
  for (const int last : {0, 16, 26}) {
    s_run hidden{last};
    hidden.hidden = true;
    const std::optional<int> at = lost_at(hidden);
    ASSERT_TRUE(at) << last;
    EXPECT_EQ(at, lost_at({last})) << last;
  }
}

// In player mode the recording's clock judges (replay_liveness_test.cpp):
// the housekeeping seconds after its lines stop, a paused player's, lose
// nobody.
TEST(liveness, nobody_is_lost_without_pinging_or_reports_nor_by_the_wall_clock_in_player_mode) {
  EXPECT_EQ(lost_at({0, true}), std::nullopt) << "ping off";
  EXPECT_EQ(lost_at({0, false, false}), std::nullopt) << "never online";
  EXPECT_EQ(lost_at({0, false, true, true}), std::nullopt) << "player, no line";
  EXPECT_EQ(lost_at({20, false, true, true}), std::nullopt) << "player, lines that stop";
  EXPECT_EQ(lost_at({60}), std::nullopt) << "lines all along";
}

TEST_F(redraw_pacing, check_goes_to_the_debug_log_and_a_lost_sounder_returns_with_its_report) {
  enable({L"KTRB1/1"});
  m_snd.s_ping_enable_dlgt.invoke(true);
  s_data::s_cfg_sounder_struct first = m_snd1->config;
  first.serial_number = 11;
  s_data::s_cfg_sounder_struct second = m_snd2->config;
  second.serial_number = 22;
  report(first);
  report(second);
  settle();

  s_log_capture log;
  for (int t = 1; t <= 14; ++t) {
    line(L"KTRB1", 1);
    line(L"KTRB2", 0); // a channel switched off (its view hidden) goes on pinging
    m_mgr.tick();
  }
  EXPECT_TRUE(log.lines().empty()) << log.text();
  m_mgr.tick(); // 15: the first check
  EXPECT_EQ(log.messages(), (strings{"----------------", "sn:'11' cnt:'9'", "sn:'22' cnt:'9'"}));
  for (int t = 16; t <= 25; ++t) {
    line(L"KTRB2", 0);
    m_mgr.tick();
  }
  ASSERT_EQ(log.messages().size(), 8u) << log.text();
  EXPECT_EQ(log.count_lines("| DEBUG |\tLost device"), 1u) << log.text();
  EXPECT_EQ(log.messages()[4], "Lost device");
  EXPECT_EQ(log.messages()[6], "sn:'11' cnt:'0'");
  // KTRB2 has no channel on but sends lines: watched, and never lost.
  EXPECT_EQ(m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 0, 0)"}));
  EXPECT_EQ(m_mgr.get_installed_sounder(0).online, 0);
  EXPECT_EQ(m_mgr.get_installed_sounder(1).online, 1);

  report(first);
  EXPECT_EQ(m_mgr.get_installed_sounder(0).online, 1);
  EXPECT_EQ(m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 1, 0)"}));
}

TEST_F(redraw_pacing, disconnected_manager_neither_paces_nor_sounds) {
  enable({L"KTRB1/1"});
  report(m_snd1->config);
  m_snd.s_sound_alarm_enable_dlgt.invoke(true);
  m_mgr.disconnect_delegates(&m_snd);
  settle();
  line(L"KTRB1", 1);
  const auto hf = ch(L"KTRB1", 1);
  m_snd.s_play_sound_alarm_dlgt.invoke(&hf, s_data::e_alarm_files_idx::depth_more);
  EXPECT_EQ(m_redraws, 0);
  EXPECT_TRUE(m_sounds.take().empty());
  m_mgr.connect_delegates(&m_snd); // for the fixture's own disconnect
}

// The operator hears of a lost transceiver: one WARNING line, the panels
// told it is offline; its next line brings it back (logged, panels told),
// and it can be lost again.
TEST_F(redraw_pacing, a_lost_sounder_is_logged_once_and_comes_back_with_its_next_line) {
  enable({L"KTRB1/1"});
  m_snd.s_ping_enable_dlgt.invoke(true);
  s_data::s_cfg_sounder_struct first = m_snd1->config;
  first.serial_number = 11;
  report(first);
  settle();
  s_log_capture log;
  const std::string lost =
      "|WARNING|\tTransceiver 'KTRB1' (sn 11) is lost: no echo lines since the last check";
  const std::string back = "| INFO  |\tTransceiver 'KTRB1' (sn 11) is back";

  for (int t = 1; t <= 60; ++t) {
    if (t <= 14 || (t >= 31 && t <= 40))
      line(L"KTRB1", 1);
    m_mgr.tick();
    if (t == 30) {
      // Lost at 25 and silent since: said once.
      EXPECT_EQ(log.count_lines(lost), 1u) << log.text();
      EXPECT_EQ(m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 0, 0)"}));
      EXPECT_EQ(m_mgr.get_installed_sounder(0).online, 0);
      EXPECT_EQ(log.count_lines(back), 0u) << log.text();
    }
    if (t == 31) {
      EXPECT_EQ(m_mgr.get_installed_sounder(0).online, 1);
      EXPECT_EQ(m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 1, 0)"}));
      EXPECT_EQ(log.count_lines(back), 1u) << log.text();
    }
  }
  // Lines again from 31 to 40: kept; silent after 40: lost a second time.
  EXPECT_EQ(log.count_lines(lost), 2u) << log.text();
  EXPECT_EQ(log.count_lines(back), 1u) << log.text();
  EXPECT_EQ(m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 0, 0)"}));

  // A report of the lost sounder brings it back too.
  report(first);
  EXPECT_EQ(log.count_lines(back), 2u) << log.text();
  EXPECT_EQ(m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 1, 0)"}));
}

// A client station: no local control, its ping button off, no report ever
// (the server keeps the transceivers). The first lines from the server bring
// the sounder online and its panels are told; it is lost 10 to 20 s after
// its last line, as a pinged one is, and back with the next.
TEST_F(redraw_pacing, on_a_client_station_lines_from_the_server_drive_liveness) {
  enable({L"KTRB1/1"});
  m_mgr.set_local_control(false);
  m_mgr.restart_liveness(); // as the application binds
  settle();
  s_log_capture log;
  std::vector<int> online, told;
  for (int t = 1; t <= 70; ++t) {
    if ((t >= 3 && t <= 20) || t >= 50)
      line(L"KTRB1", 1);
    m_mgr.tick();
    online.push_back(m_mgr.get_installed_sounder(0).online);
    for (const std::string& e : m_recorder->take_matching("snd_installed(KTRB1, "))
      told.push_back(e.rfind("snd_installed(KTRB1, 1", 0) == 0 ? t : -t);
  }
  ASSERT_EQ(told.size(), 3u) << testing::PrintToString(told);
  EXPECT_EQ(told[0], 3) << "its first line";
  EXPECT_LE(-told[1] - 20, 20);
  EXPECT_GE(-told[1] - 20, 10);
  EXPECT_EQ(told[2], 50) << "lines again";
  EXPECT_EQ(log.count_lines("| INFO  |\tTransceiver 'KTRB1' (sn 1005): echo lines arrive"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tTransceiver 'KTRB1' (sn 1005) is lost"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("| INFO  |\tTransceiver 'KTRB1' (sn 1005) is back"), 1u) << log.text();
  EXPECT_EQ(online.back(), 1);
}

// The source of every line went (a client lost its server): every online
// sounder is lost at once, said and told; its lines bring it back.
TEST_F(redraw_pacing, every_sounder_is_lost_at_once_when_the_source_goes) {
  enable({L"KTRB1/1", L"KTRB2/0"});
  m_mgr.set_local_control(false);
  line(L"KTRB1", 1);
  settle();
  s_log_capture log;
  m_mgr.lose_all(L"the sharing server is gone");
  EXPECT_EQ(m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 0, 0)"}))
      << "KTRB2 was not online";
  EXPECT_EQ(log.count_lines("|WARNING|\tTransceiver 'KTRB1' (sn 1005) is lost: the sharing server is gone"),
            1u)
      << log.text();
  m_mgr.lose_all(L"the sharing server is gone");
  EXPECT_TRUE(m_recorder->take_matching("snd_installed").empty()) << "said once";
  line(L"KTRB1", 1);
  EXPECT_EQ(m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 1, 0)"}));
  EXPECT_EQ(log.count_lines("Transceiver 'KTRB1' (sn 1005) is back"), 1u) << log.text();
}

// What the manager fires on the dispatcher (reports, a lost sounder's lines)
// and on the housekeeping thread (a sounder lost) waits for the hand-over
// and then fires in order with the bundle of that moment; what the UI
// thread sets fires at once.
TEST(manager_hand_over, events_of_other_threads_fire_where_they_are_handed) {
  std::vector<std::function<void()>> handed;
  s_pacing_rig rig([&](std::function<void()> work) { handed.push_back(std::move(work)); });
  const auto run_handed = [&] {
    for (auto& work : std::exchange(handed, {}))
      work();
  };
  rig.enable({L"KTRB1/1"});
  EXPECT_EQ(rig.m_recorder->take_matching("set_range_pingrate"), (strings{"set_range_pingrate(120)"}))
      << "the UI thread's own change";
  rig.m_snd.s_ping_enable_dlgt.invoke(true);
  rig.settle();

  rig.report(rig.m_snd1->config);
  EXPECT_TRUE(rig.m_recorder->take().empty());
  EXPECT_FALSE(rig.m_journal.take().empty()) << "the device hears of its report at once";
  ASSERT_EQ(handed.size(), 1u);
  run_handed();
  EXPECT_EQ(rig.m_recorder->take_matching("s"),
            (strings{"set_range_pingrate(120)", "snd_installed(KTRB1, 1, 0)"}));

  // Lost at the second check after the report, back with a line.
  for (int t = 1; t <= 15; ++t)
    rig.m_mgr.tick();
  EXPECT_EQ(rig.m_mgr.get_installed_sounder(0).online, 0);
  EXPECT_TRUE(rig.m_recorder->take_matching("snd_installed").empty());
  rig.line(L"KTRB1", 1);
  run_handed();
  EXPECT_EQ(rig.m_recorder->take_matching("snd_installed"),
            (strings{"snd_installed(KTRB1, 0, 0)", "snd_installed(KTRB1, 1, 0)"}));

  // Handed over after the bundle went: nobody is told.
  rig.report(rig.m_snd1->config);
  rig.m_mgr.disconnect_delegates(&rig.m_snd);
  run_handed();
  EXPECT_TRUE(rig.m_recorder->take_matching("snd_installed").empty());
  rig.m_mgr.connect_delegates(&rig.m_snd); // for the rig's own disconnect
}

// A line brings a lost sounder back on the dispatcher while the UI thread
// loses every sounder (the sharing server went): the two hand over in either
// order, and the older state never overrides the newer one on the panels.
TEST(manager_hand_over, a_stale_state_handed_over_late_is_not_fired) {
  std::vector<std::function<void()>> handed;
  s_pacing_rig rig([&](std::function<void()> work) { handed.push_back(std::move(work)); });
  const auto run_newest_first = [&] {
    for (auto it = handed.rbegin(); it != handed.rend(); ++it)
      (*it)();
    handed.clear();
  };
  rig.enable({L"KTRB1/1"});
  rig.m_mgr.set_local_control(false);
  rig.line(L"KTRB1", 1);
  run_newest_first();
  rig.settle();

  // Online; lost, then a line: online.
  rig.m_mgr.lose_all(L"the sharing server is gone");
  rig.line(L"KTRB1", 1);
  ASSERT_EQ(handed.size(), 2u);
  run_newest_first();
  EXPECT_EQ(rig.m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 1, 0)"}));
  EXPECT_EQ(rig.m_mgr.get_installed_sounder(0).online, 1);

  // Lost; a line, then lost: lost.
  rig.m_mgr.lose_all(L"the sharing server is gone");
  run_newest_first();
  rig.settle();
  rig.line(L"KTRB1", 1);
  rig.m_mgr.lose_all(L"the sharing server is gone");
  ASSERT_EQ(handed.size(), 2u);
  run_newest_first();
  EXPECT_EQ(rig.m_recorder->take_matching("snd_installed"), (strings{"snd_installed(KTRB1, 0, 0)"}));
  EXPECT_EQ(rig.m_mgr.get_installed_sounder(0).online, 0);
}
