// The profile blob: the defaults against bytes written from the format's
// tables (data/make_profile_defaults.py), a changed record read back, short,
// foreign and hostile blobs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "viewshell/core/profile_archive.h"
#include "viewshell/core/profile_blob.h"

using namespace s_core;

namespace {

std::vector<uint8_t> fixture_defaults() {
  std::ifstream in(KVR_SOURCE_DIR "/viewshell/tests/data/profile_defaults.bin", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Offsets in a blob whose texts are at their defaults, from the format's
// tables: a channel record takes 143 bytes, a trawl record 217, a sounder
// 503; the four globals follow the sounders at 2016, the view record at
// 2027 and the record/play record at 2082.
constexpr size_t sounder_size = 503;
constexpr size_t sounders_end = 4 + 4 * sounder_size;
constexpr size_t view_at = 2027;
constexpr size_t record_play_at = 2082;

void put(std::vector<uint8_t>& blob, size_t at, std::vector<uint8_t> bytes) {
  ASSERT_LE(at + bytes.size(), blob.size());
  std::memcpy(blob.data() + at, bytes.data(), bytes.size());
}

s_profile_settings read_or_fail(const std::vector<uint8_t>& blob) {
  s_profile_settings record;
  EXPECT_TRUE(read_profile_blob(blob.data(), blob.size(), record));
  return record;
}

// A record with a value other than the default in every kind of field.
s_profile_settings changed_record() {
  s_profile_settings r;
  for (int i = 0; i < profile_sounders; ++i) {
    s_sounder_profile& s = r.sounders[i];
    s.hf.power = s_sounder::e_power_state::maximum;
    s.hf.gain = uint8_t(10 + i);
    s.hf.shift = 1234;
    s.hf.search_level = -30;
    s.hf.alarm_files[2] = L"тревога " + std::to_wstring(i) + L".wav";
    s.lf.tvg = s_sounder::e_tvg_sd_state::normal;
    s.lf.filter_db_ext = -7;
    s.lf.palette_gain = -30;
    s.hf.palette_gain_ext = 30;
    s.lf.depth_alarm = 250;
    s.trawl.gain_down = s_sounder::e_gain_trawl_state::normal;
    s.trawl.catch_sensors.sensor[2] = true;
    s.trawl.alarm_files[4] = L"";
    s.trawl.trawl_mode = s_sounder::e_trawl_mode::upper_lower;
    s.trawl.palette_gain = 7;
    s.trawl.palette_gain_ext = -12;
  }
  r.dlt_pingrate = 300;
  r.range_pingrate = 450;
  r.velocity = 1499;
  r.external_sync = 1;
  r.view.nav_blocks.speed = false;
  r.view.trn_blocks.alarm = true;
  r.view.window_rect = {-10, 20, 1280, 1024};
  r.view.theme_variant = 2;
  r.view.scroll_speed = 8;
  r.view.grid_lines = 10;
  r.view.palette = "black_night_theme";
  r.record_play = {250, 40, s_gui::e_type_record::auto_new_files, 2};
  return r;
}

} // namespace

TEST(profile_blob, defaults_are_the_bytes_of_the_format_tables) {
  const std::vector<uint8_t> expected = fixture_defaults();
  ASSERT_EQ(expected.size(), 2092u) << "fixture missing: run data/make_profile_defaults.py";
  const std::vector<uint8_t> blob = write_profile_blob(s_profile_settings{});
  EXPECT_EQ(blob, expected);
  EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.begin() + 4),
            (std::vector<uint8_t>{0x04, 0x53, 0x44, 0x50}));

  // Reading the fixture gives the defaults again.
  EXPECT_EQ(write_profile_blob(read_or_fail(expected)), expected);
}

TEST(profile_blob, changed_record_reads_back_field_for_field) {
  const s_profile_settings written = changed_record();
  const std::vector<uint8_t> blob = write_profile_blob(written);
  ASSERT_NE(blob, fixture_defaults());

  s_test::s_log_capture log;
  const s_profile_settings read = read_or_fail(blob);
  EXPECT_EQ(write_profile_blob(read), blob);
  EXPECT_EQ(log.count("out of range"), 0u) << log.text();

  EXPECT_EQ(read.sounders[3].hf.gain, 13);
  EXPECT_EQ(read.sounders[3].hf.alarm_files[2], L"тревога 3.wav");
  EXPECT_EQ(read.sounders[0].lf.filter_db_ext, -7);
  EXPECT_TRUE(read.sounders[1].trawl.catch_sensors.sensor[2]);
  EXPECT_EQ(read.sounders[1].trawl.alarm_files[4], L"");
  EXPECT_EQ(read.view.window_rect.x, -10);
  EXPECT_EQ(read.view.window_rect.height, 1024);
  EXPECT_EQ(read.view.palette, "black_night_theme");
  EXPECT_EQ(read.record_play.record_type, s_gui::e_type_record::auto_new_files);
  // Settings kept in what were reserved bytes.
  EXPECT_EQ(read.sounders[2].lf.palette_gain, -30);
  EXPECT_EQ(read.sounders[2].hf.palette_gain_ext, 30);
  EXPECT_EQ(read.sounders[1].trawl.palette_gain, 7);
  EXPECT_EQ(read.sounders[1].trawl.palette_gain_ext, -12);
  EXPECT_EQ(read.record_play.record_nav, 2);
  EXPECT_EQ(read.velocity, 1499);
}

TEST(profile_blob, foreign_header_or_version_is_refused_and_touches_nothing) {
  struct s_case {
    const char* what;
    std::vector<uint8_t> head;
    size_t keep; // bytes of the default blob kept after the header
  };
  const s_case cases[] = {
      {"version 3", {3, 'S', 'D', 'P'}, 2088},
      {"version 5", {5, 'S', 'D', 'P'}, 2088},
      {"another format", {4, 'S', 'D', 'Q'}, 2088},
      {"header only, cut", {4, 'S', 'D'}, 0},
      {"nothing", {}, 0},
  };
  const std::vector<uint8_t> defaults = fixture_defaults();
  for (const auto& c : cases) {
    std::vector<uint8_t> blob = c.head;
    blob.insert(blob.end(), defaults.begin() + 4, defaults.begin() + 4 + long(c.keep));
    s_profile_settings record = changed_record();
    EXPECT_FALSE(read_profile_blob(blob.data(), blob.size(), record)) << c.what;
    EXPECT_EQ(write_profile_blob(record), write_profile_blob(changed_record())) << c.what;
  }
}

TEST(profile_blob, short_blob_keeps_the_defaults_of_what_it_lacks) {
  const std::vector<uint8_t> full = write_profile_blob(changed_record());
  // Cut after the four sounder records: what follows them is the four
  // globals (11 bytes), the view record (39 fixed bytes and the palette name)
  // and the record/play record (10 bytes).
  const size_t tail = 11 + 39 + 4 + changed_record().view.palette.size() + 1 + 10;
  const size_t cut = full.size() - tail;
  ASSERT_LT(cut, full.size());

  const s_profile_settings read = read_or_fail(std::vector<uint8_t>(full.begin(), full.begin() + long(cut)));
  const s_profile_settings defaults;
  EXPECT_EQ(read.sounders[3].hf.alarm_files[2], L"тревога 3.wav");
  EXPECT_EQ(read.sounders[3].trawl.trawl_mode, s_sounder::e_trawl_mode::upper_lower);
  EXPECT_EQ(read.dlt_pingrate, defaults.dlt_pingrate);
  EXPECT_EQ(read.velocity, defaults.velocity);
  EXPECT_EQ(read.view.theme_variant, defaults.view.theme_variant);
  EXPECT_EQ(read.record_play.player_speed, defaults.record_play.player_speed);
  EXPECT_EQ(read.view.palette, defaults.view.palette);

  // Cut inside a text: it and everything after it keep their defaults.
  const s_profile_settings in_text =
      read_or_fail(std::vector<uint8_t>(full.begin(), full.begin() + 4 + 65 + 4 + 6));
  EXPECT_EQ(in_text.sounders[0].hf.power, s_sounder::e_power_state::maximum);
  EXPECT_EQ(in_text.sounders[0].hf.alarm_files[0], defaults.sounders[0].hf.alarm_files[0]);
  EXPECT_EQ(in_text.sounders[0].hf.alarm_files[1], defaults.sounders[0].hf.alarm_files[1]);
  EXPECT_EQ(in_text.sounders[0].lf.tvg, defaults.sounders[0].lf.tvg);
}

// An officer's profile cut at 1001 bytes, inside the text of a sound file's
// name: the bytes of that text must not be read as the numbers of the next
// record, and the records it lacks keep their alarm sounds.
TEST(profile_blob, a_profile_cut_inside_a_sound_name_reads_nothing_of_the_text_as_numbers) {
  s_profile_settings written = changed_record();
  const std::wstring long_name = L"deep water, depth alarm sounds.wav"; // 74 bytes as a text
  for (s_sounder_profile& sounder : written.sounders) {
    for (std::wstring& file : sounder.hf.alarm_files)
      file = long_name;
    for (std::wstring& file : sounder.lf.alarm_files)
      file = long_name;
    for (std::wstring& file : sounder.trawl.alarm_files)
      file = long_name;
  }
  const std::vector<uint8_t> full = write_profile_blob(written);
  // Sounder 1's channels take 287 bytes each from byte 4, its trawl record's
  // fixed part 89; the fifth of its texts (the cable's) lies at 963..1036.
  const std::vector<uint8_t> cut(full.begin(), full.begin() + 1001);

  s_test::s_log_capture log;
  const s_profile_settings read = read_or_fail(cut);
  EXPECT_EQ(log.count("out of range"), 0u) << log.text();
  const s_profile_settings defaults;
  EXPECT_EQ(read.sounders[0].hf, written.sounders[0].hf);
  EXPECT_EQ(read.sounders[0].lf, written.sounders[0].lf);
  EXPECT_EQ(read.sounders[0].trawl.trawl_mode, s_sounder::e_trawl_mode::upper_lower);
  EXPECT_EQ(read.sounders[0].trawl.alarm_files[3], long_name);
  EXPECT_EQ(read.sounders[0].trawl.alarm_files[4], L"cable.wav");
  for (int i = 1; i < profile_sounders; ++i) {
    EXPECT_EQ(read.sounders[i].hf, defaults.sounders[i].hf) << i;
    EXPECT_EQ(read.sounders[i].lf, defaults.sounders[i].lf) << i;
    EXPECT_EQ(read.sounders[i].trawl, defaults.sounders[i].trawl) << i;
  }
  EXPECT_EQ(read.view.palette, defaults.view.palette);
  EXPECT_EQ(read.velocity, defaults.velocity);
}

TEST(profile_blob, values_out_of_range_fall_back_to_their_defaults) {
  struct s_case {
    size_t at;
    std::vector<uint8_t> bytes;
    const char* logged;
  };
  const s_case cases[] = {
      {4 + 20, {7, 0, 0, 0}, "sounder 1 HF power = 7"},
      {4 + 143 + 24, {0xFF, 0xFF, 0xFF, 0xFF}, "sounder 1 LF TVG = -1"},
      {4 + 8, {3, 0, 0, 0}, "sounder 1 HF extended view = 3"},
      {4 + 44, {2, 0, 0, 0}, "sounder 1 HF scale step = 2"},
      {4 + 55, {16}, "sounder 1 HF gain = 16"},
      {4 + 45, {31}, "sounder 1 HF palette shift = 31"},
      {4 + 143 + 48, {0xE1}, "sounder 1 LF extended view's palette shift = -31"},
      {4 + 286 + 61, {0x80}, "sounder 1 trawl palette shift = -128"},
      {4 + 286 + 65, {100}, "sounder 1 trawl extended view's palette shift = 100"},
      {4 + 3 * sounder_size + 286 + 20, {3, 0, 0, 0}, "sounder 4 trawl TVG up = 3"},
      {4 + 286 + 12, {7, 0, 0, 0}, "sounder 1 trawl layout = 7"},
      {sounders_end, {0x85, 0x03, 0, 0}, "ping period delta = 901"},
      {sounders_end + 8, {0x0F, 0x27}, "sound velocity = 9999"},
      {sounders_end + 10, {2}, "external synchronisation = 2"},
      {view_at + 30, {2}, "control-strip side = 2"},
      {view_at + 32, {4}, "theme variant = 4"},
      {view_at + 34, {0}, "scroll speed = 0"},
      {view_at + 34, {3}, "scroll speed = 3"},
      {view_at + 35, {0}, "grid line count = 0"},
      {view_at + 35, {99}, "grid line count = 99"},
      {4 + 36, {0xFB, 0xFF, 0xFF, 0xFF}, "sounder 1 HF danger depth alarm = -5"},
      {4 + 32, {0xFF, 0xFF, 0xFF, 0x7F}, "sounder 1 HF depth alarm = 2147483647"},
      {4 + 32, {0xCC, 0x07, 0, 0}, "sounder 1 HF depth alarm = 1996"},
      {4 + 143 + 62, {100}, "sounder 1 LF bottom search level = 100"},
      {4 + 62, {0xC3}, "sounder 1 HF bottom search level = -61"},
      {4 + 64, {2}, "sounder 1 HF depth output channel = 2"},
      {4 + 286 + 52, {7, 0, 0, 0}, "sounder 1 trawl trawl mode = 7"},
      {4 + 286 + 40, {0xFF, 0xFF, 0xFF, 0xFF}, "sounder 1 trawl depth alarm up = -1"},
      {4 + 286 + 44, {0xCC, 0x07, 0, 0}, "sounder 1 trawl depth alarm down = 1996"},
      {4 + 286 + 81, {1}, "sounder 1 trawl bottom search level = 1"},
      {record_play_at, {10, 0, 0, 0}, "player speed = 10"},
      {record_play_at + 4, {0, 1, 0, 0}, "record file size = 256"},
      {record_play_at + 8, {3}, "record type = 3"},
      {record_play_at + 9, {3}, "navigation recording = 3"},
  };
  const std::vector<uint8_t> defaults = fixture_defaults();
  for (const auto& c : cases) {
    std::vector<uint8_t> blob = defaults;
    put(blob, c.at, c.bytes);
    // One good change beside the bad one: the rest of the profile still applies.
    put(blob, view_at + 31, {3}); // active tab

    s_test::s_log_capture log;
    const s_profile_settings read = read_or_fail(blob);
    EXPECT_EQ(log.count_lines(std::string("|WARNING|\tProfile value out of range: ") + c.logged), 1u)
        << c.logged << "\n"
        << log.text();
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_EQ(read.view.active_tab, 3) << c.logged;
    s_profile_settings expected;
    expected.view.active_tab = 3;
    EXPECT_EQ(write_profile_blob(read), write_profile_blob(expected)) << c.logged;
  }
}

// A text count that runs past the end stops the reading there: the text and
// whatever follows keep their defaults.
TEST(profile_blob, hostile_text_counts_keep_the_defaults_from_there_on) {
  std::vector<uint8_t> alarm = write_profile_blob(changed_record());
  put(alarm, 4 + 65, {0xFF, 0xFF, 0xFF, 0xFF}); // first alarm file of sounder 1 HF
  const s_profile_settings cut = read_or_fail(alarm);
  const s_profile_settings defaults;
  EXPECT_EQ(cut.sounders[0].hf.power, s_sounder::e_power_state::maximum);
  EXPECT_EQ(cut.sounders[0].hf.alarm_files[0], L"alarm1.wav");
  EXPECT_EQ(cut.sounders[0].lf, defaults.sounders[0].lf);
  EXPECT_EQ(cut.velocity, defaults.velocity);

  std::vector<uint8_t> palette = fixture_defaults();
  put(palette, view_at + 39, {0xF0, 0xFF, 0xFF, 0x7F});
  const s_profile_settings read = read_or_fail(palette);
  EXPECT_EQ(read.view.palette, "white_theme");
  EXPECT_EQ(read.view.grid_lines, 5);
}

TEST(profile_blob, narrow_text_form) {
  std::string text = "blue_theme";
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  archive_write_narrow_string(text, measure);
  EXPECT_EQ(measure.limit, 15u);

  std::vector<uint8_t> bytes(15, 0xAA);
  s_proto::s_archive write{bytes.data(), 0, 15, s_proto::archive_write};
  archive_write_narrow_string(text, write);
  const std::vector<uint8_t> expected = {10, 0, 0, 0, 'b', 'l', 'u', 'e', '_', 't', 'h', 'e', 'm', 'e', 0};
  EXPECT_EQ(bytes, expected);

  for (uint32_t limit = 0; limit <= 15; ++limit) {
    std::string read = "kept?";
    s_proto::s_archive ar{bytes.data(), 0, limit, s_proto::archive_read};
    archive_read_narrow_string(read, ar);
    EXPECT_EQ(read, limit == 15 ? text : "kept?") << limit;
    EXPECT_EQ(ar.pos, limit) << limit;
  }
}
