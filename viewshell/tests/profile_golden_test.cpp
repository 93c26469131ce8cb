// The profile blob against bytes written apart from the program's code
// (data/make_profile_defaults.py) with every field away from its default and
// from its neighbours: a swap of two fields, a field read into another record
// or a byte order turned shows as a value in the wrong place.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "viewshell/core/profile_blob.h"

using namespace s_core;
using namespace s_core::s_sounder;

namespace {

// Reads the whole fixture as bytes. If the file cannot be opened, the range is empty and the size
// check in the first test stops at once.
std::vector<uint8_t> golden_distinct() {
  std::ifstream in(KVR_SOURCE_DIR "/viewshell/tests/data/profile_distinct.bin", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns a script number into an enum so the expected values read as the script writes them.
template <class E> E as(int value) {
  return static_cast<E>(value);
}

// Builds a file name that carries the channel or sounder number, so a text read into the wrong
// record shows up.
std::wstring wnum(const wchar_t* what, int n) {
  return what + std::to_wstring(n) + L".wav";
}

// The script's values, named field by field: s the sounder, k the channel
// (0 HF, 1 LF).
s_channel_profile golden_channel(int s, int k) {
  // n is unique for each of the eight channels. For example, sounder 2 LF gives n = 2*2+1 = 5, so
  // its depth alarm is 106 and its danger alarm 206, as the spot checks below expect.
  const int n = 2 * s + k;
  s_channel_profile c;
  // 1 + n % 3 cycles through 1, 2 and 3, so the mode is never 0 and neighbouring channels differ.
  c.view_mode_main = as<e_mode_view_main>(1 + n % 3);
  c.view_mode_ext = e_mode_view_ext::bottom;
  c.ext_view = 1 + k;
  // 3 - k gives 3 for HF and 2 for LF, so a swap of a sounder's two channels changes the value.
  c.ping_filter = as<e_snd_filter>(3 - k);
  c.fm = e_fm_state::on;
  c.power = as<e_power_state>(2 - k);
  // 3 - n % 3 runs 3, 2, 1, which is the reverse of the view mode's cycle, so these two fields
  // never match within a channel.
  c.tvg = as<e_tvg_sd_state>(3 - n % 3);
  c.add_12db = e_12db_state::on;
  c.depth_alarm = 101 + n;
  c.danger_depth_alarm = 201 + n;
  // The negative 16-bit values check sign extension; the positive neighbour makes an exchange of
  // the two visible.
  c.filter_db = int16_t(-301 - n);
  c.filter_db_ext = int16_t(401 + n);
  c.scale_db = uint8_t(3 + 3 * k);
  c.palette_gain = int8_t(-21 - n);
  c.shift_byte = uint8_t(31 + n);
  c.shift_byte_ext = uint8_t(41 + n);
  c.palette_gain_ext = int8_t(11 + n);
  // Both bytes are nonzero and differ, so a turned byte order reads as another number. For
  // example, 0x1101 read backwards is 0x0111.
  c.shift = uint16_t(0x1101 + n);
  c.shift_ext = uint16_t(0x2202 + n);
  // Reserved fields get values of their own too, so a reader that skips them must still keep them
  // for writing back.
  c.reserved_3 = uint16_t(0x3303 + n);
  c.gain = uint8_t(7 + n);
  c.reserved_4 = uint8_t(61 + n);
  c.gain_auto = true;
  c.search_type = e_type_search::by_level;
  c.search_level = int8_t(-31 - n);
  c.search_on = false;
  c.depth_out_channel = 1;
  c.alarm_files[0] = wnum(L"more ", n);
  c.alarm_files[1] = wnum(L"less ", n);
  c.alarm_files[2] = wnum(L"danger ", n);
  return c;
}

// s runs over the sounders, so every trawl value also moves with its sounder.
s_trawl_profile golden_trawl(int s) {
  s_trawl_profile t;
  t.view_mode_main = as<e_mode_view_main>(1 + s % 3);
  t.view_mode_main_copy = as<e_mode_view_main>(3 - s % 3);
  t.view_mode_ext = e_mode_view_ext::bottom;
  t.ext_view = 2 + s;
  t.ping_filter = as<e_snd_filter>(1 + s % 3);
  t.tvg_up = as<e_tvg_tr_state>(1 + s % 2);
  t.tvg_down = as<e_tvg_tr_state>(2 - s % 2);
  t.gain_up = as<e_gain_trawl_state>(2 - s % 2);
  t.gain_down = as<e_gain_trawl_state>(1 + s % 2);
  t.add_12db = e_12db_state::on;
  t.depth_alarm_up = 501 + s;
  t.depth_alarm_down = 601 + s;
  t.reserved_1 = 701 + s;
  // Gives 0 for even sounders and 2 for odd ones, which alternates between the two ends of the
  // mode's range.
  t.trawl_mode = as<e_trawl_mode>(2 * (s % 2));
  t.filter_db = int16_t(-801 - s);
  t.filter_db_ext = int16_t(901 + s);
  // Gives 6 or 3, both steps a page offers, alternating by sounder.
  t.scale_db = uint8_t(6 - 3 * (s % 2));
  t.palette_gain = int8_t(-11 - s);
  t.shift_byte_up = uint8_t(111 + s);
  t.shift_byte_down = uint8_t(121 + s);
  t.shift_byte_ext = uint8_t(131 + s);
  t.palette_gain_ext = int8_t(21 + s);
  t.shift_up = uint16_t(0x4404 + s);
  t.shift_down = uint16_t(0x5505 + s);
  t.shift_ext = uint16_t(0x6606 + s);
  t.reserved_4 = uint16_t(0x7707 + s);
  t.gain = uint8_t(12 + s);
  t.reserved_5 = uint8_t(141 + s);
  t.gain_auto = true;
  t.search_type = e_type_search::by_level;
  t.search_level = int8_t(-51 - s);
  t.search_on = false;
  t.depth_out_channel = 1;
  t.reserved_6 = uint8_t(161 + s);
  // Only the fourth sensor depends on the sounder, so a shift between sensors or sounders changes
  // a flag.
  t.catch_sensors = {{true, false, true, s % 2 == 1}};
  t.alarm_files[0] = wnum(L"up ", s);
  t.alarm_files[1] = wnum(L"down ", s);
  t.alarm_files[2] = wnum(L"catch one ", s);
  t.alarm_files[3] = wnum(L"catch two ", s);
  t.alarm_files[4] = wnum(L"cable ", s);
  return t;
}

// The record the distinct fixture is expected to hold, built by the same rules as the script.
s_profile_settings golden_record() {
  s_profile_settings r;
  // golden_channel(s, 0) fills the first member and golden_channel(s, 1) the second; the test
  // compares them as hf and lf.
  for (int s = 0; s < profile_sounders; ++s)
    r.sounders[s] = {golden_channel(s, 0), golden_channel(s, 1), golden_trawl(s)};
  r.dlt_pingrate = 321;
  r.range_pingrate = 4321;
  r.velocity = 1432;
  r.external_sync = 1;
  s_view_profile& v = r.view;
  v.nav_blocks = {false, true, false, false};
  v.snd_blocks = {true};
  v.trawl_blocks = {true, false, true};
  v.trn_blocks = {true, false, true, true, false, true};
  // The negative left edge checks that the window's 32-bit fields are signed.
  v.window_rect = {-17, 23, 1279, 1023};
  v.ctrl_panel_side = 0;
  v.active_tab = 2;
  v.theme_variant = 3;
  v.reserved = 9;
  v.scroll_speed = 16;
  v.grid_lines = 15;
  v.extension_panel = false;
  v.ascope_on = false;
  v.sound_alarms_on = true;
  v.palette = "night_owl";
  r.record_play = {333, 77, s_gui::e_type_record::one_file, 2};
  return r;
}

// Where two blobs part, for a message that leads to the field.
std::string first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Walks the common prefix. When one blob is a prefix of the other, i stops at the shorter size.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  // "none" only when both blobs have the same length and equal bytes.
  if (i == a.size() && i == b.size())
    return "none";
  // For example, 10 equal bytes followed by blobs of 2100 and 2096 bytes gives "at byte 10 of 2100
  // and 2096".
  return "at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
         std::to_string(b.size());
}

} // namespace

TEST(profile_golden, a_blob_of_distinct_fields_reads_into_each_named_field) {
  const std::vector<uint8_t> golden = golden_distinct();
  // A missing or truncated fixture fails here, before the reader is blamed.
  ASSERT_GT(golden.size(), 2092u) << "fixture missing: run data/make_profile_defaults.py";
  const s_profile_settings expected = golden_record();

  // Captures the log only while reading, so the check below sees only the reader's messages.
  s_test::s_log_capture log;
  s_profile_settings read;
  ASSERT_TRUE(read_profile_blob(golden.data(), golden.size(), read));
  // Every distinct value lies within what the reader accepts, so none should be replaced and
  // reported.
  EXPECT_EQ(log.count("out of range"), 0u) << log.text();

  for (int s = 0; s < profile_sounders; ++s) {
    // The failure message numbers sounders from 1.
    EXPECT_TRUE(read.sounders[s].hf == expected.sounders[s].hf) << "sounder " << s + 1 << " HF";
    EXPECT_TRUE(read.sounders[s].lf == expected.sounders[s].lf) << "sounder " << s + 1 << " LF";
    EXPECT_TRUE(read.sounders[s].trawl == expected.sounders[s].trawl) << "sounder " << s + 1 << " trawl";
  }
  // Spot checks that do not go through the record's == operator, worked from n = 5 for sounder 2
  // LF and s = 3 for sounder 3's trawl.
  EXPECT_EQ(read.sounders[2].lf.depth_alarm, 106);
  EXPECT_EQ(read.sounders[2].lf.danger_depth_alarm, 206);
  EXPECT_EQ(read.sounders[3].trawl.depth_alarm_down, 604);
  EXPECT_EQ(read.dlt_pingrate, expected.dlt_pingrate);
  EXPECT_EQ(read.range_pingrate, expected.range_pingrate);
  EXPECT_EQ(read.velocity, expected.velocity);
  EXPECT_EQ(read.external_sync, expected.external_sync);
  // The view and record/play records have no comparison of their own: their
  // bytes written again stand for them.
  EXPECT_EQ(read.view.window_rect.x, -17);
  EXPECT_EQ(read.view.palette, "night_owl");
  EXPECT_EQ(read.record_play.record_type, s_gui::e_type_record::one_file);
  // Writing back must give the fixture byte for byte; this also covers the view and record/play
  // records.
  EXPECT_EQ(write_profile_blob(read), golden) << first_difference(write_profile_blob(read), golden);
}

// The writer alone against the fixture, so a write fault cannot be hidden by a matching read
// fault.
TEST(profile_golden, the_named_fields_write_the_blob_of_distinct_fields) {
  const std::vector<uint8_t> golden = golden_distinct();
  const std::vector<uint8_t> written = write_profile_blob(golden_record());
  EXPECT_EQ(written, golden) << first_difference(written, golden);
}
