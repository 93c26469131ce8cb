// The manager entered from its three threads at once: configuration reports
// on the dispatcher, operator settings, work-mode switches and profile
// applies on the UI thread, readers of the sounder list elsewhere. Run under
// ThreadSanitizer in CI; here it must end with consistent lists.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/poll_until.h"
#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;

TEST(echosounder_mgr_threads, reports_settings_and_mode_switches_side_by_side) {
  s_manager_rig rig;
  std::atomic<bool> stop{false};
  std::atomic<int> reported{0};
  constexpr int rounds = 400;

  std::thread dispatcher([&] {
    s_data::s_cfg_sounder_struct replayed;
    for (int i = 0; !stop.load(); ++i) {
      rig.report(i % 2 ? rig.m_snd1->config : rig.m_snd2->config);
      replayed.source_id = L"REC" + std::to_wstring(i % 7);
      rig.report(replayed);
      ++reported;
    }
  });
  std::thread reader([&] {
    while (!stop.load()) {
      const size_t count = rig.m_mgr.get_installed_count();
      try {
        if (count)
          (void)rig.m_mgr.get_installed_sounder(count - 1);
      } catch (const s_echosounder_mgr_exeption&) {
        // The list shrank between the two calls: a mode switch.
      }
      (void)rig.m_mgr.copy_settings(rig.m_settings);
      EXPECT_LE(count, s_echosounder_mgr::max_sounders);
    }
  });

  // Both sounders reported live before the switches start: on one core the
  // UI rounds may otherwise all run before the dispatcher's first report.
  EXPECT_TRUE(poll_until([&] { return reported.load() >= 2; })) << "the dispatcher never reported";
  const auto hf = ch(L"KTRB1", 1);
  const auto lf = ch(L"KTRB2", 0);
  for (int i = 0; i < rounds; ++i) {
    rig.m_snd.s_frequency_enable_dlgt.invoke(&hf, i % 3 != 0);
    rig.m_snd.s_set_gain_dlgt.invoke(&lf, uint8_t(i % 16), false);
    rig.m_snd.s_set_ranges_trawl_dlgt.invoke(&lf, true, uint16_t(10 + i));
    rig.m_snd.s_ping_enable_dlgt.invoke(i % 2 == 0);
    if (i % 50 == 25)
      rig.m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
    if (i % 50 == 40)
      rig.m_mgr.set_work_mode(s_echosounder_mgr::work_mode_live);
    if (i % 100 == 0)
      rig.m_mgr.apply_profile(rig.m_settings);
    rig.m_journal.take();
    rig.m_recorder->take();
  }
  stop = true;
  dispatcher.join();
  reader.join();

  rig.m_mgr.set_work_mode(s_echosounder_mgr::work_mode_live);
  ASSERT_EQ(rig.m_mgr.get_installed_count(), 2u);
  EXPECT_EQ(rig.m_mgr.get_installed_sounder(0).online, 1);
  EXPECT_EQ(rig.m_mgr.get_installed_sounder(1).online, 1);
  EXPECT_EQ(rig.m_settings.sounders[1].lf.gain, (rounds - 1) % 16);
}

// Echo lines and alarms on the dispatcher, alarms from bottom search, the
// housekeeping second, and the UI switching channels, alarms and modes. The
// manager ends while they still run: its alarm player must outlive the
// callers inside it (the sounders live on through the rig's references).
TEST(echosounder_mgr_threads, lines_alarms_and_ticks_side_by_side) {
  s_manager_rig rig;
  const auto lf1 = ch(L"KTRB1", 0);
  const auto hf1 = ch(L"KTRB1", 1);
  const auto lf2 = ch(L"KTRB2", 0);
  for (const auto* c : {&lf1, &hf1, &lf2})
    rig.m_snd.s_frequency_enable_dlgt.invoke(c, true);
  rig.m_snd.s_ping_enable_dlgt.invoke(true);
  rig.m_snd.s_sound_alarm_enable_dlgt.invoke(true);
  rig.report(rig.m_snd1->config);
  rig.report(rig.m_snd2->config);

  std::atomic<bool> stop{false};
  std::atomic<int> lines{0};
  std::thread dispatcher([&] {
    for (int i = 0; !stop.load(); ++i) {
      for (const auto* c : {&lf1, &hf1, &lf2})
        rig.m_snd.s_set_history_packets_dlgt.invoke(c, 0);
      lines += 3;
      rig.m_snd.s_play_sound_alarm_dlgt.invoke(&hf1, s_data::e_alarm_files_idx(i % 3));
      if (i % 10 == 0)
        rig.report(rig.m_snd2->config);
    }
  });
  std::thread bottom_search([&] {
    for (int i = 0; !stop.load(); ++i)
      rig.m_snd.s_play_sound_alarm_dlgt.invoke(&lf2, s_data::e_alarm_files_idx(3 + i % 5));
  });
  std::thread housekeeping([&] {
    while (!stop.load())
      rig.m_mgr.tick();
  });

  for (int i = 0; i < 300; ++i) {
    rig.m_snd.s_frequency_enable_dlgt.invoke(&hf1, i % 4 != 0);
    rig.m_snd.s_sound_alarm_enable_dlgt.invoke(i % 5 != 0);
    rig.m_snd.s_set_alarm_filename_dlgt.invoke(&lf2, s_data::e_alarm_files_idx::catch_sensor_1,
                                               i % 2 ? L"catch1.wav" : L"catch9.wav");
    if (i % 50 == 25)
      rig.m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
    if (i % 50 == 40)
      rig.m_mgr.set_work_mode(s_echosounder_mgr::work_mode_live);
    rig.m_journal.take();
    rig.m_recorder->take();
    rig.m_sounds.take();
  }
  ASSERT_TRUE(poll_until([&] { return lines.load() > 300; }));
  rig.m_mgr.done();
  stop = true;
  dispatcher.join();
  bottom_search.join();
  housekeeping.join();

  EXPECT_GT(rig.m_redraws.load(), 0);
  EXPECT_EQ(rig.m_mgr.get_installed_count(), 0u);
}
