// Operator settings: what each event sends to the sounder device (name,
// value bytes, the "cmd" after it), what it stores in the settings record,
// and when it does nothing.
#include <gtest/gtest.h>

#include <functional>

#include "viewshell/core/profile_blob.h"
#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using namespace s_core::s_sounder;
using strings = std::vector<std::string>;

namespace {

// One row of the table: a label printed when the row fails, a callable that fires events on the
// delegate bundle it is given, and the exact journal lines expected, in order. An empty `sent`
// means the event must reach no device at all.
struct s_case {
  const char* what;
  std::function<void(s_gui::s_gui_sounder_delegates&)> fire;
  strings sent;
};

// In every case KTRB1 has its HF channel on (shortest ping period 120) and
// KTRB2 (trawl) nothing; the range ping period is 120, the delta 500.
const s_case cases[] = {
    {"power HF",
     [](auto& b) {
       // The channel id is built on the stack and passed by address, so it lives only until the
       // lambda returns.
       auto c = ch(L"KTRB1", 1);
       b.s_set_power_dlgt.invoke(&c, e_power_state::maximum);
     },
     {"KTRB1 set_power [01 00 00 00 02 00 00 00]", "KTRB1 cmd"}},
    {"power LF of the trawl sounder",
     [](auto& b) {
       auto c = ch(L"KTRB2", 0);
       b.s_set_power_dlgt.invoke(&c, e_power_state::normal);
     },
     {"KTRB2 set_power [00 00 00 00 01 00 00 00]", "KTRB2 cmd"}},
    {"TVG",
     [](auto& b) {
       auto c = ch(L"KTRB1", 0);
       b.s_set_tvg_dlgt.invoke(&c, e_tvg_sd_state::maximum);
     },
     {"KTRB1 set_tvg [00 00 00 00 03 00 00 00]", "KTRB1 cmd"}},
    {"FM",
     [](auto& b) {
       auto c = ch(L"KTRB2", 1);
       b.s_set_fm_dlgt.invoke(&c, e_fm_state::on);
     },
     {"KTRB2 set_fm [01 00 00 00 01 00 00 00]", "KTRB2 cmd"}},
    {"+12 dB",
     [](auto& b) {
       auto c = ch(L"KTRB2", 0);
       b.s_set_12db_dlgt.invoke(&c, e_12db_state::on);
     },
     {"KTRB2 set_add_12db [00 00 00 00 01 00 00 00]", "KTRB2 cmd"}},
    {"gain without its auto flag",
     [](auto& b) {
       auto c = ch(L"KTRB1", 1);
       b.s_set_gain_dlgt.invoke(&c, 9, true);
     },
     {"KTRB1 set_gain [01 00 00 00 09 00 00 00]", "KTRB1 cmd"}},
    {"trawl gain up",
     [](auto& b) {
       auto c = ch(L"KTRB2", 0);
       b.s_set_gain_trawl_dlgt.invoke(&c, true, e_gain_trawl_state::maximum);
     },
     {"KTRB2 set_gain_trawl [00 00 00 00 01 00 00 00 02 00 00 00]", "KTRB2 cmd"}},
    {"trawl TVG down",
     [](auto& b) {
       auto c = ch(L"KTRB2", 0);
       b.s_set_tvg_trawl_dlgt.invoke(&c, false, e_tvg_tr_state::normal);
     },
     {"KTRB2 set_tvg_trawl [00 00 00 00 00 00 00 00 01 00 00 00]", "KTRB2 cmd"}},
    {"trawl mode",
     [](auto& b) {
       auto c = ch(L"KTRB2", 0);
       // Changing the trawl mode also derives the forced ping period again. KTRB1, the only
       // sounder with a channel on, is asked for its minimum period. Both sounders then get the
       // same forced value, and only after that does each get its cmd.
       b.s_set_trawl_mode_dlgt.invoke(&c, e_trawl_mode::upper_lower);
     },
     {"KTRB2 set_trawl_mode [02 00 00 00]", "KTRB1 ? min_pingrate", "KTRB1 forced_pingrate [6c 02 00 00]",
      "KTRB2 forced_pingrate [6c 02 00 00]", "KTRB1 cmd", "KTRB2 cmd"}},
    {"sounder range",
     [](auto& b) {
       // A sounder range goes through the same ping-period step as the trawl mode, so the expected
       // tail after set_ranges is identical.
       auto c = ch(L"KTRB1", 1);
       b.s_set_ranges_sounder_dlgt.invoke(&c, 250);
     },
     {"KTRB1 set_ranges [01 00 00 00 00 00 fa 00]", "KTRB1 ? min_pingrate",
      "KTRB1 forced_pingrate [6c 02 00 00]", "KTRB2 forced_pingrate [6c 02 00 00]", "KTRB1 cmd",
      "KTRB2 cmd"}},
    {"trawl range up",
     [](auto& b) {
       auto c = ch(L"KTRB2", 0);
       b.s_set_ranges_trawl_dlgt.invoke(&c, true, 1000);
     },
     {"KTRB2 set_ranges [00 00 00 00 01 00 e8 03]", "KTRB1 ? min_pingrate",
      "KTRB1 forced_pingrate [6c 02 00 00]", "KTRB2 forced_pingrate [6c 02 00 00]", "KTRB1 cmd",
      "KTRB2 cmd"}},
    {"channel on",
     [](auto& b) {
       auto c = ch(L"KTRB2", 0);
       // Turning KTRB2's LF channel on adds KTRB2 to the min_pingrate queries. Both sounders are
       // asked before the shared forced period is sent, and the value differs from the
       // single-channel cases.
       b.s_frequency_enable_dlgt.invoke(&c, true);
     },
     {"KTRB2 enable_frequency [00 00 00 00 01 00 00 00]", "KTRB1 ? min_pingrate", "KTRB2 ? min_pingrate",
      "KTRB1 forced_pingrate [a8 02 00 00]", "KTRB2 forced_pingrate [a8 02 00 00]", "KTRB1 cmd",
      "KTRB2 cmd"}},
    {"last channel off: the delta alone",
     [](auto& b) {
       auto c = ch(L"KTRB1", 1);
       // With KTRB1's HF channel off, no channel is on anywhere, so no sounder is queried. The
       // forced period still goes to both sounders.
       b.s_frequency_enable_dlgt.invoke(&c, false);
     },
     {"KTRB1 enable_frequency [01 00 00 00 00 00 00 00]", "KTRB1 forced_pingrate [f4 01 00 00]",
      "KTRB2 forced_pingrate [f4 01 00 00]", "KTRB1 cmd", "KTRB2 cmd"}},
    {"ping on",
     [](auto& b) { b.s_ping_enable_dlgt.invoke(true); },
     {"KTRB1 enable_ping u8 1", "KTRB2 enable_ping u8 1", "KTRB1 ? min_pingrate",
      "KTRB1 forced_pingrate [6c 02 00 00]", "KTRB2 forced_pingrate [6c 02 00 00]", "KTRB1 cmd",
      "KTRB2 cmd"}},
    {"external synchronisation",
     [](auto& b) { b.s_external_sync_enable_dlgt.invoke(1); },
     {"KTRB1 set_ext_synchro u8 1", "KTRB2 set_ext_synchro u8 1"}},
    {"ping period delta",
     [](auto& b) { b.s_set_dlt_pingrate_dlgt.invoke(300); },
     {"KTRB1 forced_pingrate [a4 01 00 00]", "KTRB2 forced_pingrate [a4 01 00 00]", "KTRB1 cmd",
      "KTRB2 cmd"}},
    {"range ping period",
     [](auto& b) { b.s_set_range_pingrate_dlgt.invoke(200); },
     {"KTRB1 forced_pingrate [bc 02 00 00]", "KTRB2 forced_pingrate [bc 02 00 00]", "KTRB1 cmd",
      "KTRB2 cmd"}},
    {"sound velocity",
     [](auto& b) { b.s_set_velocity_dlgt.invoke(1499.9); },
     {"KTRB1 set_velocity f64 1499.9", "KTRB2 set_velocity f64 1499.9", "KTRB1 cmd", "KTRB2 cmd"}},
    {"view and alarm settings send nothing",
     [](auto& b) {
       // Several view and alarm setters fired as one case. None may write to the journal. The
       // stored-values test below shows that some of them change the settings record instead.
       auto c = ch(L"KTRB2", 0);
       s_catch_sensor_struct sensors;
       b.s_set_shift_range_snd_dlgt.invoke(&c, 10, 1);
       b.s_set_shift_range_trawl_dlgt.invoke(&c, true, 10, 1);
       b.s_enable_depth_alarm_snd_dlgt.invoke(&c, 50);
       b.s_set_alarm_filename_dlgt.invoke(&c, s_data::e_alarm_files_idx::danger_depth, L"x.wav");
       b.s_enable_search_ground_dlgt.invoke(&c, false);
       b.s_set_filter_db_dlgt.invoke(&c, 4, true);
       b.s_set_palette_gain_dlgt.invoke(&c, -20, false);
       b.s_set_view_mode_main_dlgt.invoke(&c, e_mode_view_main::contour);
       b.s_show_catch_sensor_dlgt.invoke(&c, sensors);
       b.s_sound_alarm_enable_dlgt.invoke(true);
     },
     {}},
    {"unknown sounder",
     [](auto& b) {
       // The rig holds only KTRB1 and KTRB2, so an event for KTRB3 is expected to send nothing.
       auto c = ch(L"KTRB3", 1);
       b.s_set_power_dlgt.invoke(&c, e_power_state::normal);
     },
     {}},
};

// KTRB1's HF channel on, and the journals empty.
void switch_on_hf1(s_manager_rig& rig) {
  // Turning the channel on writes to the journal and the recorder itself. Taking both empties
  // them, so a test sees only the traffic of its own events.
  const auto hf1 = ch(L"KTRB1", 1);
  rig.m_snd.s_frequency_enable_dlgt.invoke(&hf1, true);
  rig.m_journal.take();
  rig.m_recorder->take();
}

// Fixture for the TEST_F cases: the base fixture with KTRB1's HF channel already on, the state the
// table's notes assume.
class setting_handlers : public s_manager_fixture {
protected:
  setting_handlers() { switch_on_hf1(*this); }
};

// The blob bytes of a sounder's records, to compare records whole.
std::vector<uint8_t> bytes_of(const s_sounder_profile& sounder) {
  // Records are compared through the blob bytes, so every field that write_profile_blob serialises
  // takes part in the comparison.
  s_profile_settings record;
  record.sounders[0] = sounder;
  return write_profile_blob(record);
}

} // namespace

TEST(setting_handlers_table, each_event_to_the_parameters_sent) {
  for (const auto& c : cases) {
    // Each case gets a fresh rig. This keeps one case's stored settings or forced period from
    // shifting the expected lines of the next.
    s_manager_rig run;
    switch_on_hf1(run);
    c.fire(run.m_snd);
    // take() returns the journal and clears it; c.what names the failing row.
    EXPECT_EQ(run.m_journal.take(), c.sent) << c.what;
  }
}

TEST_F(setting_handlers, values_are_stored_in_the_records_of_their_channel) {
  const auto hf = ch(L"KTRB1", 1);
  const auto lf = ch(L"KTRB1", 0);
  const auto lf2 = ch(L"KTRB2", 0);
  s_catch_sensor_struct sensors;
  // Only sensor 1 is set, so its stored flag shows which sounder's trawl record took the call.
  sensors.sensor[1] = true;

  m_snd.s_set_power_dlgt.invoke(&hf, e_power_state::maximum);
  m_snd.s_set_gain_dlgt.invoke(&lf, 11, true); // LF: also the trawl record
  m_snd.s_set_gain_dlgt.invoke(&hf, 3, false);
  m_snd.s_set_tvg_dlgt.invoke(&lf, e_tvg_sd_state::normal); // LF record only
  m_snd.s_set_view_mode_main_dlgt.invoke(&lf2, e_mode_view_main::bottom);
  // An alarm file set through the HF channel is expected to leave the HF record at its default.
  // The same index set through LF lands in the trawl record, and other indices land in the LF
  // record.
  m_snd.s_set_alarm_filename_dlgt.invoke(&hf, s_data::e_alarm_files_idx::catch_sensor_1, L"ignored.wav");
  m_snd.s_set_alarm_filename_dlgt.invoke(&lf, s_data::e_alarm_files_idx::catch_sensor_1, L"fish.wav");
  m_snd.s_set_alarm_filename_dlgt.invoke(&lf, s_data::e_alarm_files_idx::depth_less, L"shallow.wav");
  m_snd.s_set_alarm_filename_dlgt.invoke(&lf, s_data::e_alarm_files_idx(8), L"ignored.wav");
  m_snd.s_show_catch_sensor_dlgt.invoke(&hf, sensors); // channel 0 only
  m_snd.s_show_catch_sensor_dlgt.invoke(&lf2, sensors);
  // With the flag false, the down shift and its byte are stored and shift_up stays 0. The _ext
  // call that follows fills the separate extended fields.
  m_snd.s_set_shift_range_trawl_dlgt.invoke(&lf2, false, 77, 4);
  m_snd.s_set_shift_range_trawl_ext_dlgt.invoke(&lf2, true, 12, 2);
  m_snd.s_enable_depth_alarm_ts_dlgt.invoke(&lf2, 30, 40);
  // The search type is checked in the LF record and the level in the trawl record.
  m_snd.s_set_type_search_ground_dlgt.invoke(&lf, e_type_search::by_level, -20);
  // The true flag selects the extended field, so filter_db_ext becomes 5 and filter_db stays 0.
  // Palette gain works the same way; with false, the main palette_gain is written for both LF and
  // trawl.
  m_snd.s_set_filter_db_dlgt.invoke(&hf, 5, true);
  m_snd.s_set_palette_gain_dlgt.invoke(&hf, -30, true);
  m_snd.s_set_palette_gain_dlgt.invoke(&lf2, 17, false); // LF: also the trawl record
  // The record keeps the velocity as a whole number: 1499.9 is expected back as 1499.
  m_snd.s_set_velocity_dlgt.invoke(1499.9);
  m_snd.s_set_dlt_pingrate_dlgt.invoke(250);
  m_snd.s_external_sync_enable_dlgt.invoke(1);

  // d is the first sounder of a default-constructed record, the baseline for fields that must not
  // change.
  const s_sounder_profile& s1 = m_settings.sounders[0];
  const s_sounder_profile& s2 = m_settings.sounders[1];
  const s_profile_settings defaults;
  const s_sounder_profile& d = defaults.sounders[0];
  EXPECT_EQ(s1.hf.power, e_power_state::maximum);
  EXPECT_EQ(s1.lf.power, d.lf.power);
  EXPECT_EQ(s1.hf.gain, 3);
  EXPECT_FALSE(s1.hf.gain_auto);
  EXPECT_EQ(s1.lf.gain, 11);
  EXPECT_TRUE(s1.lf.gain_auto);
  EXPECT_EQ(s1.trawl.gain, 11);
  EXPECT_TRUE(s1.trawl.gain_auto);
  EXPECT_EQ(s1.lf.tvg, e_tvg_sd_state::normal);
  EXPECT_EQ(s2.lf.view_mode_main, e_mode_view_main::bottom);
  EXPECT_EQ(s2.trawl.view_mode_main, e_mode_view_main::bottom);
  EXPECT_EQ(s2.trawl.view_mode_main_copy, e_mode_view_main::bottom);
  EXPECT_EQ(s1.hf.alarm_files[2], d.hf.alarm_files[2]);
  EXPECT_EQ(s1.trawl.alarm_files[2], L"fish.wav");
  EXPECT_EQ(s1.lf.alarm_files[1], L"shallow.wav");
  EXPECT_EQ(s1.trawl.catch_sensors.sensor[1], false);
  EXPECT_EQ(s2.trawl.catch_sensors.sensor[1], true);
  EXPECT_EQ(s2.trawl.shift_down, 77);
  EXPECT_EQ(s2.trawl.shift_byte_down, 4);
  EXPECT_EQ(s2.trawl.shift_up, 0);
  EXPECT_EQ(s2.trawl.shift_ext, 12);
  EXPECT_EQ(s2.trawl.shift_byte_ext, 2);
  EXPECT_EQ(s2.trawl.depth_alarm_up, 30);
  EXPECT_EQ(s2.trawl.depth_alarm_down, 40);
  EXPECT_EQ(s1.lf.search_type, e_type_search::by_level);
  EXPECT_EQ(s1.trawl.search_level, -20);
  EXPECT_EQ(s1.hf.filter_db_ext, 5);
  EXPECT_EQ(s1.hf.filter_db, 0);
  EXPECT_EQ(s1.hf.palette_gain_ext, -30);
  EXPECT_EQ(s1.hf.palette_gain, 0);
  EXPECT_EQ(s2.lf.palette_gain, 17);
  EXPECT_EQ(s2.trawl.palette_gain, 17);
  EXPECT_EQ(s2.trawl.palette_gain_ext, 0);
  EXPECT_EQ(m_settings.velocity, 1499);
  EXPECT_EQ(m_settings.dlt_pingrate, 250);
  EXPECT_EQ(m_settings.external_sync, 1);
  // The range ping period was never set here and keeps the 120 from the fixture.
  EXPECT_EQ(m_settings.range_pingrate, 120);
  // Sounders 3 and 4 are not installed: their records stay as they were.
  EXPECT_EQ(bytes_of(m_settings.sounders[2]), bytes_of(d));
}

TEST_F(setting_handlers, refused_setting_gets_no_cmd) {
  // refuse makes the fake KTRB1 reject that parameter. The value is still sent, but no cmd follows
  // it.
  m_snd1->refuse("set_power");
  m_snd1->refuse("set_ranges");
  const auto hf = ch(L"KTRB1", 1);
  m_snd.s_set_power_dlgt.invoke(&hf, e_power_state::normal);
  m_snd.s_set_ranges_sounder_dlgt.invoke(&hf, 100);
  EXPECT_EQ(m_journal.take(), (strings{"KTRB1 set_power [01 00 00 00 01 00 00 00]",
                                       "KTRB1 set_ranges [01 00 00 00 00 00 64 00]"}));
  // The range asks for a redraw whether the sounder took it or not.
  EXPECT_EQ(m_redraws, 1);
}

TEST_F(setting_handlers, player_mode_lets_only_ping_and_sound_alarms_through) {
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  // Snapshot of the settings, compared as a blob after every case except "ping on" has fired.
  const s_profile_settings before = m_settings;
  for (const auto& c : cases)
    if (std::string(c.what) != "ping on")
      c.fire(m_snd);
  EXPECT_TRUE(m_journal.take().empty());
  EXPECT_EQ(m_redraws, 0);
  EXPECT_EQ(write_profile_blob(m_settings), write_profile_blob(before));
  // Of the "view and alarm" case, only the sound alarm switch got through in player mode.
  EXPECT_TRUE(m_mgr.is_sound_alarm_enabled());

  // Pinging still goes to the sounders; the period they then report is
  // stored, but the forced period waits for live mode.
  m_snd.s_ping_enable_dlgt.invoke(true);
  // In player mode the min_pingrate query still goes out, but neither a forced_pingrate nor a cmd
  // follows it.
  EXPECT_EQ(m_journal.take(),
            (strings{"KTRB1 enable_ping u8 1", "KTRB2 enable_ping u8 1", "KTRB1 ? min_pingrate"}));
  EXPECT_TRUE(m_mgr.is_ping_enabled());
}

TEST_F(setting_handlers, local_control_goes_to_every_sounder_without_cmd) {
  // The switch to player mode in between writes nothing, since only the four set_can_connect lines
  // appear, and none of them is followed by a cmd.
  m_mgr.set_local_control(true);
  m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
  m_mgr.set_local_control(false);
  EXPECT_EQ(m_journal.take(), (strings{"KTRB1 set_can_connect bool 1", "KTRB2 set_can_connect bool 1",
                                       "KTRB1 set_can_connect bool 0", "KTRB2 set_can_connect bool 0"}));
  EXPECT_FALSE(m_mgr.get_local_control());
}

TEST_F(setting_handlers, disconnected_manager_hears_nothing) {
  // Once disconnected, every table case fires into delegates that no longer reach the manager, so
  // the journal must stay empty.
  m_mgr.disconnect_delegates(&m_snd);
  for (const auto& c : cases)
    c.fire(m_snd);
  EXPECT_TRUE(m_journal.take().empty());
  m_mgr.connect_delegates(&m_snd); // for the fixture's own disconnect
}

// A profile's palette shifts go to the views of each channel, main and
// extended, as the other colour settings do.
TEST_F(setting_handlers, a_profile_applied_sets_the_views_palette_shift) {
  // Local listener that records each palette-shift call as id/channel, the value, and " ext" when
  // the extended view is meant.
  struct s_shifts {
    strings fired;
    void gain(const s_gui::i_id_trn_channel* c, signed char g, bool ext) {
      fired.push_back(s_platform::to_utf8(c->get_device_id()) + "/" + std::to_string(c->get_channel()) + " " +
                      std::to_string(g) + (ext ? " ext" : ""));
    }
  } shifts;
  // The listener is attached to the same delegate the manager fires. It is removed at the end
  // because shifts is a local that goes out of scope.
  m_snd.s_set_palette_gain_dlgt.add(new tpl_s_methode_delegate_object(&shifts, &s_shifts::gain));
  s_profile_settings record;
  record.sounders[0].hf.palette_gain = -5;
  record.sounders[0].lf.palette_gain_ext = 9;
  record.sounders[1].trawl.palette_gain = 30;
  record.sounders[1].trawl.palette_gain_ext = -30;
  // For each installed sounder, channel 1 is expected before channel 0, and main before extended.
  // KTRB1's channel 0 takes its LF values, while KTRB2's channel 0 takes its trawl values. Fields
  // left unset come out 0.
  m_mgr.apply_profile(record);
  EXPECT_EQ(shifts.fired, (strings{"KTRB1/1 -5", "KTRB1/1 0 ext", "KTRB1/0 0", "KTRB1/0 9 ext", "KTRB2/1 0",
                                   "KTRB2/1 0 ext", "KTRB2/0 30", "KTRB2/0 -30 ext"}));
  m_snd.s_set_palette_gain_dlgt.remove(&shifts, &s_shifts::gain);
}
