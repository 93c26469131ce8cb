// The record player device: its commands by state, the file checks and
// texts, playing on its own thread, marks written back, and commands from
// inside its own event.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "devices/echodeck/record_texts.h"
#include "devices/echodeck/s_player_device.h"
#include "devices/echodeck/tests/capture_store.h"
#include "platform/wformat.h"
#include "shared/s_variant.h"
#include "storage/s_storage_packets.h"
#include "tests/support/device_module_exports.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_calls.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace echodeck_test;
using namespace recorder_test;

namespace {

s_config_node samples(const wchar_t* name, const wchar_t* ext, const wchar_t* sampled) {
  return {L"samples", {{L"name", name}, {L"ext", ext}, {L"sampled", sampled}}, {}};
}

// A finished file of the navigation group, without a record: a group the
// player of echo lines is not set up for.
std::filesystem::path empty_nav_file(const s_temp_dir& dir) {
  s_test_clock clock;
  s_file_v_1::s_record_file nav(nav_group(), clock.function());
  nav.set_enabled(true);
  nav.start_record(dir.prefix());
  const std::filesystem::path file(nav.file_name());
  nav.close_file();
  return file;
}

struct player_test : testing::Test, s_test::s_player_calls {
  s_temp_dir dir;
  std::unique_ptr<s_capture_store, releaser> store{new s_capture_store};
  s_test::s_device_events events;
  std::unique_ptr<s_player_device, releaser> player;

  void make(std::vector<s_config_node> descriptors = {samples(L"ECHO_T", L"kvr", L"100"),
                                                      samples(L"NAV_T", L"kvn", L"20")}) {
    player.reset(new s_player_device);
    device = player.get();
    s_device_entry entry{L"PLY1", s_config_node{L"device", {{L"id", L"PLY1"}}, std::move(descriptors)}};
    player->configure(&entry);
    player->set_storage(store.get());
    player->set_callback(&events);
  }
  bool wait_paused(size_t paused_before) {
    return eventually([&] { return events.count(L"PLY1 player_paused") > paused_before; });
  }
};

} // namespace

TEST_F(player_test, commands_answer_by_state) {
  s_test::s_log_capture log;
  const s_session s = record_echo_session(dir, 4);
  make();
  // Nothing chosen: navigation and play refused, publishing does nothing.
  EXPECT_FALSE(play(1));
  EXPECT_FALSE(set(L"to_begin"));
  EXPECT_FALSE(set(L"to_end"));
  EXPECT_FALSE(set_value(L"to_page_end", &s_variant::set_uint, 5u));
  EXPECT_FALSE(set_value(L"to_page_begin", &s_variant::set_uint, 5u));
  EXPECT_TRUE(set(L"initial_packets"));
  EXPECT_TRUE(store->packets().empty());
  // Speeds: at least one step every 20 ms.
  EXPECT_FALSE(set_value(L"play_speed", &s_variant::set_int, 19));
  EXPECT_TRUE(set_value(L"play_speed", &s_variant::set_int, 20));
  EXPECT_TRUE(set_value(L"play_speed", &s_variant::set_int, 500));
  // Chosen and checked, not yet published: still refused.
  ASSERT_TRUE(set_file(s.file));
  ASSERT_TRUE(query(L"is_right_file_select"));
  EXPECT_FALSE(play(1));
  EXPECT_FALSE(set(L"to_begin"));
  // Read once: the initial packet, and everything allowed.
  EXPECT_TRUE(set(L"initial_packets"));
  ASSERT_TRUE(wait_read());
  EXPECT_TRUE(set(L"initial_packets"));
  ASSERT_EQ(store->packets().size(), 1u);
  EXPECT_TRUE(store->packets()[0].same_record(s.initial[0]));
  EXPECT_TRUE(set(L"to_end"));
  EXPECT_EQ(player->position(), 3u);
  EXPECT_TRUE(set_value(L"to_page_begin", &s_variant::set_uint, 1u));
  EXPECT_EQ(player->position(), 2u);
  EXPECT_TRUE(set_value(L"to_page_end", &s_variant::set_uint, 0u));
  EXPECT_EQ(player->position(), 2u);
  // The first entry is shown at once: the next to play is the second.
  EXPECT_TRUE(set(L"to_begin"));
  EXPECT_EQ(player->position(), 1u);
  EXPECT_TRUE(play(0));
  // A new name ends it all.
  EXPECT_TRUE(set(L"set_file_name"));
  EXPECT_FALSE(play(1));

  // Names it does not know, and known names with values of another kind.
  const size_t warnings = log.count_lines("|WARNING|\tCannot find param: '");
  EXPECT_FALSE(set(L"stop_play_file"));
  EXPECT_FALSE(set_value(L"play_file", &s_variant::set_int, 1));
  EXPECT_FALSE(set_value(L"play_speed", &s_variant::set_uint, 100u));
  EXPECT_FALSE(set(L"to_page_end"));
  EXPECT_FALSE(set_value(L"set_file_name", &s_variant::set_int, 1));
  EXPECT_FALSE(query(L"get_extension"));
  EXPECT_FALSE(query(L"get_something"));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: '"), warnings + 7) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'stop_play_file'"), 1u);
}

TEST_F(player_test, checks_files_and_answers_their_texts) {
  s_temp_dir nav_dir;
  const s_session echo = record_echo_session(dir, 2);
  const std::filesystem::path nav_file = empty_nav_file(nav_dir);
  const auto file_of = [&](const char* name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = dir.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  };
  std::vector<uint8_t> bad = read_bytes(echo.file);
  bad[24] = 101;
  std::vector<uint8_t> renamed = read_bytes(echo.file);
  renamed[4] ^= 0x20; // a letter of the group's name
  // A header's bytes over what holds no record.
  std::vector<uint8_t> not_recording(bad.begin(), bad.begin() + 40);
  not_recording.resize(4000, 'x');

  make({samples(L"ECHO_T", L"kvr", L"100"), samples(L"OTHER", L"oth", L"300")});
  struct s_case {
    const char* what;
    std::filesystem::path file;
    bool right, select;
  };
  for (const s_case& c :
       {s_case{"echo group", echo.file, true, true}, s_case{"no descriptor", nav_file, true, false},
        s_case{"a damaged version", file_of("bad.kvr", bad), true, true},
        s_case{"a damaged group name", file_of("renamed.kvr", renamed), true, true},
        s_case{"no record behind a header", file_of("text.kvr", not_recording), false, false},
        s_case{"missing", dir.path() / "none.kvr", false, false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(set_file(c.file));
    EXPECT_EQ(query(L"is_right_file"), c.right);
    EXPECT_EQ(query(L"is_right_file_select"), c.select);
  }

  set_file(echo.file);
  ASSERT_TRUE(query(L"is_right_file"));
  EXPECT_EQ(text(L"get_date_create"), L"04-03-2026");
  EXPECT_EQ(text(L"get_time_begin"), L"05:06:07");
  EXPECT_EQ(text(L"get_time_end"), L"05:06:07");
  EXPECT_EQ(text(L"get_duration"), L"00:00:00");
  EXPECT_EQ(text(L"get_version"), L"KVR(E)");
  s_variant size;
  EXPECT_EQ(text(L"get_size", &size),
            s_platform::format_wide(20, L"%.03f", double(read_bytes(echo.file).size()) / 1048576));
  EXPECT_TRUE(size.owns);
  s_variant index;
  index.set_uchar(1);
  EXPECT_EQ(text(L"get_extension", &index), L"oth");
  EXPECT_FALSE(index.owns);
  index.set_uchar(2);
  EXPECT_EQ(text(L"get_extension", &index), L"(false)");
}

// The file chooser looks at each file by its path while a file is chosen
// and read: that file stays ready and plays; the texts are those of the
// file looked at last.
TEST_F(player_test, the_chooser_looks_at_files_and_the_chosen_one_stays) {
  s_temp_dir other_dir;
  const s_session chosen = record_echo_session(dir, 3);
  const s_session other = record_echo_session(other_dir, 2, false, 100);
  make();
  choose(chosen.file);
  EXPECT_TRUE(look_at(other.file));
  EXPECT_FALSE(look_at(dir.path() / "none.kvr"));
  EXPECT_EQ(text(L"get_time_end"), L"00:00:00") << "the unfinished file's";
  EXPECT_NE(text(L"get_duration"), L"00:00:00");
  ASSERT_TRUE(play(1)) << "still ready";
  EXPECT_TRUE(wait_paused(0));
  EXPECT_EQ(events.count(L"PLY1 player_ready"), 1u);
}

TEST(player_config, reads_one_descriptor_per_samples_element) {
  std::vector<s_config_node> children;
  for (const wchar_t* sampled : {L"100", L"127", L"128", L"-1", L"abc", L"", L" 7"})
    children.push_back(samples(L"G", L"e", sampled));
  children.push_back({L"sample", {{L"name", L"not a group"}}, {}});
  const std::vector<s_play_sample> got = read_player_config(s_config_node{L"device", {}, children});
  std::vector<int> ids;
  for (const s_play_sample& s : got)
    ids.push_back(s.sampled);
  EXPECT_EQ(ids, (std::vector<int>{100, 127, 0, 0, 0, 0, 7})); // tracked ids are 1 to 127
  EXPECT_EQ(got[0].name, L"G");
  EXPECT_EQ(got[0].ext, L"e");
}

TEST(record_texts, read_as_the_chooser_shows_them) {
  struct s_case {
    uint8_t start[3], stop[3];
    const wchar_t* duration;
  };
  for (const s_case& c :
       {s_case{{23, 59, 50}, {0, 0, 10}, L"00:00:20"}, s_case{{5, 6, 7}, {5, 6, 7}, L"00:00:00"},
        s_case{{1, 0, 0}, {13, 30, 5}, L"12:30:05"}, s_case{{0, 0, 1}, {0, 0, 0}, L"23:59:59"}}) {
    s_recorder::s_file_header h;
    std::tie(h.start_hour, h.start_minute, h.start_second) = std::tie(c.start[0], c.start[1], c.start[2]);
    std::tie(h.stop_hour, h.stop_minute, h.stop_second) = std::tie(c.stop[0], c.stop[1], c.stop[2]);
    EXPECT_EQ(record_duration_text(h), c.duration);
  }
  s_recorder::s_file_header h;
  h.name = s_recorder::encode_group_name(L"NAV_T");
  h.day = 9;
  h.month = 12;
  h.year = 2031;
  EXPECT_EQ(record_date_text(h), L"09-12-2031");
  EXPECT_EQ(record_version_text(h), L"KVR(N)");
  EXPECT_EQ(result_code_text(fourcc("FSCR")), L"'F','S','C','R'");
}

// Only a date of the calendar and a time of the day are shown: anything
// else in a header is damage, left blank, and the duration is then the
// span of the records. A finished file cut inside a record keeps the
// duration its header gives.
TEST_F(player_test, a_header_date_or_time_that_is_not_one_is_left_blank) {
  struct s_day {
    uint16_t year;
    uint8_t month, day;
    bool valid;
  };
  for (const s_day& c : {s_day{2026, 2, 28, true}, s_day{2024, 2, 29, true}, s_day{2026, 2, 29, false},
                         s_day{2026, 13, 1, false}, s_day{2026, 4, 31, false}, s_day{65535, 12, 45, false},
                         s_day{2026, 0, 10, false}, s_day{0, 1, 1, false}}) {
    s_recorder::s_file_header h;
    h.year = c.year;
    h.month = c.month;
    h.day = c.day;
    EXPECT_EQ(record_date_valid(h), c.valid) << c.year << "-" << int(c.month) << "-" << int(c.day);
  }

  const s_session s = record_echo_session(dir, 6, true, 100); // a second between pings
  std::vector<uint8_t> bytes = read_bytes(s.file);
  s_recorder::s_file_header h = s_recorder::decode_file_header(bytes.data());
  h.year = 65535;
  h.month = 13;
  h.day = 45;
  std::tie(h.start_hour, h.start_minute, h.start_second) = std::make_tuple(25, 61, 99);
  const s_recorder::t_file_header_bytes damaged = s_recorder::encode_file_header(h);
  std::copy(damaged.begin(), damaged.end(), bytes.begin());
  const std::filesystem::path odd = dir.path() / "odd.oth";
  std::ofstream(odd, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  make();
  set_file(odd);
  ASSERT_TRUE(query(L"is_right_file"));
  EXPECT_EQ(text(L"get_date_create"), L"");
  EXPECT_EQ(text(L"get_time_begin"), L"");
  EXPECT_EQ(text(L"get_duration"), L"00:00:05") << "the span of the records";

  // Cut inside its records: the header's stop time still tells how long.
  std::vector<uint8_t> cut = read_bytes(s.file);
  s_recorder::s_file_header whole = s_recorder::decode_file_header(cut.data());
  whole.stop_second = uint8_t(whole.start_second + 7 < 60 ? whole.start_second + 7 : whole.start_second);
  const s_recorder::t_file_header_bytes stopped = s_recorder::encode_file_header(whole);
  std::copy(stopped.begin(), stopped.end(), cut.begin());
  cut.resize(cut.size() / 2 + 3);
  const std::filesystem::path short_file = dir.path() / "cut.oth";
  std::ofstream(short_file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(cut.data()), long(cut.size()));
  set_file(short_file);
  ASSERT_TRUE(query(L"is_right_file"));
  EXPECT_EQ(text(L"get_duration"), record_duration_text(whole));
  EXPECT_NE(text(L"get_duration"), L"");
}

TEST_F(player_test, plays_on_its_own_thread_and_pauses_at_the_end_at_position_0) {
  const s_session s = record_echo_session(dir, 6);
  make();
  choose(s.file);
  store->clear();
  ASSERT_TRUE(play(1));
  ASSERT_TRUE(wait_paused(0));
  EXPECT_EQ(events.seen(), (std::vector<std::wstring>{L"PLY1 player_ready 0", L"PLY1 player_paused"}));
  const std::vector<s_seen> got = store->packets();
  ASSERT_EQ(got.size(), s.records.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i].same_record(s.records[i])) << i;
    EXPECT_EQ(got[i].tag, int32_t(i == 0 ? 0 : (i - 1) / 4)); // the configuration comes with the first entry
  }
  EXPECT_EQ(player->position(), 0u);
  // Still ready: playing again starts from the first entry.
  store->clear();
  ASSERT_TRUE(play(1));
  ASSERT_TRUE(wait_paused(1));
  EXPECT_EQ(store->packets().size(), s.records.size());
}

// A jump while paused: what the recording shows at the new position comes at
// once, and play goes on from there.
TEST_F(player_test, a_jump_while_paused_publishes_the_new_position_at_once) {
  const s_session s = record_echo_session(dir, 6);
  make();
  choose(s.file);
  const auto records = [&](size_t from, size_t to) {
    return std::vector<s_seen>(s.records.begin() + long(from), s.records.begin() + long(to));
  };
  const auto expect_published = [&](const std::vector<s_seen>& want) {
    const std::vector<s_seen> got = store->packets();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i].same_record(want[i])) << i;
    store->clear();
  };
  store->clear();
  // Entry k opens at record 1 + 4k; the configuration comes with the first.
  ASSERT_TRUE(set(L"to_end"));
  expect_published(records(0, 1 + 4 * 5));
  ASSERT_TRUE(set_value(L"to_page_begin", &s_variant::set_uint, 2u));
  expect_published(records(0, 1 + 4 * 3));
  ASSERT_TRUE(set(L"to_begin"));
  expect_published(records(0, 5));
  ASSERT_TRUE(play(1));
  ASSERT_TRUE(wait_paused(0));
  expect_published(records(5, s.records.size()));
}

// What the screen gets from a played file through the real packet store at
// the fastest speed: a listener on the echo lines and the ship's clock, as
// the echogram and the time panel listen. When each line arrives, the clock
// shows the time recorded with the ping before it: never a time recorded
// after the line, never one more than a ping older.
TEST_F(player_test, the_clock_follows_the_echo_lines_at_the_fastest_speed) {
  struct s_listener final : s_proto::i_listener_event_packet {
    // A line now and then takes longer than a play step, as a line drawn on
    // a busy machine does.
    void on_packet(s_proto::i_packet* p) override {
      {
        std::lock_guard lock(m);
        got.push_back({p->get_type(), p->get_timestamp()});
      }
      if (p->get_type() != s_proto::packet_type::tme1.code && ++lines % 25 == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * s_player_base::min_play_period_ms));
    }
    unsigned lines = 0; // dispatcher thread
    std::mutex m;
    std::vector<std::pair<uint32_t, uint64_t>> got;
  };
  constexpr uint32_t pings = 100;
  const s_session s = record_echo_session(dir, pings);
  s_listener screen; // outlives the store's dispatcher
  std::unique_ptr<s_proto::s_storage_packets, releaser> real(new s_proto::s_storage_packets);
  // The player goes before the store it listens to, however the test ends.
  struct s_player_first {
    std::unique_ptr<s_player_device, releaser>& player;
    ~s_player_first() { player.reset(); }
  } player_first{player};
  const uint32_t time_type = s_proto::packet_type::tme1.code;
  for (const uint32_t type : {recorder_test::sc1(1), recorder_test::sc1(2), time_type})
    real->add_listener(type, &screen, 0xFFFFFFFFu);
  make({samples(L"ECHO_T", L"kvr", L"100")});
  player->set_storage(real.get());
  choose(s.file);
  ASSERT_TRUE(set_value(L"play_speed", &s_variant::set_int, s_player_base::min_play_period_ms));
  ASSERT_TRUE(play(1));
  ASSERT_TRUE(wait_paused(0));
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(screen.m);
    return screen.got.size() == size_t(pings) * 3;
  })) << "every line and every time arrives";
  real->remove_listener(time_type, &screen);
  for (const uint32_t type : {recorder_test::sc1(1), recorder_test::sc1(2)})
    real->remove_listener(type, &screen);

  // The records are stamped in their order, a ping every four stamps.
  constexpr uint64_t ping_stamps = 4;
  uint64_t clock = 0;
  size_t lines = 0;
  for (const auto& [type, stamp] : screen.got) {
    if (type == time_type) {
      clock = stamp;
      continue;
    }
    ++lines;
    if (clock == 0)
      continue; // the first ping's lines come before any time
    EXPECT_LT(clock, stamp) << "the clock runs ahead of the line stamped " << stamp;
    EXPECT_LE(stamp - clock, ping_stamps) << "the clock lags the line stamped " << stamp;
  }
  EXPECT_EQ(lines, size_t(pings) * 2);
}

TEST_F(player_test, marks_set_while_playing_are_written_back_and_there_on_reload) {
  const s_session s = record_echo_session(dir, 6);
  const auto marks_in = [](const std::filesystem::path& file) {
    s_recorder::s_io_file f;
    s_kvr700_file reader;
    s_result r;
    EXPECT_TRUE(f.open_read(file.wstring()) && reader.open_header(r, f));
    reader.select(100);
    reader.load(r, nullptr);
    return reader.marks().marks();
  };
  ASSERT_EQ(marks_in(s.file).size(), 2u); // pings 1 and 4, as recorded
  const std::vector<uint8_t> recorded = read_bytes(s.file);

  // Marks on a file that was chosen but never loaded are not its own: the
  // file is left as it is.
  make();
  ASSERT_TRUE(set_file(s.file));
  ASSERT_TRUE(query(L"is_right_file_select"));
  store->deliver(mark(3));
  ASSERT_TRUE(set(L"set_file_name"));
  EXPECT_EQ(read_bytes(s.file), recorded);

  // Loaded: a new mark, one that is not to be kept, and one replacing a
  // recorded mark of the same point; closed by a new name.
  choose(s.file);
  store->deliver(mark(2));
  store->deliver(mark(3, 0));
  t_packet again = mark(4);
  static_cast<s_recorder::t_mark*>(again->get_data())->text = L"moved";
  store->deliver(again);
  ASSERT_TRUE(set(L"set_file_name"));
  auto marks = marks_in(s.file);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[1].first, 2);
  EXPECT_EQ(marks[2].second.text, L"moved");

  // Closed by the device going away.
  choose(s.file);
  store->deliver(mark(5));
  player.reset();
  EXPECT_TRUE(store->listeners.empty());
  marks = marks_in(s.file);
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[3].first, 5);
}

// A file still being recorded is left as it is: marks set while it played
// wait in the player, and the tick writes them once the recording has ended,
// beside the marks the recorder wrote.
TEST_F(player_test, marks_on_a_file_being_recorded_wait_until_its_recording_ends) {
  s_test::s_log_capture log;
  s_test_clock clock;
  s_file_v_1::s_record_file writer(echo_group(), clock.function());
  writer.on_packet(config_report(1).get());
  writer.start_record(dir.prefix());
  const std::filesystem::path file(writer.file_name());
  const auto record = [&](uint64_t from, uint64_t to) {
    for (uint64_t k = from; k < to; ++k) {
      writer.on_packet(session_record(k).get());
      writer.wait_written();
    }
  };
  record(0, 40);

  make();
  choose(file); // ten entries so far
  store->deliver(mark(3));
  ASSERT_TRUE(set(L"set_file_name"));
  const std::string name = file.string();
  EXPECT_EQ(
      log.count_lines("| INFO  |\tMarks set on '" + name + "' wait until its recording ends (device 'PLY1')"),
      1u)
      << log.text();
  EXPECT_EQ(s_recorder::get_u32(&read_bytes(file)[16]), 0u); // untouched: no end block

  record(40, 80);
  writer.on_packet(mark(1015).get()); // the recorder's own, on entry 15
  player->tick(1000);                 // still being recorded
  writer.close_file();
  player->tick(1000);
  EXPECT_EQ(log.count_lines("| INFO  |\tMarks set on '" + name +
                            "' written now that its recording ended (device 'PLY1')"),
            1u)
      << log.text();
  player->tick(1000); // nothing waits any more
  EXPECT_EQ(log.count_lines("|\tMarks set on '"), 2u) << log.text();

  // Every record plays, and both marks are there.
  s_recorder::s_io_file f;
  s_kvr700_file reader;
  s_result r;
  ASSERT_TRUE(f.open_read(file.wstring()) && reader.open_header(r, f));
  reader.select(100);
  s_capture_store played;
  ASSERT_TRUE(reader.load(r, &played));
  EXPECT_EQ(r.code, 0u);
  std::vector<int32_t> keys;
  for (const auto& [key, m] : reader.marks().marks())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int32_t>{3, 15}));
  while (reader.step(r, &played) == s_kvr700_file::step_played) {
  }
  EXPECT_EQ(played.packets().size(), 1 + 1 + 80u); // the initial packet, the configuration first, the records
}

TEST_F(player_test, a_command_from_inside_the_paused_event_does_not_deadlock) {
  const s_session s = record_echo_session(dir, 3);
  make();
  choose(s.file);
  std::atomic<int> answered{0};
  std::atomic<bool> replayed{false};
  events.on_event = [&](const std::wstring&) {
    // On the play thread, with the player lock held.
    EXPECT_TRUE(set(L"to_begin"));
    EXPECT_NE(text(L"get_size"), L"(false)");
    store->deliver(mark(1));
    if (!replayed.exchange(true)) {
      EXPECT_TRUE(play(1)); // once more from the start
    } else {
      EXPECT_TRUE(set(L"set_file_name")); // closes the file, writing the mark back
      EXPECT_FALSE(play(1));
    }
    ++answered;
  };
  ASSERT_TRUE(play(1));
  ASSERT_TRUE(eventually([&] { return answered.load() == 2; }));
  // The initial packet, two plays, and the first entry (the configuration
  // and its four records) shown at once by the second jump to the start.
  EXPECT_EQ(store->packets().size(), 1 + 2 * s.records.size() + 5);
  EXPECT_FALSE(play(1));
}

// The application's thread commands, the dispatcher delivers marks and the
// play thread steps, all at once, through the real packet store.
TEST_F(player_test, commands_marks_and_steps_run_side_by_side) {
  const s_session s = record_echo_session(dir, 40);
  std::unique_ptr<s_proto::s_storage_packets, releaser> real(new s_proto::s_storage_packets);
  player.reset(new s_player_device);
  device = player.get();
  s_device_entry entry{L"PLY1", s_config_node{L"device", {}, {samples(L"ECHO_T", L"kvr", L"100")}}};
  player->configure(&entry);
  player->set_storage(real.get());
  player->set_callback(&events);
  ASSERT_TRUE(set_file(s.file));
  ASSERT_TRUE(query(L"is_right_file_select"));
  ASSERT_TRUE(set(L"initial_packets"));
  ASSERT_TRUE(wait_read());

  std::atomic<int> rounds{0};
  events.on_event = [&](const std::wstring& event) {
    if (event == L"player_paused" && ++rounds < 3)
      play(1);
  };
  std::atomic<bool> done{false};
  std::thread marks([&] {
    for (uint32_t n = 0; !done; ++n) {
      s_recorder::t_mark m;
      m.point.ping_number = n % 40;
      m.store = 1;
      real->put_data(s_proto::packet_type::rsp1, m, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(play(1));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (uint32_t n = 0; rounds < 3 && std::chrono::steady_clock::now() < deadline; ++n) {
    set_value(n % 2 ? L"to_page_end" : L"to_page_begin", &s_variant::set_uint, n % 4);
    set_value(L"play_speed", &s_variant::set_int, 20);
    text(L"get_time_begin");
    std::this_thread::yield();
  }
  EXPECT_EQ(rounds, 3);
  done = true;
  marks.join();
  ASSERT_TRUE(set(L"set_file_name"));
  player.reset();
}

// A finished file (its stored index used) with two damaged record heads and
// a damaged mark: the mark is told where it lies at the load, each damaged
// place as play meets it (a line each, and "player_damaged" for the
// notice, answered with that place), and playing goes on. A second such
// file played right after is told place by place too.
TEST_F(player_test, damage_is_logged_and_playing_goes_on) {
  s_test::s_log_capture log;
  const s_session s = record_echo_session(dir, 8);
  std::vector<uint8_t> bytes = read_bytes(s.file);
  // Two damaged position records (their type unknown is not damage), and a
  // damaged mark table.
  std::vector<uint64_t> positions;
  for (uint64_t at = 40; positions.size() < 4;) {
    const s_recorder::s_record_head h = s_recorder::decode_record_head(&bytes[at]);
    if (h.type == fourcc("POS1"))
      positions.push_back(at);
    at += 24 + h.stored_size();
  }
  for (size_t i : {1, 3})
    bytes[positions[i] + 11] = 0xFF; // raw size past the cap: the records behind it play
  const uint32_t end = s_recorder::get_u32(&bytes[16]);
  const uint32_t marks_at = s_recorder::get_u32(&bytes[end + 1]);
  s_recorder::put_u32(&bytes[marks_at + 12], 2); // third word of the first mark record
  const std::filesystem::path second = dir.path() / "second.kvr";
  for (const std::filesystem::path& file : {s.file, second})
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

  make();
  size_t paused = 0, chosen = 0;
  for (const std::filesystem::path& file : {s.file, second}) {
    SCOPED_TRACE(file.string());
    const size_t damaged_before = events.count(L"PLY1 player_damaged");
    store->clear();
    choose(file);
    const std::string name = file.string();
    EXPECT_EQ(log.count_lines("|-ERROR-|\tFile '" + name + "' is damaged at byte " +
                              std::to_string(marks_at + 4) + ": the marks there cannot be read back whole"),
              1u)
        << log.text();
    EXPECT_EQ(log.count_lines("|-ERROR-|\tFile '" + name + "': 3 marks are lost, 0 are kept"), 1u)
        << log.text();
    EXPECT_EQ(number(L"get_marks_lost"), 3u);
    EXPECT_EQ(log.count_lines("Error: ('N','P','E','M')"), 0u) << "the mark's line tells it";
    EXPECT_EQ(events.count(L"PLY1 player_ready NPEM"), ++chosen);
    ASSERT_TRUE(play(1)); // the file plays all the same
    ASSERT_TRUE(wait_paused(paused++));
    EXPECT_EQ(store->packets().size(), 1 + s.records.size() - 2) << "every record but the damaged ones";
    for (size_t i : {1, 3})
      EXPECT_EQ(log.count_lines("|-ERROR-|\tFile '" + name + "' is damaged at byte " +
                                std::to_string(positions[i]) + " ("),
                1u)
          << log.text();
    EXPECT_EQ(events.count(L"PLY1 player_damaged"), damaged_before + 2);
    EXPECT_EQ(number(L"get_damage_places"), 2u);
    EXPECT_EQ(number(L"get_damage_offset"), positions[3]) << "the place found last";
    EXPECT_EQ(number(L"get_cut_offset"), 0u);
    // Played again: the places are known, nothing more is said.
    ASSERT_TRUE(play(1));
    ASSERT_TRUE(wait_paused(paused++));
    EXPECT_EQ(events.count(L"PLY1 player_damaged"), damaged_before + 2);
  }
  EXPECT_EQ(log.count_lines("Error: ('R','K','V','R')"), 0u) << "the places' lines tell it";
}

// A companion whose every mark is damaged (an unfinished file's, 300 marks)
// is one damaged place: told in one line, and the count of the marks lost
// on one line more.
TEST_F(player_test, a_companion_damaged_throughout_is_told_in_bounded_lines) {
  s_test::s_log_capture log;
  const s_session s = record_echo_session(dir, 900, false);
  const std::filesystem::path companion = s.file.string() + ".marks";
  std::vector<uint8_t> journal = read_bytes(companion);
  ASSERT_EQ(s_recorder::get_u32(journal.data()), 300u);
  for (uint64_t at = 4; at + s_recorder::mark_record_head_size <= journal.size();
       at += s_recorder::mark_record_head_size + s_recorder::get_u32(&journal[at + 4]) +
             s_recorder::mark_check_size)
    journal[at + s_recorder::mark_record_head_size] ^= 0xFF; // the payload's first byte
  std::ofstream(companion, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(journal.data()), long(journal.size()));

  make();
  choose(s.file);
  const std::string where = "|-ERROR-|\tFile '" + companion.string() + "'";
  EXPECT_EQ(log.count_lines(where + " is damaged at byte "), 1u) << log.text();
  EXPECT_EQ(log.count_lines(where + ": 300 marks are lost, 0 are kept"), 1u) << log.text();
  EXPECT_EQ(events.count(L"PLY1 player_ready JPEM"), 1u);
  EXPECT_EQ(number(L"get_marks_lost"), 300u);
}

TEST(echodeck_module, exports_the_player_and_no_tuner) {
  s_test::expect_device_module_without_tuner(L"devices/echodeck.dev", L"PLAYER", [](i_device* d) {
    s_variant v;
    v.set_int(19);
    EXPECT_FALSE(d->set_param(L"play_speed", &v));
  });
}

// A file is read on the play thread, which holds the player lock meanwhile:
// held there (the store keeps it in the configuration's put), the player
// still answers the application's thread at once, refusing play and
// navigation; a new name stops the reading, which then makes nothing ready.
TEST_F(player_test, reading_a_file_never_keeps_the_application_waiting) {
  const s_session s = record_echo_session(dir, 2000, false); // its index is rebuilt
  make();
  // The gate the play thread waits at, in the configuration's put.
  std::atomic<bool> open{false}, held{false};
  store->before_put = [&](uint32_t type) {
    if (type != fourcc("CFS1") || held.exchange(true))
      return;
    while (!open.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  ASSERT_TRUE(set_file(s.file));
  ASSERT_TRUE(query(L"is_right_file_select"));
  ASSERT_TRUE(set(L"initial_packets"));
  ASSERT_TRUE(eventually([&] { return held.load(); }));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(play(1));
  EXPECT_FALSE(set(L"to_end"));
  EXPECT_FALSE(set_value(L"to_page_end", &s_variant::set_uint, 3u));
  EXPECT_TRUE(set(L"initial_packets"));
  EXPECT_EQ(text(L"get_time_begin"), L"05:06:07");
  s_variant index;
  index.set_uchar(0);
  EXPECT_EQ(text(L"get_extension", &index), L"kvr");
  player->tick(1000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // A new name waits for the lock: it is let go once the reading stops.
  std::thread open_gate([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    open = true;
  });
  ASSERT_TRUE(set(L"set_file_name"));
  open_gate.join();
  EXPECT_FALSE(play(1));

  // Chosen again, it is read to the end. A ready from the reading stopped,
  // or from the play refused, would come before this reading's: once its
  // ready is here, there is one ready in all.
  store->before_put = nullptr;
  choose(s.file);
  ASSERT_TRUE(eventually([&] { return events.count(L"PLY1 player_ready") > 0; }));
  EXPECT_EQ(events.seen(), std::vector<std::wstring>{L"PLY1 player_ready 0"});
  EXPECT_GT(events.loading_events(), 0u);
}

// A chosen file that cannot be played says why: at the check, or once it
// has been read; play stays refused.
TEST_F(player_test, a_file_it_cannot_play_is_refused_with_the_reason) {
  s_temp_dir nav_dir;
  const s_session echo = record_echo_session(dir, 2);
  const std::filesystem::path nav_file = empty_nav_file(nav_dir);
  const std::vector<uint8_t> good = read_bytes(echo.file);
  const auto file_of = [&](const char* name, std::vector<uint8_t> bytes) {
    const std::filesystem::path path = dir.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  };
  std::vector<uint8_t> not_recording(good.begin(), good.begin() + 40);
  not_recording[24] = 101;
  not_recording.resize(4000, 'x');
  // The header and the configuration a killed writer put first: no line.
  std::vector<uint8_t> no_lines(good.begin(), good.begin() + 40);
  for (size_t at : {16, 32, 36})
    s_recorder::put_u32(&no_lines[at], 0);
  no_lines[31] = 0;
  const s_recorder::s_record_head first = s_recorder::decode_record_head(&good[40]);
  no_lines.insert(no_lines.end(), good.begin() + 40, good.begin() + 40 + 24 + first.stored_size());

  make({samples(L"ECHO_T", L"kvr", L"100")});
  struct s_case {
    const char* what;
    std::filesystem::path file;
    const wchar_t* told;
  };
  const s_case cases[] = {
      {"missing", dir.path() / "none.kvr", L"PLY1 player_refused FSOP"},
      {"empty", file_of("empty.kvr", {}), L"PLY1 player_refused FSFO"},
      {"no record behind a header", file_of("text.kvr", not_recording), L"PLY1 player_refused NKVR"},
      {"a group the player does not play", nav_file, L"PLY1 player_refused GKVR"},
      {"no echo line", file_of("no-lines.kvr", no_lines), L"PLY1 player_refused EKVR"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = events.count();
    ASSERT_TRUE(set_file(c.file));
    if (query(L"is_right_file_select")) {
      ASSERT_TRUE(set(L"initial_packets"));
      ASSERT_TRUE(eventually([&] { return events.count() > before; }));
    }
    ASSERT_EQ(events.count(), before + 1);
    EXPECT_EQ(events.seen().back(), c.told);
    EXPECT_FALSE(play(1));
  }
}

// The chooser's duration, row by row: a finished file's from its header; a
// file its writer never finished, with marks written back into it later (an
// end block, but still no stop time) or a damaged record head in its middle,
// the span of its records.
TEST_F(player_test, every_chooser_row_has_the_duration_of_its_recording) {
  s_temp_dir finished_dir, killed_dir;
  const s_session finished = record_echo_session(finished_dir, 1000); // stamps 100 to 4099
  const s_session killed = record_echo_session(killed_dir, 1000, false);
  const std::vector<uint8_t> unfinished = read_bytes(killed.file);
  const auto copy = [&](const char* name, std::vector<uint8_t> bytes) {
    const std::filesystem::path path = dir.path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  };
  const std::filesystem::path marked = copy("marked.kvr", unfinished);
  s_result r;
  ASSERT_EQ(write_marks_back(marked.wstring(), 100, {{3, s_recorder::t_mark{}}}, r), e_write_back::written);
  ASSERT_NE(s_recorder::get_u32(&read_bytes(marked)[16]), 0u) << "an end block now";
  std::vector<uint8_t> damaged = unfinished;
  const uint64_t middle = unfinished.size() / 2;
  uint64_t at = s_recorder::file_header_size;
  while (at + s_recorder::record_head_size + s_recorder::decode_record_head(&damaged[at]).stored_size() <
         middle)
    at += s_recorder::record_head_size + s_recorder::decode_record_head(&damaged[at]).stored_size();
  damaged[at] ^= 0xFF;

  make();
  const std::pair<std::filesystem::path, const wchar_t*> rows[] = {
      {finished.file, L"00:00:00"}, // the test clock stands still
      {killed.file, L"00:00:39"},
      {marked, L"00:00:39"},
      {copy("damaged.kvr", damaged), L"00:00:39"},
  };
  for (const auto& [file, duration] : rows) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_TRUE(set_file(file));
    ASSERT_TRUE(query(L"is_right_file"));
    EXPECT_EQ(text(L"get_duration"), duration);
  }
}

// The chooser's duration of a file whose writer never finished it (no stop
// time in its header) is the span of its records.
TEST_F(player_test, an_unfinished_file_lasts_as_long_as_its_records) {
  const s_session s = record_echo_session(dir, 1000, false); // stamps 100 to 4099
  make();
  ASSERT_TRUE(set_file(s.file));
  ASSERT_TRUE(query(L"is_right_file"));
  EXPECT_EQ(text(L"get_time_end"), L"00:00:00");
  EXPECT_EQ(text(L"get_duration"), L"00:00:39");
  // Cut inside its last record (a power cut): it cannot be told.
  std::filesystem::resize_file(s.file, std::filesystem::file_size(s.file) - 5);
  ASSERT_TRUE(query(L"is_right_file"));
  EXPECT_EQ(text(L"get_duration"), L"");
}
