// Alarm sounds: which file an alarm names, the cycle that plays requests one
// after another a period apart, and names that would lead outside the
// alarm folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/log_capture.h"
#include "viewshell/core/s_alarm_player.h"
#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using strings = std::vector<std::string>;
using idx = s_data::e_alarm_files_idx;

namespace {

class alarm_player : public testing::Test {
protected:
  void ticks(int n) {
    for (int i = 0; i < n; ++i)
      m_player.tick(1000);
  }
  s_device_journal m_sounds;
  s_alarm_player m_player{L"/opt/kvr700/Alarm/", std::make_unique<s_fake_sound_player>(m_sounds)};
};

} // namespace

TEST_F(alarm_player, requests_play_one_after_another_once_a_cycle) {
  m_player.request(L"alarm1.wav");
  m_player.request(L"danger.wav");
  m_player.request(L"alarm1.wav"); // already played in this cycle: waits
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/alarm1.wav"}));
  ticks(2);
  EXPECT_TRUE(m_sounds.take().empty());
  ticks(1);
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/danger.wav"}));

  // A period later nothing is left for this cycle: it ends, the player rests.
  ticks(3);
  EXPECT_TRUE(m_sounds.take().empty());
  EXPECT_FALSE(m_player.is_active());
  ticks(10);
  EXPECT_TRUE(m_sounds.take().empty());

  // The next request starts a cycle with the one that waited.
  m_player.request(L"cable.wav");
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/alarm1.wav"}));
  ticks(3);
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/cable.wav"}));
}

TEST_F(alarm_player, stop_all_forgets_requests_and_silences) {
  m_player.request(L"alarm1.wav");
  m_player.request(L"alarm2.wav");
  m_player.stop_all();
  ticks(3);
  ticks(3);
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/alarm1.wav", "stop"}));
  m_player.play_next(); // an empty cycle ends; nothing was requested
  m_player.request(L"alarm2.wav");
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/alarm2.wav"}));
}

TEST_F(alarm_player, names_stay_inside_the_alarm_folder) {
  s_log_capture log;
  for (const wchar_t* name : {L"../evil.wav", L"..\\evil.wav", L"/etc/passwd", L"sub/../../x.wav", L""})
    for (int round = 0; round < 2; ++round) {
      m_player.request(name);
      m_player.request(L"sub/./ok.wav");
      ticks(3);
      ticks(3);
      ticks(3);
    }
  // A refused name counts as played: the next sound still waits its period.
  for (const auto& sound : m_sounds.take())
    EXPECT_EQ(sound, "play /opt/kvr700/Alarm/sub/ok.wav");
  EXPECT_EQ(
      log.count_lines("|WARNING|\tAlarm sound '../evil.wav' is not played: it is not a file of the folder "
                      "'/opt/kvr700/Alarm/'"),
      1u)
      << log.text();
  EXPECT_EQ(log.lines().size(), 5u) << log.text();
}

TEST_F(alarm_player, refused_name_keeps_the_period) {
  m_player.request(L"../evil.wav");
  m_player.request(L"alarm1.wav");
  EXPECT_TRUE(m_sounds.take().empty());
  EXPECT_TRUE(m_player.is_active());
  ticks(3);
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/alarm1.wav"}));
}

TEST(alarm_player_end, destruction_silences) {
  s_device_journal sounds;
  {
    s_alarm_player player(L"/a/Alarm/", std::make_unique<s_fake_sound_player>(sounds));
    player.request(L"x.wav");
  }
  EXPECT_EQ(sounds.take(), (strings{"play /a/Alarm/x.wav", "stop"}));
}

namespace {

struct s_alarm_case {
  const char* what;
  const wchar_t* device;
  int channel;
  int index;
  const char* played; // null: nothing
};

// The slot files of the two sounders are named after their records.
const s_alarm_case alarm_cases[] = {
    {"HF depth more", L"KTRB1", 1, 0, "KTRB1.hf0.wav"},
    {"HF danger", L"KTRB1", 1, 2, "KTRB1.hf2.wav"},
    {"LF depth less", L"KTRB2", 0, 1, "KTRB2.lf1.wav"},
    {"LF trawl up", L"KTRB2", 0, 3, "KTRB2.trawl0.wav"},
    {"LF catch 1", L"KTRB2", 0, 5, "KTRB2.trawl2.wav"},
    {"LF damaged cable", L"KTRB1", 0, 7, "KTRB1.trawl4.wav"},
    {"HF has no trawl slots", L"KTRB1", 1, 5, nullptr},
    {"slot past the end", L"KTRB2", 0, 8, nullptr},
    {"negative slot", L"KTRB2", 0, -1, nullptr},
    {"unknown sounder", L"KTRB7", 0, 0, nullptr},
};

} // namespace

TEST(alarm_sounds, alarm_plays_the_file_of_its_channel_and_slot) {
  for (const auto& c : alarm_cases) {
    s_manager_rig rig;
    for (auto& [id, record] : {std::pair{L"KTRB1", 0}, std::pair{L"KTRB2", 1}}) {
      s_sounder_profile& p = rig.m_settings.sounders[record];
      const std::wstring prefix = std::wstring(id) + L".";
      for (int i = 0; i < 3; ++i) {
        p.hf.alarm_files[i] = prefix + L"hf" + std::to_wstring(i) + L".wav";
        p.lf.alarm_files[i] = prefix + L"lf" + std::to_wstring(i) + L".wav";
      }
      for (int i = 0; i < 5; ++i)
        p.trawl.alarm_files[i] = prefix + L"trawl" + std::to_wstring(i) + L".wav";
    }
    rig.m_snd.s_sound_alarm_enable_dlgt.invoke(true);
    const auto channel = ch(c.device, c.channel);
    rig.m_snd.s_play_sound_alarm_dlgt.invoke(&channel, idx(c.index));
    const strings expected =
        c.played ? strings{std::string("play /opt/kvr700/Alarm/") + c.played} : strings{};
    EXPECT_EQ(rig.m_sounds.take(), expected) << c.what;
  }
}

using alarm_sounds_rig = s_manager_fixture;

TEST_F(alarm_sounds_rig, alarms_raised_together_sound_a_period_apart) {
  m_snd.s_sound_alarm_enable_dlgt.invoke(true);
  const auto hf = ch(L"KTRB1", 1);
  m_snd.s_play_sound_alarm_dlgt.invoke(&hf, idx::depth_more);
  m_snd.s_play_sound_alarm_dlgt.invoke(&hf, idx::danger_depth);
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/alarm1.wav"}));
  m_mgr.tick();
  m_mgr.tick();
  EXPECT_TRUE(m_sounds.take().empty());
  m_mgr.tick();
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/danger.wav"}));
}

TEST_F(alarm_sounds_rig, switched_off_or_replaying_plays_nothing_and_remembers_nothing) {
  const auto hf = ch(L"KTRB1", 1);
  m_snd.s_play_sound_alarm_dlgt.invoke(&hf, idx::depth_more);
  m_snd.s_sound_alarm_enable_dlgt.invoke(true);
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  m_snd.s_play_sound_alarm_dlgt.invoke(&hf, idx::depth_less);
  EXPECT_TRUE(m_sounds.take().empty());

  // Neither request was kept: after this one plays, the cycle ends.
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_live);
  m_snd.s_play_sound_alarm_dlgt.invoke(&hf, idx::danger_depth);
  for (int i = 0; i < 9; ++i)
    m_mgr.tick();
  EXPECT_EQ(m_sounds.take(), (strings{"play /opt/kvr700/Alarm/danger.wav"}));

  // done silences the sound and ends the player: later alarms go nowhere.
  m_mgr.done();
  EXPECT_EQ(m_sounds.take(), (strings{"stop"}));
  m_snd.s_play_sound_alarm_dlgt.invoke(&hf, idx::depth_more);
  m_mgr.tick();
  EXPECT_TRUE(m_sounds.take().empty());
}

// The files the profile names for the alarms: one missing from the alarm
// folder is told once, when it is named, long before its alarm is raised.
TEST(alarm_sounds, a_named_sound_missing_from_the_folder_is_told_once) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("kvr-alarm-named-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "Alarm");
  std::ofstream(root / "Alarm" / "alarm1.wav") << "RIFF";
  s_manager_rig rig(nullptr, s_platform::from_utf8((root / "bin").string() + "/").c_str());
  s_log_capture log;
  // KTRB1's channel records name alarm1, alarm2 and danger; KTRB2's trawl
  // record alarm1, alarm2, catch1, catch2 and cable.
  rig.m_mgr.apply_profile(s_profile_settings{});
  rig.m_mgr.apply_profile(s_profile_settings{});
  const std::string folder = (root / "Alarm").string() + "/";
  for (const char* missing : {"alarm2.wav", "danger.wav", "catch1.wav", "catch2.wav", "cable.wav"})
    EXPECT_EQ(log.count_lines(std::string("|WARNING|\tAlarm sound '") + missing +
                              "' is missing from the folder '" + folder + "': its alarms stay silent"),
              1u)
        << missing << "\n"
        << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|"), 5u) << log.text();
  fs::remove_all(root);
}
