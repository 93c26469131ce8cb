// The tape player device: its commands by state, the file checks and texts,
// playing frame after frame on its own thread with the configuration
// first, skipping what cannot be read, and the module's entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include "devices/archdeck/s_player_device.h"
#include "devices/archdeck/tests/tape_fixture.h"
#include "platform/utf16.h"
#include "platform/wformat.h"
#include "shared/s_variant.h"
#include "tests/support/device_module_exports.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_calls.h"
#include "tests/support/poll_until.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace archdeck_test;
using s_devices::s_tape_deck::s_player_device;

namespace {

// Generous: the suite also runs under the sanitizers on a loaded machine.
template <class F> bool eventually(F condition) {
  return s_test::poll_until(condition, 20000);
}

s_config_node prop_trn(const wchar_t* type, const wchar_t* trawl) {
  return {L"prop_trn", {{L"forced_id_trn", type}, {L"forced_trawl", trawl}}, {}};
}

// Three frames told apart by their data and navigation: ship data, the own
// temperature and one echo line each.
s_tape three_frames() {
  s_tape t;
  for (uint8_t n = 0; n < 3; ++n) {
    s_tape_frame f = channel_0_frame(n, uint8_t(10 * n + 1));
    f.navigation = navigation_of(n);
    f.sensors.water_temperature = int16_t(100 + n);
    t.frames.push_back(f);
  }
  return t;
}

const std::string frame_types = "POS1 DAT1 TME1 HDG1 SPD1 TPW1 SC10";

struct tape_player_test : testing::Test, s_test::s_player_calls {
  s_temp_dir dir;
  std::unique_ptr<s_capture_store, releaser> store{new s_capture_store};
  s_test::s_device_events events;
  std::unique_ptr<s_player_device, releaser> player;

  void make(std::vector<s_config_node> children = {}) {
    player.reset(new s_player_device);
    device = player.get();
    s_device_entry entry{L"PLY1", s_config_node{L"device", {{L"id", L"PLY1"}}, std::move(children)}};
    player->configure(&entry);
    player->set_storage(store.get());
    player->set_callback(&events);
  }
  std::filesystem::path tape_file(const s_tape& tape, const char* name = "tape.ech") {
    const std::filesystem::path path = dir.path() / name;
    s_test::write_tape_file(path, tape);
    return path;
  }
  std::wstring extension(unsigned char index) {
    s_variant v;
    v.set_uchar(index);
    return text(L"get_extension", &v);
  }
  // Plays until the player pauses itself.
  void play_through() {
    const size_t before = events.count(L"PLY1 player_paused");
    ASSERT_TRUE(play(1));
    ASSERT_TRUE(eventually([&] { return events.count(L"PLY1 player_paused") > before; }));
  }
};

} // namespace

TEST_F(tape_player_test, commands_answer_by_state) {
  s_test::s_log_capture log;
  make();
  // Nothing chosen: no play, nothing published, no header texts; the
  // extension is there for the file chooser.
  EXPECT_FALSE(play(1));
  EXPECT_TRUE(set(L"initial_packets"));
  EXPECT_TRUE(store->puts().empty());
  for (const wchar_t* name :
       {L"get_date_create", L"get_time_begin", L"get_time_end", L"get_duration", L"get_version", L"get_size"})
    EXPECT_EQ(text(name), L"(false)") << name;
  EXPECT_EQ(extension(0), L"ech");
  EXPECT_EQ(extension(1), L"(false)");
  EXPECT_FALSE(set_value(L"play_speed", &s_variant::set_int, 19));
  EXPECT_TRUE(set_value(L"play_speed", &s_variant::set_int, 20));
  EXPECT_TRUE(set_value(L"play_speed", &s_variant::set_int, 500));

  // Checked and kept, not yet published: still no play.
  const std::filesystem::path file = tape_file(three_frames());
  ASSERT_TRUE(set_file(file));
  ASSERT_TRUE(query(L"is_right_file_select"));
  EXPECT_FALSE(play(1));
  // Read once, on the play thread.
  EXPECT_TRUE(set(L"initial_packets"));
  ASSERT_TRUE(wait_read());
  EXPECT_TRUE(set(L"initial_packets"));
  EXPECT_EQ(store->types(), "CFS1");
  EXPECT_EQ(events.seen(), std::vector<std::wstring>{L"PLY1 player_ready 0"});
  EXPECT_TRUE(play(0));
  EXPECT_TRUE(set(L"set_file_name"));
  EXPECT_FALSE(play(1));

  // What the application asks of any player it is given, answered without
  // a warning: a tape is not navigated, its reader keeps no damaged places
  // and no marks to tell, and a whole tape is not cut short.
  const size_t warnings = log.count_lines("|WARNING|");
  s_variant navigable;
  ASSERT_TRUE(player->get_param(L"is_navigable", &navigable));
  EXPECT_EQ(navigable.kind, var_uchar);
  EXPECT_EQ(navigable.value.uc, 0);
  for (const wchar_t* name : {L"get_damage_places", L"get_damage_offset", L"get_damage_time",
                              L"get_damage_skipped", L"get_marks_lost", L"get_marks_unread"})
    EXPECT_FALSE(query(name)) << s_platform::to_utf8(name);
  for (const wchar_t* name : {L"get_cut_offset", L"get_cut_time"})
    EXPECT_EQ(number(name), 0u) << s_platform::to_utf8(name);
  EXPECT_EQ(log.count_lines("|WARNING|"), warnings) << log.text();

  // No navigation on a tape, names it does not know, and known names with
  // values of another kind.
  const std::string warning = "|WARNING|\tCannot find param: '";
  const size_t before = log.count_lines(warning);
  EXPECT_FALSE(set(L"to_begin"));
  EXPECT_FALSE(set(L"to_end"));
  EXPECT_FALSE(set_value(L"to_page_end", &s_variant::set_uint, 1u));
  EXPECT_FALSE(set_value(L"to_page_begin", &s_variant::set_uint, 1u));
  EXPECT_FALSE(set(L"stop_play_file"));
  EXPECT_FALSE(set_value(L"play_file", &s_variant::set_int, 1));
  EXPECT_FALSE(set_value(L"set_file_name", &s_variant::set_int, 1));
  EXPECT_FALSE(set_value(L"initial_packets", &s_variant::set_int, 1));
  EXPECT_FALSE(query(L"get_extension"));
  EXPECT_FALSE(query(L"get_something"));
  EXPECT_EQ(log.count_lines(warning), before + 10) << log.text();
  EXPECT_EQ(log.count_lines(warning + "to_begin'"), 1u);
}

TEST_F(tape_player_test, checks_files_and_answers_their_texts) {
  s_tape t = three_frames();
  t.start[0] = 23;
  t.start[1] = 50;
  t.stop[0] = 0;
  t.stop[1] = 20;
  const std::filesystem::path tape = tape_file(t);
  std::vector<uint8_t> bytes = s_test::write_tape(t);
  bytes[10] = 0x41;
  const std::filesystem::path not_tape = dir.path() / "other.ech";
  std::ofstream(not_tape, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

  make();
  struct s_case {
    const char* what;
    std::filesystem::path file;
    bool right;
  };
  for (const s_case& c : {s_case{"a tape", tape, true}, s_case{"another mark", not_tape, false},
                          s_case{"missing", dir.path() / "none.ech", false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(set_file(c.file));
    EXPECT_EQ(query(L"is_right_file"), c.right);
    EXPECT_EQ(query(L"is_right_file_select"), c.right);
  }

  // The texts of the tape checked last, or looked at by the chooser while
  // another is chosen; that one stays ready.
  ASSERT_TRUE(set_file(tape_file(three_frames(), "chosen.ech")));
  ASSERT_TRUE(query(L"is_right_file_select"));
  EXPECT_TRUE(set(L"initial_packets"));
  ASSERT_TRUE(wait_read());
  EXPECT_FALSE(look_at(not_tape));
  EXPECT_TRUE(look_at(tape));
  EXPECT_TRUE(play(0)) << "still ready";
  EXPECT_EQ(text(L"get_date_create"), L"04-03-26");
  EXPECT_EQ(text(L"get_time_begin"), L"23:50:07");
  EXPECT_EQ(text(L"get_time_end"), L"00:20:08");
  EXPECT_EQ(text(L"get_duration"), L"00:30");
  EXPECT_EQ(text(L"get_version"), L"KTRB v.4.00");
  s_variant size;
  EXPECT_EQ(text(L"get_size", &size), s_platform::format_wide(20, L"%.03f", double(bytes.size()) / 1048576));
  EXPECT_FALSE(size.owns);
  EXPECT_EQ(size.size, 0u);

  // A header whose date and times are none: they show blank, and the tape
  // is listed with the span of its frames, not as unfinished.
  s_tape impossible = three_frames();
  const uint8_t date[] = {45, 13, 99}, start[] = {77, 88, 99};
  std::copy(std::begin(date), std::end(date), impossible.date);
  std::copy(std::begin(start), std::end(start), impossible.start);
  EXPECT_TRUE(look_at(tape_file(impossible, "impossible.ech")));
  EXPECT_EQ(text(L"get_date_create"), L"");
  EXPECT_EQ(text(L"get_time_begin"), L"");
  EXPECT_EQ(text(L"get_duration"), L"00:02") << "12:00:30 to 12:02:30 by the frames";
}

TEST_F(tape_player_test, plays_frame_after_frame_with_the_configuration_first_and_pauses_at_the_end) {
  make();
  choose(tape_file(three_frames()));
  play_through();
  EXPECT_EQ(events.seen(), (std::vector<std::wstring>{L"PLY1 player_ready 0", L"PLY1 player_paused"}));
  EXPECT_EQ(player->position(), 0u);
  EXPECT_EQ(store->types(), "CFS1 " + frame_types + " " + frame_types + " " + frame_types);

  const std::vector<s_put> puts = store->puts();
  const auto& config = puts[0].as<s_data::s_cfg_sounder_struct>();
  EXPECT_EQ(config.source_id, L"KTR1");
  EXPECT_EQ(config.serial_number, 0u);
  EXPECT_EQ(config.type_code, 196);
  for (uint8_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(int(n));
    const size_t at = 1 + 7 * n;
    EXPECT_EQ(puts[at + 2].as<s_data::s_time_struct>().minute, n);
    EXPECT_DOUBLE_EQ(puts[at + 5].as<s_data::s_temperature_struct>().temperature, (100 + n) / 10.0);
    const auto& line = puts[at + 6].as<s_data::s_sounder_struct>();
    EXPECT_EQ(line.samples.count, s_test::tape_range(n) * 50u);
    EXPECT_EQ(line.samples.data[0], (10 * n + 1) * 4);
  }
  for (const s_put& p : puts)
    EXPECT_EQ(p.tag, 0);

  // Still ready: playing again starts from the first frame.
  store->clear();
  play_through();
  EXPECT_EQ(store->types(), frame_types + " " + frame_types + " " + frame_types);
  EXPECT_EQ(store->puts()[6].as<s_data::s_sounder_struct>().samples.data[0], 4);
}

TEST_F(tape_player_test, a_trawl_tape_plays_its_first_channel_as_a_trawl_line_unless_trawl_is_forced_off) {
  s_tape t;
  for (uint8_t n = 0; n < 2; ++n) {
    s_tape_frame f = dual_frame(0, 0, 0, n);
    f.trawl_indicator = 1;
    t.frames.push_back(f);
  }
  const std::filesystem::path file = tape_file(t);
  struct s_case {
    std::vector<s_config_node> config;
    std::string frame;
    uint32_t trawl_type;
  } cases[] = {
      {{}, "TFI1 TDS1 TPW1 TPW1 SC11 TC10", 1},
      {{prop_trn(L"0", L"3")}, "TFI1 TDS1 TPW1 TPW1 SC11 TC10", 4},
      {{prop_trn(L"0", L"3"), prop_trn(L"0", L"255")}, "TPW1 SC10 SC11", 1}, // the last element decides
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.frame);
    store->clear();
    make(c.config);
    choose(file);
    play_through();
    EXPECT_EQ(store->types(), "CFS1 " + c.frame + " " + c.frame);
    EXPECT_EQ(store->puts()[0].as<s_data::s_cfg_sounder_struct>().trawl_type, c.trawl_type);
  }
}

TEST_F(tape_player_test, a_frame_that_cannot_be_read_is_skipped_and_logged) {
  s_test::s_log_capture log;
  s_tape t = three_frames();
  t.frames[1].channel[0].range_index = 10;
  make();
  choose(tape_file(t));
  store->clear();
  play_through();
  play_through();
  EXPECT_EQ(store->types(), frame_types + " " + frame_types + " " + frame_types + " " + frame_types);
  // Once, however often it comes round.
  EXPECT_EQ(log.count_lines("|WARNING|\tTape file '" + (dir.path() / "tape.ech").string() +
                            "': frame 1 cannot be read and is skipped (device 'PLY1')"),
            1u)
      << log.text();
}

// A frame whose navigation block holds a value out of range gives none of
// its ship data: a valid time beside a refused position is not shown
// either, and the log says what was refused, once however often it comes
// round.
TEST_F(tape_player_test, a_frame_with_refused_ship_data_gives_none_and_says_what_it_refused) {
  struct s_case {
    const char* what;
    void (*spoil)(s_test::s_tape_navigation&);
    const char* quantity;
  };
  const s_case cases[] = {
      {"latitude 99", [](s_test::s_tape_navigation& n) { n.latitude = 99.99; }, "latitude"},
      {"longitude -181", [](s_test::s_tape_navigation& n) { n.longitude = -181; }, "longitude"},
      {"speed 250 kn", [](s_test::s_tape_navigation& n) { n.speed = 250; }, "speed"},
      {"course 361", [](s_test::s_tape_navigation& n) { n.course = 361; }, "course"},
      {"31 February", [](s_test::s_tape_navigation& n) { n.day = 31, n.month = 2; }, "date"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_test::s_log_capture log;
    s_tape t = three_frames();
    c.spoil(*t.frames[1].navigation);
    make();
    choose(tape_file(t));
    store->clear();
    play_through();
    play_through();
    const std::string spoilt = "TPW1 SC10";
    EXPECT_EQ(store->types(), frame_types + " " + spoilt + " " + frame_types + " " + frame_types + " " + spoilt +
                                  " " + frame_types);
    EXPECT_EQ(log.count_lines("|WARNING|\tTape file '" + (dir.path() / "tape.ech").string() +
                              "': frame 1's ship data refused, its " + c.quantity +
                              " is out of range; none of its time, date, position, course and speed is shown "
                              "(device 'PLY1')"),
              1u)
        << log.text();
    player.reset();
  }
}

namespace {

// Whether every ship datum published is one a frame of `tape` carries, and
// every water temperature one a sea has.
::testing::AssertionResult only_written_ship_data(const s_capture_store& store, const s_tape& tape) {
  namespace pt = s_proto::packet_type;
  const auto written = [&](auto same) {
    for (const s_tape_frame& f : tape.frames)
      if (f.navigation && same(*f.navigation))
        return true;
    return false;
  };
  size_t n = 0;
  for (const s_put& put : store.puts()) {
    bool ok = true;
    if (put.type == pt::pos1.code) {
      const auto& v = put.as<s_data::s_position_struct>();
      ok = written([&](const s_test::s_tape_navigation& w) {
        return w.latitude == v.latitude && w.longitude == v.longitude;
      });
    } else if (put.type == pt::tme1.code) {
      const auto& v = put.as<s_data::s_time_struct>();
      ok = written([&](const s_test::s_tape_navigation& w) {
        return w.hour == v.hour && w.minute == v.minute && w.second == v.second;
      });
    } else if (put.type == pt::dat1.code) {
      const auto& v = put.as<s_data::s_date_struct>();
      ok = written([&](const s_test::s_tape_navigation& w) {
        return w.day == v.day && w.month == v.month && w.year == v.year;
      });
    } else if (put.type == pt::spd1.code) {
      const auto& v = put.as<s_data::s_speed_struct>();
      ok = written([&](const s_test::s_tape_navigation& w) { return w.speed == v.speed; });
    } else if (put.type == pt::hdg1.code) {
      const auto& v = put.as<s_data::s_heading_struct>();
      ok = written([&](const s_test::s_tape_navigation& w) { return w.course == v.course; });
    } else if (put.type == pt::tpw1.code) {
      const double t = put.as<s_data::s_temperature_struct>().temperature;
      ok = t >= -5 && t <= 45;
    }
    if (!ok)
      return ::testing::AssertionFailure()
             << "put " << n << " (" << fourcc_text(put.type) << ") was never written";
    ++n;
  }
  return ::testing::AssertionSuccess();
}

} // namespace

// Tapes as accidents leave them: cut in a navigation block, cut and filled
// up with zeros, a frame whose size is damaged (its navigation block is
// read from where the next frame lies), a body of random bytes. What plays
// shows only ship data a frame carried, never a time, date or position made
// of other bytes; the whole frames around the damage play theirs.
TEST_F(tape_player_test, damaged_and_cut_tapes_publish_no_ship_data_they_do_not_hold) {
  const s_tape whole = three_frames();
  const std::vector<uint8_t> bytes = s_test::write_tape(whole);
  std::vector<uint8_t> cut = bytes;
  cut.resize(bytes.size() - 4 - 20); // in the last navigation block
  std::vector<uint8_t> filled = bytes;
  filled.resize(bytes.size() - 4 - 30);
  filled.resize(bytes.size() + 4096, 0);
  s_tape damaged = whole;
  damaged.frames[1].stated_size = uint32_t(damaged.frames[1].data.size() + 40);
  s_tape random_body;
  std::vector<uint8_t> random = s_test::write_tape(random_body);
  uint32_t x = 12345;
  for (int i = 0; i < 256 * 1024; ++i) {
    x = x * 1664525u + 1013904223u;
    random.push_back(uint8_t(x >> 24));
  }
  struct s_case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t positions; // ship data published at least this often
  } cases[] = {
      {"cut.ech", cut, 2},
      {"filled.ech", filled, 2},
      {"damaged.ech", s_test::write_tape(damaged), 2},
      {"random.ech", random, 0},
  };
  make();
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = dir.path() / c.name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    const size_t seen = events.count();
    ASSERT_TRUE(set_file(path));
    ASSERT_TRUE(query(L"is_right_file_select"));
    ASSERT_TRUE(set(L"initial_packets"));
    ASSERT_TRUE(eventually([&] { return events.count() > seen; }));
    store->clear();
    if (events.seen().back() == L"PLY1 player_ready 0")
      play_through();
    EXPECT_TRUE(only_written_ship_data(*store, whole));
    size_t positions = 0;
    for (const s_put& put : store->puts())
      positions += put.type == s_proto::packet_type::pos1.code;
    EXPECT_GE(positions, c.positions) << store->types();
  }
}

// A tape cut and filled up with zeros plays its frames and pauses, however
// long the zeros run; where its data ends is logged and answered with the
// time into the tape its last frame has, for the application to tell. A
// tape whose frames tell no time is logged only.
TEST_F(tape_player_test, a_zero_tail_ends_play_and_is_told) {
  s_test::s_log_capture log;
  s_tape timed = three_frames();
  s_tape untimed = three_frames();
  for (s_tape_frame& f : untimed.frames)
    f.navigation.reset();
  make();
  for (const s_tape* t : {&timed, &untimed}) {
    std::vector<uint8_t> bytes = s_test::write_tape(*t);
    const uint64_t end = bytes.size();
    bytes.resize(bytes.size() + 1024 * 1024, 0);
    const std::filesystem::path path = dir.path() / (t == &timed ? "timed.ech" : "untimed.ech");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    choose(path);
    store->clear();
    play_through();
    EXPECT_EQ(store->puts().size(), t == &timed ? 3u * 7u : 3u * 2u) << store->types();
    EXPECT_EQ(player->position(), 0u);
    EXPECT_EQ(number(L"get_cut_offset"), t == &timed ? end : 0u);
    // 12:00:30 to 12:02:30.
    EXPECT_EQ(number(L"get_cut_time"), t == &timed ? 120u : 0u);
    EXPECT_EQ(
        log.count_lines(s_platform::to_utf8(L"Tape file '" + path.wstring() + L"': its frames end at byte " +
                                            std::to_wstring(end) + L"; the 1048576 bytes")),
        1u)
        << log.text();
  }
}

// A tape whose header says it lasted a minute but that holds no frame (or
// only one that cannot be read) is told as holding nothing, not played.
TEST_F(tape_player_test, a_tape_without_a_frame_that_reads_is_told_as_holding_nothing) {
  s_test::s_log_capture log;
  s_tape header_only;
  s_tape unreadable;
  unreadable.frames.push_back(channel_0_frame(0, 1));
  unreadable.frames.back().channel[0].range_index = 10;
  s_tape damaged_first = three_frames();
  damaged_first.frames[0].channel[0].range_index = 10;
  struct s_case {
    const char* name;
    s_tape tape;
    const wchar_t* told;
  } cases[] = {
      {"header.ech", header_only, L"PLY1 player_refused EKVR"},
      {"unreadable.ech", unreadable, L"PLY1 player_refused EKVR"},
      {"first-damaged.ech", damaged_first, L"PLY1 player_ready 0"},
  };
  make();
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t seen = events.count();
    store->clear();
    ASSERT_TRUE(set_file(tape_file(c.tape, c.name)));
    ASSERT_TRUE(query(L"is_right_file_select"));
    ASSERT_TRUE(set(L"initial_packets"));
    ASSERT_TRUE(eventually([&] { return events.count() > seen; }));
    EXPECT_EQ(events.seen().back(), c.told);
    const bool refused = std::wstring(c.told).find(L"refused") != std::wstring::npos;
    EXPECT_EQ(store->types(), refused ? "" : "CFS1") << "no transceiver of a tape of nothing";
    EXPECT_EQ(play(0), !refused); // a pause is answered once play is allowed
    EXPECT_EQ(log.count_lines("|WARNING|\tTape file '" + (dir.path() / c.name).string() +
                              "' holds nothing to play (device 'PLY1')"),
              refused ? 1u : 0u)
        << log.text();
  }
  // The tape that plays starts at its first frame, the one that cannot be read.
  store->clear();
  play_through();
  EXPECT_EQ(store->types(), frame_types + " " + frame_types);
}

// What played from a file ends with it, and "initial_packets" publishes only
// the file the last check kept.
TEST_F(tape_player_test, a_new_name_or_check_ends_the_tape_that_played) {
  const std::filesystem::path first = tape_file(three_frames(), "first.ech");
  s_tape other;
  other.frames.push_back(channel_0_frame(0, 1));
  other.frames[0].trawl_indicator = 1;
  const std::filesystem::path second = tape_file(other, "second.ech");
  make();
  choose(first);
  ASSERT_TRUE(set_file(second));
  EXPECT_TRUE(set(L"initial_packets"));
  EXPECT_FALSE(play(1));
  EXPECT_EQ(store->types(), "CFS1");

  choose(first);
  ASSERT_TRUE(play(1));
  EXPECT_TRUE(query(L"is_right_file"));
  EXPECT_FALSE(play(1));

  store->clear();
  choose(second);
  play_through();
  EXPECT_EQ(store->types(), "CFS1 TFI1 TDS1 TPW1 TPW1 TC10");
}

TEST_F(tape_player_test, a_command_from_inside_the_paused_event_does_not_deadlock) {
  make();
  choose(tape_file(three_frames()));
  std::atomic<int> paused{0};
  events.on_event = [&](const std::wstring&) {
    // On the play thread, with the player lock held.
    EXPECT_NE(text(L"get_size"), L"(false)");
    if (++paused == 1)
      EXPECT_TRUE(play(1)); // once more from the first frame
    else
      EXPECT_TRUE(set(L"set_file_name"));
  };
  ASSERT_TRUE(play(1));
  ASSERT_TRUE(eventually([&] { return paused.load() == 2; }));
  EXPECT_EQ(store->puts().size(), 1 + 2 * 3 * 7u);
  EXPECT_FALSE(play(1));
}

TEST(archdeck_module, exports_the_player_and_no_tuner) {
  s_test::expect_device_module_without_tuner(L"devices/archdeck.dev", L"PLAYER", [](i_device* d) {
    s_variant v;
    EXPECT_FALSE(d->set_param(L"to_begin", &v));
  });
}
