// The manager's sounders: installation from the device controller, the
// configuration reports in live and player mode, the work mode and shutdown.
#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using strings = std::vector<std::string>;

// Five sounders of type "KTRBn", an "NMEA" device and two "PLAYER" devices are walked. The manager
// installs only the first four KTRBn devices, in walk order, takes no reference to the others, and
// keeps only the last player.
TEST(echosounder_mgr, installs_four_sounders_in_walk_order_and_keeps_the_last_player) {
  s_device_journal journal;
  std::vector<s_fake_sounder*> sounders;
  s_fake_unitmaster units;
  for (int i = 1; i <= 5; ++i) {
    sounders.push_back(new s_fake_sounder(journal, L"KTRB" + std::to_wstring(i)));
    units.devices.push_back({L"KTRBn", L"KTRB" + std::to_wstring(i), sounders.back()});
  }
  auto* other = new s_fake_sounder(journal, L"NMEA1");
  auto* player1 = new s_fake_sounder(journal, L"PLAY1");
  auto* player2 = new s_fake_sounder(journal, L"PLAY2");
  // Inserted at index 2, the NMEA device walks between KTRB2 and KTRB3, yet the installed indices
  // below still run 0 to 3 for KTRB1 to KTRB4.
  units.devices.insert(units.devices.begin() + 2, {L"NMEA", L"NMEA1", other});
  units.devices.push_back({L"PLAYER", L"PLAY1", player1});
  units.devices.push_back({L"PLAYER", L"PLAY2", player2});
  // A "config" answer of another size, or none, leaves the defaults.
  sounders[1]->config_answer_size = 96;
  sounders[2]->config_answer_size = 0;
  // Only sounders 0 and 3 answer "config" with a full-size record, so this value must reach entry
  // 0 as reported.
  sounders[0]->config.lf_frequency = 38000;

  s_profile_settings settings;
  {
    s_echosounder_mgr mgr(L"/opt/kvr700/Bin/", &settings);
    // The alarm folder stays empty until init, which derives it as "Alarm/" beside the "Bin/"
    // folder given to the constructor.
    EXPECT_EQ(mgr.get_alarm_folder(), L"");
    mgr.init(&units, nullptr);
    EXPECT_EQ(mgr.get_alarm_folder(), L"/opt/kvr700/Alarm/");

    ASSERT_EQ(mgr.get_installed_count(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const s_sounder_entry e = mgr.get_installed_sounder(i);
      EXPECT_EQ(e.device, sounders[i]) << i;
      EXPECT_EQ(e.online, 0);
      EXPECT_EQ(e.enabled_bits, 0);
      // Two references: the test's own from construction, and the one the manager took when
      // installing.
      EXPECT_EQ(sounders[i]->ref_count(), 2) << i;
    }
    EXPECT_EQ(mgr.get_installed_sounder(0).config.source_id, L"KTRB1");
    EXPECT_EQ(mgr.get_installed_sounder(0).config.lf_frequency, 38000u);
    // Entries 1 and 2 keep the manager's defaults, which differ from the fake's record: an empty
    // id, 50000 and 200000 for the frequencies, and channel kind 0 where the fake reports 1.
    for (size_t i : {1, 2}) {
      const s_sounder_entry e = mgr.get_installed_sounder(i);
      EXPECT_EQ(e.config.source_id, L"") << i;
      EXPECT_EQ(e.config.lf_frequency, 50000u) << i;
      EXPECT_EQ(e.config.hf_frequency, 200000u) << i;
      EXPECT_EQ(e.config.hf_channel_kind, 0u) << i;
    }
    // The fifth KTRBn, beyond the four slots, and the NMEA device hold only the test's reference.
    EXPECT_EQ(sounders[4]->ref_count(), 1);
    EXPECT_EQ(other->ref_count(), 1);
    try {
      // An index equal to the count throws s_echosounder_mgr_exeption instead of returning an
      // entry.
      mgr.get_installed_sounder(4);
      ADD_FAILURE() << "index 4 of four sounders";
    } catch (const s_echosounder_mgr_exeption& e) {
      EXPECT_STREQ(e.what(), "illegal index installed sounder");
    }

    // The first player was not kept, because the second PLAYER replaced it, so player1 holds only
    // the test's reference.
    EXPECT_EQ(player1->ref_count(), 1);
    s_devices::i_device* player = mgr.get_player_device();
    EXPECT_EQ(player, player2);
    // Three references on player2: the test's, the manager's, and the one get_player_device hands
    // to its caller, which safe_release gives back.
    EXPECT_EQ(player2->ref_count(), 3);
    safe_release(player);

    // done releases every reference the manager took and empties both the installation and the
    // player slot.
    mgr.done();
    for (auto* s : sounders)
      EXPECT_EQ(s->ref_count(), 1);
    EXPECT_EQ(player2->ref_count(), 1);
    EXPECT_EQ(mgr.get_installed_count(), 0u);
    EXPECT_EQ(mgr.get_player_device(), nullptr);
  }
  // Installing and shutting down sent no parameter and no journaled query; the fake does not
  // journal the "config" queries made during init.
  EXPECT_TRUE(journal.lines().empty());
  for (auto* s : sounders)
    s->release();
  other->release();
  player1->release();
  player2->release();
}

using echosounder_mgr_reports = s_manager_fixture;

// Reporting KTRB2's record with a new serial number and HF frequency marks entry 1 online and
// stores the reported record, while entry 0 stays offline.
TEST_F(echosounder_mgr_reports, live_report_updates_the_sounder_and_resends_its_state) {
  s_data::s_cfg_sounder_struct config = m_snd2->config;
  config.serial_number = 4711;
  config.hf_frequency = 120000;
  report(config);

  const s_sounder_entry entry = m_mgr.get_installed_sounder(1);
  EXPECT_EQ(entry.online, 1);
  EXPECT_EQ(entry.config.serial_number, 4711u);
  EXPECT_EQ(entry.config.hf_frequency, 120000u);
  EXPECT_EQ(m_mgr.get_installed_sounder(0).online, 0);

  // Both channels off and no sounder with a channel on: the range ping
  // period is 0, and the forced period the delta alone (500).
  EXPECT_EQ(m_journal.take(), (strings{
                                  "KTRB2 enable_frequency [01 00 00 00 00 00 00 00]",
                                  "KTRB2 enable_frequency [00 00 00 00 00 00 00 00]",
                                  "KTRB2 enable_ping u8 0",
                                  "KTRB1 forced_pingrate [f4 01 00 00]",
                                  "KTRB2 forced_pingrate [f4 01 00 00]",
                                  "KTRB1 cmd",
                                  "KTRB2 cmd",
                              }));
  // The recorder hears of the new range ping period and of the sounder's installation, and the
  // profile settings keep the same period.
  EXPECT_EQ(m_recorder->take(), (strings{"set_range_pingrate(0)", "snd_installed(KTRB2, 1, 0)"}));
  EXPECT_EQ(m_settings.range_pingrate, 0);
}

TEST_F(echosounder_mgr_reports, live_report_carries_the_enabled_channels_and_ping_state) {
  // Channel 1 of KTRB1 and pinging are switched on before the report, then the journal and
  // recorder are cleared, so only the report's own effects are checked.
  const auto hf1 = ch(L"KTRB1", 1);
  m_snd.s_frequency_enable_dlgt.invoke(&hf1, true);
  m_snd.s_ping_enable_dlgt.invoke(true);
  m_journal.take();
  m_recorder->take();

  report(m_snd1->config);
  EXPECT_EQ(m_journal.take(), (strings{
                                  "KTRB1 enable_frequency [01 00 00 00 01 00 00 00]",
                                  "KTRB1 enable_frequency [00 00 00 00 00 00 00 00]",
                                  "KTRB1 enable_ping u8 1",
                                  "KTRB1 ? min_pingrate",
                                  "KTRB1 forced_pingrate [6c 02 00 00]", // 120 + 500
                                  "KTRB2 forced_pingrate [6c 02 00 00]",
                                  "KTRB1 cmd",
                                  "KTRB2 cmd",
                              }));
  // With a channel on, the manager queries KTRB1's min_pingrate and uses the answer, 120 here, as
  // the range ping period, adding the delta for the forced one.
  EXPECT_EQ(m_recorder->take(), (strings{"set_range_pingrate(120)", "snd_installed(KTRB1, 1, 0)"}));
}

TEST_F(echosounder_mgr_reports, report_of_an_unknown_sounder_or_another_packet_changes_nothing) {
  s_data::s_cfg_sounder_struct stranger = m_snd1->config;
  stranger.source_id = L"ktrb1"; // ids compare exactly
  report(stranger);
  // A pos1 packet with no payload goes straight to on_packet; only configuration reports change
  // the sounders.
  s_proto::i_packet* other = s_proto::create_packet(s_proto::packet_type::pos1.code, 0, nullptr, 0);
  m_mgr.on_packet(other);
  other->release();

  EXPECT_TRUE(m_journal.take().empty());
  EXPECT_TRUE(m_recorder->take().empty());
  EXPECT_EQ(m_mgr.get_installed_sounder(0).online, 0);
}

// A record file names its sounders in the order they first reported: the
// views of a recording are laid out as the live ones are, the sounders the
// installation lacks after them in the file's order.
TEST_F(echosounder_mgr_reports, replayed_sounders_take_the_live_order) {
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  s_data::s_cfg_sounder_struct config;
  // Reported in the order OTHER1, KTRB2, OTHER2, KTRB1, the installed KTRB1 and KTRB2 come first
  // in installation order, then OTHER1 and OTHER2 as the file named them.
  for (const wchar_t* id : {L"OTHER1", L"KTRB2", L"OTHER2", L"KTRB1"}) {
    config.source_id = id;
    report(config);
  }
  std::vector<std::wstring> order;
  for (size_t i = 0; i < m_mgr.get_installed_count(); ++i)
    order.push_back(m_mgr.get_installed_sounder(i).config.source_id);
  EXPECT_EQ(order, (std::vector<std::wstring>{L"KTRB1", L"KTRB2", L"OTHER1", L"OTHER2"}));
}

TEST_F(echosounder_mgr_reports, player_mode_keeps_replayed_sounders_apart_and_bounded) {
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  // Entering player mode leaves no entries, although the fixture has two sounders installed.
  EXPECT_EQ(m_mgr.get_installed_count(), 0u);

  s_test::s_log_capture log;
  s_data::s_cfg_sounder_struct config;
  for (int i = 1; i <= 6; ++i) {
    config.source_id = L"REC" + std::to_wstring(i);
    config.serial_number = uint32_t(i);
    report(config);
  }
  config.source_id = L"REC2";
  config.serial_number = 22;
  report(config);

  // Capacity is four. REC5 and REC6 are dropped, with a single warning that names only REC5, while
  // the repeated REC2 updates entry 1 in place and is announced again.
  ASSERT_EQ(m_mgr.get_installed_count(), 4u);
  EXPECT_EQ(m_mgr.get_installed_sounder(1).config.serial_number, 22u);
  EXPECT_EQ(m_mgr.get_installed_sounder(3).config.source_id, L"REC4");
  EXPECT_EQ(m_mgr.get_installed_sounder(3).online, 1);
  // Replayed entries are online but have no device, and nothing is sent to the installed sounders
  // in player mode.
  EXPECT_EQ(m_mgr.get_installed_sounder(3).device, nullptr);
  EXPECT_EQ(log.count_lines("|WARNING|\tToo many sounders replayed: 'REC5'"), 1u) << log.text();
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
  EXPECT_EQ(m_recorder->take(),
            (strings{"snd_installed(REC1, 1, 1)", "snd_installed(REC2, 1, 1)", "snd_installed(REC3, 1, 1)",
                     "snd_installed(REC4, 1, 1)", "snd_installed(REC2, 1, 1)"}));
  EXPECT_TRUE(m_journal.take().empty());

  // Switching back forgets the replayed sounders; the installed ones stay.
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_live);
  ASSERT_EQ(m_mgr.get_installed_count(), 2u);
  EXPECT_EQ(m_mgr.get_installed_sounder(0).device, m_snd1);
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  EXPECT_EQ(m_mgr.get_installed_count(), 0u);
  EXPECT_THROW(m_mgr.get_installed_sounder(0), s_echosounder_mgr_exeption);
}
