// The tape reader: the header check, the scan of frame starts, the frame
// read's bounds, decoding into payloads, the configuration a tape stands
// for, and the header texts. Tapes are made by the synthetic writer.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "devices/archdeck/reader/s_ktrb_file.h"
#include "devices/archdeck/tests/tape_fixture.h"

using namespace s_core;
using namespace archdeck_test;
using s_test::tape_frame_offset;
using s_test::write_tape;

namespace {

// A reader on a tape file's bytes.
struct s_opened {
  s_temp_dir dir;
  s_recorder::s_io_file file;
  s_ktrb_file reader;
  s_result result;
  bool valid = false;

  explicit s_opened(const std::vector<uint8_t>& bytes) { reopen(bytes); }
  bool reopen(const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = dir.path() / "tape.ech";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    result.clear();
    valid = file.open_read(path.wstring()) && reader.open(file, result);
    return valid;
  }
  std::vector<uint64_t> scan() {
    reader.scan(result);
    std::vector<uint64_t> starts;
    for (size_t i = 0; i < reader.frame_count(); ++i)
      starts.push_back(reader.frame_offset(i));
    return starts;
  }
  // Reads frame i after a scan.
  bool read(size_t i) {
    scan();
    for (size_t k = 0; k < i; ++k)
      reader.next_frame();
    return reader.read_frame();
  }
  s_frame_payloads decode() {
    s_frame_payloads p;
    reader.decode(p);
    return p;
  }
};

s_tape tape_of(std::vector<s_tape_frame> frames) {
  s_tape t;
  t.frames = std::move(frames);
  return t;
}

std::string code_text(uint32_t code) {
  return code ? fourcc_text(code) : "ok";
}

} // namespace

TEST(tape_reader, open_checks_the_header) {
  std::vector<uint8_t> tape = write_tape(tape_of({channel_0_frame(0, 1)}));
  std::vector<uint8_t> other_name = tape;
  other_name[8] = 'X';
  s_tape other_marker = tape_of({});
  other_marker.marker = 0x41;
  struct s_case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string code;
  } cases[] = {
      {"a tape", tape, "ok"},
      {"a header alone", write_tape(tape_of({})), "ok"},
      {"empty", {}, "FSFO"},
      {"cut in the header", std::vector<uint8_t>(tape.begin(), tape.begin() + 19), "FSCR"},
      {"another name", other_name, "NKTB"},
      {"another mark at offset 10", write_tape(other_marker), "NKTB"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_opened o(c.bytes);
    EXPECT_EQ(o.valid, c.code == "ok");
    EXPECT_EQ(code_text(o.result.code), c.code);
    EXPECT_EQ(o.result.detail, 0);
  }

  // A file that is not a tape leaves the reader with the tape it had.
  s_tape first = tape_of({channel_0_frame(0, 1)});
  first.date[0] = 17;
  s_opened o(write_tape(first));
  ASSERT_TRUE(o.valid);
  EXPECT_FALSE(o.reopen(other_name));
  EXPECT_EQ(o.reader.date_text(), L"17-03-26");
  EXPECT_EQ(o.reader.file_size(), write_tape(first).size());
}

TEST(tape_reader, scan_lists_frame_starts_with_and_without_navigation) {
  s_tape t =
      tape_of({channel_0_frame(0, 1), channel_0_frame(1, 2), channel_0_frame(0, 3), dual_frame(0, 1, 0, 4)});
  t.frames[0].navigation = navigation_of(0);
  t.frames[2].navigation = navigation_of(2);
  s_opened o(write_tape(t));
  ASSERT_TRUE(o.valid);
  std::vector<uint64_t> expected;
  for (size_t i = 0; i < t.frames.size(); ++i)
    expected.push_back(tape_frame_offset(t, i));
  EXPECT_EQ(o.scan(), expected);
  EXPECT_TRUE(o.result.ok());
  for (size_t i = 0; i < t.frames.size(); ++i) {
    EXPECT_EQ(o.reader.position(), i);
    EXPECT_TRUE(o.reader.read_frame()) << i;
    EXPECT_EQ(o.reader.next_frame(), i + 1 < t.frames.size());
  }
  EXPECT_EQ(o.reader.position(), 0u); // the end goes back to the first frame
}

// The next start is the frame start plus what the frame states. What does
// not fit ends the scan; a damaged size is passed over to the next frame
// that checks, never back over the file.
TEST(tape_reader, scan_stops_at_what_does_not_fit_and_resyncs_past_a_damaged_size) {
  const s_tape two = tape_of({channel_0_frame(0, 1), channel_0_frame(0, 2)});
  const std::vector<uint8_t> whole = write_tape(two);
  const uint64_t second = tape_frame_offset(two, 1);
  const auto stating = [&](uint32_t size) {
    s_tape t = two;
    t.frames[0].stated_size = size;
    return write_tape(t);
  };
  std::vector<uint8_t> cut_in_second = whole;
  cut_in_second.resize(second + 40);
  std::vector<uint8_t> trailing = whole;
  trailing.insert(trailing.end(), 30, 0);
  struct s_case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> starts;
  } cases[] = {
      {"a header alone", write_tape(tape_of({})), {20}},
      {"a header and one frame header", std::vector<uint8_t>(whole.begin(), whole.begin() + 56), {20}},
      {"the second frame cut short", cut_in_second, {20}},
      {"a partial frame header behind the last frame", trailing, {20, second, whole.size()}},
      {"a size past the end", stating(1000000), {20, second}},
      {"a size that wraps to the frame start in 32 bits", stating(0u - 60u), {20, second}},
      {"a size that wraps to just behind it", stating(0u - 16u), {20, second}},
      {"the largest size", stating(std::numeric_limits<uint32_t>::max()), {20, second}},
      {"a size into the frame's own data", stating(100), {20, second}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_opened o(c.bytes);
    ASSERT_TRUE(o.valid);
    EXPECT_EQ(o.scan(), c.starts);
    EXPECT_TRUE(o.result.ok());
  }
}

// Where no frame checks behind the last one, the tape's data has ended:
// nothing of the rest is listed (a tail of zeros would otherwise read as a
// frame every 60 bytes), and the reader tells where the frames end.
TEST(tape_reader, the_frames_end_where_no_frame_checks_behind_them) {
  const s_tape three = tape_of({channel_0_frame(0, 1), channel_0_frame(1, 2), dual_frame(0, 1, 0, 3)});
  const std::vector<uint8_t> whole = write_tape(three);
  const uint64_t third = tape_frame_offset(three, 2);
  const auto with_tail = [&](size_t n, uint8_t fill) {
    std::vector<uint8_t> b = whole;
    b.insert(b.end(), n, fill);
    return b;
  };
  std::vector<uint8_t> random_tail = whole;
  for (uint32_t i = 0, x = 12345; i < 20000; ++i)
    random_tail.push_back(uint8_t((x = x * 1103515245u + 12345u) >> 16));
  std::vector<uint8_t> cut_in_third(whole.begin(), whole.begin() + long(third) + 100);
  // The last frame's quiet echo data holds what reads as two frame heads
  // in a row (each frame 310 bytes, the one behind them none).
  s_tape planted = tape_of({channel_0_frame(0, 1), channel_0_frame(1, 2), channel_0_frame(3, 3)});
  std::fill(planted.frames[2].data.begin(), planted.frames[2].data.end(), 0);
  for (size_t at : {100, 410}) {
    planted.frames[2].data[at + 4] = 250; // data size; mode 0, range index 0
    planted.frames[2].data[at + 34] = 0;
  }
  std::vector<uint8_t> planted_tail = write_tape(planted);
  const uint64_t planted_end = planted_tail.size();
  planted_tail.resize(planted_tail.size() + 65536, 0);
  std::vector<uint8_t> first_zeroed = whole;
  std::fill(first_zeroed.begin() + 20, first_zeroed.end(), 0);
  struct s_case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t frames;
    uint64_t data_end;
  } cases[] = {
      {"a whole tape", whole, 3, whole.size()},
      {"a tail of zeros", with_tail(65536, 0), 3, whole.size()},
      {"a tail of 0xEE", with_tail(4096, 0xEE), 3, whole.size()},
      {"a random tail", random_tail, 3, whole.size()},
      {"less than a frame head of zeros behind", with_tail(30, 0), 4, whole.size()},
      {"a frame head of zeros to the file's end", with_tail(s_ktrb_tape::frame_head_size, 0), 3,
       whole.size()},
      {"cut in the last frame", cut_in_third, 2, third},
      {"zeros from the first frame on", first_zeroed, 1, 20},
      {"a tail of zeros behind quiet data holding two frame heads", planted_tail, 3, planted_end},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_opened o(c.bytes);
    ASSERT_TRUE(o.valid);
    EXPECT_EQ(o.scan().size(), c.frames);
    EXPECT_EQ(o.reader.data_end(), c.data_end);
  }
}

// One flipped bit in a frame's size or flags of a long tape costs at most
// that frame: every other frame is listed where it starts.
TEST(tape_reader, a_flipped_bit_in_a_frame_head_loses_no_other_frame) {
  s_tape t;
  for (int i = 0; i < 300; ++i) {
    t.frames.push_back(i % 3 == 2 ? dual_frame(uint8_t(i % 4), 1, 0, uint8_t(i))
                                  : channel_0_frame(uint8_t(i % 5), uint8_t(i)));
    if (i % 4 == 0)
      t.frames.back().navigation = navigation_of(uint8_t(i));
  }
  const std::vector<uint8_t> clean = write_tape(t);
  std::vector<uint64_t> starts;
  for (size_t i = 0; i < t.frames.size(); ++i)
    starts.push_back(tape_frame_offset(t, i));
  struct s_case {
    size_t frame;
    size_t byte; // within the frame header
    int bit;
  };
  const s_case cases[] = {
      {126, 4, 0},  {126, 4, 5},  {126, 5, 1}, {126, 6, 4}, {126, 7, 7}, // the data size
      {127, 34, 0}, {128, 34, 0},                                        // the navigation flag, on and off
      {0, 4, 3},    {298, 5, 2},                                         // the first frame, the last but one
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame) + " byte " + std::to_string(c.byte) + " bit " +
                 std::to_string(c.bit));
    std::vector<uint8_t> bytes = clean;
    bytes[size_t(starts[c.frame] + c.byte)] ^= uint8_t(1 << c.bit);
    s_opened o(bytes);
    ASSERT_TRUE(o.valid);
    // The damaged frame itself may be left out (it cannot be read whole).
    std::vector<uint64_t> without = starts;
    without.erase(without.begin() + long(c.frame));
    const std::vector<uint64_t> got = o.scan();
    EXPECT_TRUE(got == starts || (c.frame != 0 && got == without)) << got.size() << " frames";
  }
}

TEST(tape_reader, a_frame_reads_only_with_the_data_its_mode_and_ranges_need) {
  const auto sized = [](s_tape_frame f, size_t bytes) {
    f.data.assign(bytes, 7);
    return f;
  };
  const auto single = [](uint8_t mode, uint8_t r0, uint8_t r1) {
    s_tape_frame f;
    f.mode = mode;
    f.channel[0].range_index = r0;
    f.channel[1].range_index = r1;
    return f;
  };
  s_tape_frame past_end = channel_0_frame(0, 1);
  past_end.stated_size = 1000000;
  s_tape_frame largest = channel_0_frame(0, 1);
  largest.stated_size = std::numeric_limits<uint32_t>::max();
  s_tape_frame skip_out_of_table = sized(single(2, 2, 1), 1500);
  skip_out_of_table.skip_index = 10;
  struct s_case {
    const char* what;
    s_tape_frame frame;
    bool readable;
  } cases[] = {
      {"both channels, ranges 20 + 10 m: 1500 bytes", sized(single(2, 2, 1), 1500), true},
      {"both channels, 1499 bytes", sized(single(2, 2, 1), 1499), false},
      {"channel 1 alone, 40 m: 2000 bytes", sized(single(1, 9, 3), 2000), true},
      {"channel 1 alone, 1999 bytes", sized(single(1, 9, 3), 1999), false},
      {"channel 0 alone, 5 m: 250 bytes", sized(single(0, 0, 0), 250), true},
      {"channel 0 alone, 249 bytes", sized(single(0, 0, 0), 249), false},
      {"channel 0's range index 10", sized(single(0, 10, 0), 250), false},
      {"an unused channel's range index 200", sized(single(0, 0, 200), 250), true},
      {"channel 1's range index 10", sized(single(1, 0, 10), 250), false},
      {"the skipped range's index 10", skip_out_of_table, false},
      {"a size past the end of the file", past_end, false},
      {"the largest size", largest, false},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_opened o(write_tape(tape_of({c.frame})));
    ASSERT_TRUE(o.valid);
    EXPECT_EQ(o.read(0), c.readable);
    EXPECT_EQ(o.reader.frames_read(), c.readable ? 1u : 0u);
  }

  // A navigation block the file does not hold in full.
  s_tape_frame with_navigation = channel_0_frame(0, 1);
  with_navigation.navigation = navigation_of(1);
  std::vector<uint8_t> bytes = write_tape(tape_of({with_navigation}));
  s_opened whole(bytes);
  EXPECT_TRUE(whole.read(0));
  bytes.resize(bytes.size() - 4 - 10);
  s_opened cut(bytes);
  EXPECT_FALSE(cut.read(0));
}

TEST(tape_reader, echo_lines_are_zeros_for_the_start_then_the_data_times_four) {
  s_tape_frame f = channel_0_frame(0, 10, 2);
  f.channel[0] = {0, 2, 3, 4, 5, 1};
  s_opened o(write_tape(tape_of({f})));
  ASSERT_TRUE(o.read(0));
  const s_frame_payloads p = o.decode();
  ASSERT_EQ(p.sounder_lines.count, 1u);
  EXPECT_EQ(p.trawl_lines.count, 0u);
  const s_data::s_sounder_struct& line = p.sounder_lines.items[0];
  ASSERT_EQ(line.samples.count, 350u);
  for (uint32_t i = 0; i < 350; ++i)
    ASSERT_EQ(line.samples.data[i], i < 100 ? 0 : uint16_t(uint8_t(10 + i - 100) * 4)) << i;
  EXPECT_EQ(line.range, 7);
  EXPECT_EQ(line.source_id, L"KTR1");
  EXPECT_EQ(line.serial_number, 0u);
  EXPECT_EQ(line.channel, 0u);
  EXPECT_EQ(line.power, 3); // settings 1, 2, 3 and the flag
  EXPECT_EQ(line.tvg, 4);
  EXPECT_EQ(line.gain, 5);
  EXPECT_EQ(line.amp_12db, 1);
  ASSERT_EQ(line.restore.count, 1);
  EXPECT_EQ(line.restore.rows[0].start, 0u);
  EXPECT_EQ(line.restore.rows[0].count, 200000u);
  EXPECT_EQ(line.restore.rows[0].step, 2);
}

TEST(tape_reader, channel_1_data_follows_channel_0_and_the_skipped_range) {
  struct s_case {
    const char* what;
    uint8_t mode, r0, r1, skip;
    size_t data_bytes;
    uint32_t channel_1_at;          // where channel 1's samples start in the data
    std::vector<uint32_t> channels; // lines decoded
  } cases[] = {
      {"both, skipping 10 m", 2, 2, 1, 1, 1500 + 500, 1500, {0, 1}},
      {"both, skipping channel 0's range again", 2, 1, 0, 1, 1000 + 250, 1000, {0, 1}},
      {"channel 1 alone", 1, 9, 2, 9, 1000, 0, {1}},
      // The frame holds what the ranges need, but channel 1's samples would
      // start behind the data: that line is left out.
      {"both, skipping more than the data holds", 2, 0, 0, 9, 500, 0, {0}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_tape_frame f;
    f.mode = c.mode;
    f.channel[0].range_index = c.r0;
    f.channel[1] = {c.r1, 0, 6, 7, 8, 0};
    f.skip_index = c.skip;
    f.data.resize(c.data_bytes);
    for (size_t i = 0; i < f.data.size(); ++i)
      f.data[i] = uint8_t(i * 7);
    s_opened o(write_tape(tape_of({f})));
    ASSERT_TRUE(o.read(0));
    const s_frame_payloads p = o.decode();
    std::vector<uint32_t> channels;
    for (const s_data::s_sounder_struct& line : p.sounder_lines)
      channels.push_back(line.channel);
    EXPECT_EQ(channels, c.channels);
    for (const s_data::s_sounder_struct& line : p.sounder_lines) {
      if (line.channel != 1)
        continue;
      const uint32_t n = s_test::tape_range(c.r1) * 50;
      ASSERT_EQ(line.samples.count, n);
      for (uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(line.samples.data[i], uint16_t(uint8_t((c.channel_1_at + i) * 7) * 4)) << i;
      EXPECT_EQ(line.power, 6);
      EXPECT_EQ(line.tvg, 7);
      EXPECT_EQ(line.gain, 8);
      EXPECT_EQ(line.amp_12db, 0);
    }
  }
}

// A start of thousands of metres would make a line of millions of samples:
// it is cut where the restore row ends.
TEST(tape_reader, lines_end_at_the_restore_rows_limit) {
  struct s_case {
    uint16_t start;
    uint32_t zeros, data;
  } cases[] = {
      {2990, 149500, 50000}, // 3990 m: all of it
      {3000, 150000, 50000}, // 4000 m: all of it
      {3990, 199500, 500},   // the data cut after 10 m
      {65535, 200000, 0},    // nothing but the start
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.start);
    s_opened o(write_tape(tape_of({channel_0_frame(9, 1, c.start)})));
    ASSERT_TRUE(o.read(0));
    const s_frame_payloads p = o.decode();
    ASSERT_EQ(p.sounder_lines.count, 1u);
    const s_data::s_sounder_struct& line = p.sounder_lines.items[0];
    ASSERT_EQ(line.samples.count, c.zeros + c.data);
    EXPECT_EQ(line.range, (c.zeros + c.data) / 50);
    EXPECT_EQ(line.samples.data[c.zeros - 1], 0);
    if (c.data) {
      EXPECT_EQ(line.samples.data[c.zeros], 4);
    }
  }
}

TEST(tape_reader, ship_data_and_own_temperature_outside_trawl_mode) {
  s_tape_frame f = channel_0_frame(0, 1);
  f.navigation = navigation_of(3);
  f.sensors = {-123, 45, -17, 0xE4, 0, 1};
  s_tape_frame no_temperature = channel_0_frame(0, 1);
  no_temperature.sensors.flags = 0x08;
  s_opened o(write_tape(tape_of({f, no_temperature})));
  ASSERT_TRUE(o.read(0));
  s_frame_payloads p = o.decode();
  ASSERT_TRUE(p.has_position && p.has_date && p.has_time && p.has_speed && p.has_course);
  EXPECT_EQ(p.position.formatter, L"RMC");
  EXPECT_EQ(p.position.talker, L"GP");
  EXPECT_DOUBLE_EQ(p.position.latitude, 59.53);
  EXPECT_DOUBLE_EQ(p.position.longitude, -10.28);
  EXPECT_EQ(std::vector<int>({p.position.latitude_digits_before, p.position.latitude_digits_after,
                              p.position.longitude_digits_before, p.position.longitude_digits_after}),
            std::vector<int>({6, 3, 4, 4}));
  EXPECT_EQ(p.speed.speed, 10.25);
  EXPECT_EQ(p.course.course, 93.5);
  EXPECT_EQ(p.speed.digits_before * 10 + p.speed.digits_after, 33);
  EXPECT_EQ(p.course.digits_before * 10 + p.course.digits_after, 33);
  EXPECT_EQ(p.time.hour * 10000 + p.time.minute * 100 + p.time.second, 120330);
  EXPECT_EQ(p.date.day * 10000 + p.date.month * 100 + p.date.year, 50624);
  EXPECT_EQ(p.date.formatter + p.date.talker + p.time.formatter + p.time.talker, L"RMCGPRMCGP");
  ASSERT_EQ(p.own_temperatures.count, 1u);
  const s_data::s_temperature_struct& t = p.own_temperatures.items[0];
  EXPECT_EQ(t.source_id + L" " + t.formatter + L" " + t.talker, L"KTR1 MTW SD");
  EXPECT_DOUBLE_EQ(t.temperature, -1.7);
  EXPECT_EQ(t.source_kind, 1u);
  // Outside trawl mode the trawl sensors are not read.
  EXPECT_EQ(p.trawl_depths.count + p.trawl_temperatures.count + p.catches.count + p.trawl_lines.count, 0u);

  o.reader.next_frame();
  ASSERT_TRUE(o.reader.read_frame());
  p.clear();
  o.reader.decode(p);
  EXPECT_FALSE(p.has_position);
  EXPECT_EQ(p.own_temperatures.count, 0u);
  EXPECT_EQ(p.sounder_lines.count, 1u);
}

// A navigation block with one value it cannot hold was not written by the
// line (a damaged frame, a random body, zeros where a cut tape was filled):
// nothing of it is published. Values at the edge of what they can be are
// published; a coordinate of 0 is a receiver without a fix, the position
// alone is left out.
TEST(tape_reader, a_navigation_block_with_an_impossible_value_publishes_nothing) {
  using nav = s_test::s_tape_navigation;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct s_case {
    const char* what;
    void (*change)(nav&);
    int published; // 0 nothing, 1 all but the position, 2 all
  };
  const s_case cases[] = {
      {"as written", [](nav&) {}, 2},
      {"all zero bytes", [](nav& n) { n = nav{}; }, 0},
      {"hour 24", [](nav& n) { n.hour = 24; }, 0},
      {"minute 60", [](nav& n) { n.minute = 60; }, 0},
      {"second 61", [](nav& n) { n.second = 61; }, 0},
      {"day 0", [](nav& n) { n.day = 0; }, 0},
      {"31 June", [](nav& n) { n.day = 31; }, 0},
      {"29 February of a common year", [](nav& n) { n.day = 29, n.month = 2, n.year = 23; }, 0},
      {"month 13", [](nav& n) { n.month = 13; }, 0},
      {"year 100", [](nav& n) { n.year = 100; }, 0},
      {"latitude beyond 90", [](nav& n) { n.latitude = 90.001; }, 0},
      {"longitude beyond -180", [](nav& n) { n.longitude = -180.001; }, 0},
      {"latitude not a number", [](nav& n) { n.latitude = nan; }, 0},
      {"longitude infinite", [](nav& n) { n.longitude = inf; }, 0},
      {"speed below 0", [](nav& n) { n.speed = -0.5; }, 0},
      {"speed above 100 knots", [](nav& n) { n.speed = 100.5; }, 0},
      {"course above 360", [](nav& n) { n.course = 360.5; }, 0},
      {"course not a number", [](nav& n) { n.course = nan; }, 0},
      {"the edges",
       [](nav& n) {
         n.latitude = -90, n.longitude = 180, n.speed = 0, n.course = 360;
         n.hour = 23, n.minute = 59, n.second = 60, n.day = 29, n.month = 2, n.year = 24;
       },
       2},
      {"latitude 0", [](nav& n) { n.latitude = 0; }, 1},
      {"longitude 0", [](nav& n) { n.longitude = 0; }, 1},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_tape_frame f = channel_0_frame(0, 1);
    f.navigation = navigation_of(3);
    c.change(*f.navigation);
    s_opened o(write_tape(tape_of({f})));
    ASSERT_TRUE(o.read(0));
    const s_frame_payloads p = o.decode();
    const bool rest = c.published > 0;
    EXPECT_EQ(p.has_position, c.published == 2);
    EXPECT_EQ(p.has_time, rest);
    EXPECT_EQ(p.has_date, rest);
    EXPECT_EQ(p.has_speed, rest);
    EXPECT_EQ(p.has_course, rest);
    EXPECT_EQ(p.sounder_lines.count, 1u) << "the echo line plays all the same";
    if (c.published == 2) {
      EXPECT_EQ(p.position.latitude, f.navigation->latitude);
      EXPECT_EQ(p.time.second, f.navigation->second);
      EXPECT_EQ(p.date.day, f.navigation->day);
    }
  }
}

// A water temperature no sea has is not published, from the own thermistor
// or the trawl sensor; the edges are.
TEST(tape_reader, water_temperatures_outside_what_a_sea_has_are_not_published) {
  struct s_case {
    int16_t tenths;
    bool published;
  } cases[] = {{-50, true}, {450, true}, {-51, false}, {451, false}, {-32768, false}, {32767, false}};
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.tenths);
    s_tape_frame f = dual_frame(1, 0, 1, 9);
    f.trawl_indicator = 2;
    f.sensors.water_temperature = c.tenths;
    f.sensors.trawl_temperature = c.tenths;
    s_opened o(write_tape(tape_of({f})));
    o.scan();
    s_data::s_cfg_sounder_struct config;
    ASSERT_EQ(o.reader.build_configuration(&config, 1), 1u);
    ASSERT_TRUE(o.reader.read_frame());
    const s_frame_payloads p = o.decode();
    EXPECT_EQ(p.own_temperatures.count, c.published ? 1u : 0u);
    EXPECT_EQ(p.trawl_temperatures.count, c.published ? 1u : 0u);
    EXPECT_EQ(p.catches.count, 1u);
  }
}

TEST(tape_reader, trawl_mode_reads_the_trawl_sensors_and_a_trawl_line) {
  s_tape_frame f = dual_frame(1, 0, 1, 9);
  f.trawl_indicator = 2;
  f.channel[0] = {1, 0, 11, 12, 13, 1};
  f.sensors = {1234, -16, 78, 0b11100100, 0, 5};
  s_tape_frame no_depth = f;
  no_depth.sensors.flags = 0x02;
  s_opened o(write_tape(tape_of({f, no_depth})));
  o.scan();
  s_data::s_cfg_sounder_struct config;
  ASSERT_EQ(o.reader.build_configuration(&config, 1), 1u);
  ASSERT_EQ(o.reader.trawl_mode(), 1u);
  ASSERT_TRUE(o.reader.read_frame());
  s_frame_payloads p = o.decode();
  ASSERT_EQ(p.trawl_depths.count, 1u);
  EXPECT_DOUBLE_EQ(p.trawl_depths.items[0].depth, 123.4);
  EXPECT_EQ(p.trawl_depths.items[0].formatter + p.trawl_depths.items[0].talker, L"TPTTS");
  EXPECT_EQ(p.trawl_depths.items[0].digits_before * 10 + p.trawl_depths.items[0].digits_after, 41);
  ASSERT_EQ(p.trawl_temperatures.count, 1u);
  EXPECT_DOUBLE_EQ(p.trawl_temperatures.items[0].temperature, -1.6);
  EXPECT_EQ(p.trawl_temperatures.items[0].source_kind, 2u);
  EXPECT_EQ(p.trawl_temperatures.items[0].talker, L"TS");
  ASSERT_EQ(p.catches.count, 1u);
  const uint32_t* states = p.catches.items[0].sensors;
  EXPECT_EQ(std::vector<uint32_t>(states, states + 4), std::vector<uint32_t>({0, 1, 2, 3}));
  EXPECT_EQ(p.catches.items[0].source_id + p.catches.items[0].formatter, L"KTR1TFI");
  // Channel 0 is the trawl line; channel 1 stays a sounder line.
  ASSERT_EQ(p.trawl_lines.count, 1u);
  const s_data::s_trawl_struct& trawl = p.trawl_lines.items[0];
  EXPECT_EQ(trawl.samples.count, 500u);
  EXPECT_EQ(trawl.samples.data[0], 9 * 4);
  EXPECT_EQ(trawl.range, 10);
  EXPECT_EQ(trawl.tvg, 12);
  EXPECT_EQ(trawl.transducer_gain, 0);
  EXPECT_EQ(trawl.gain, 13);
  EXPECT_EQ(trawl.amp_12db, 1);
  EXPECT_EQ(trawl.transducer, 1u);
  EXPECT_EQ(trawl.source_id, L"KTR1");
  ASSERT_EQ(p.sounder_lines.count, 1u);
  EXPECT_EQ(p.sounder_lines.items[0].channel, 1u);

  o.reader.next_frame();
  ASSERT_TRUE(o.reader.read_frame());
  p.clear();
  o.reader.decode(p);
  EXPECT_EQ(p.trawl_depths.count, 0u);
  EXPECT_EQ(p.trawl_temperatures.count, 1u);
}

// The transceiver type and the trawl mode from the first frame, and what
// the configuration's forcing makes of them.
TEST(tape_reader, configuration_types_and_trawl_modes) {
  struct s_case {
    uint8_t indicator, mode, forced_type, forced_trawl;
    uint32_t type, lf_kind, hf_kind, trawl_type, trawl_mode;
  } cases[] = {
      {0, 0, 0, 0, 196, 1, 1, 0, 0},     // no trawl channel
      {5, 2, 0, 0, 196, 1, 1, 0, 0},     // an indicator past 4
      {3, 2, 0, 0, 198, 1, 1, 1, 1},     // trawl, both channels
      {3, 2, 0, 3, 198, 1, 1, 4, 4},     // forced trawl 3
      {1, 0, 0, 0, 64, 1, 0, 1, 1},      // trawl, one channel
      {1, 0, 0, 2, 64, 1, 0, 2, 2},      // forced trawl 2
      {0, 0, 0, 1, 196, 1, 1, 0, 0},     // forcing needs a type with a trawl channel
      {0, 0, 66, 1, 66, 1, 0, 1, 1},     // a forced type with one
      {0, 0, 67, 0, 67, 2, 0, 0, 0},     // a forced type, low channel of the second kind
      {0, 0, 65, 0, 196, 1, 1, 0, 0},    // a type that cannot be forced
      {3, 2, 0, 255, 198, 1, 1, 1, 0},   // trawl off: the type still names a trawl transceiver
      {1, 0, 207, 255, 207, 2, 2, 0, 0}, // trawl off on any type
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.indicator) << " " << int(c.mode) << " " << int(c.forced_type)
                                    << " " << int(c.forced_trawl));
    s_tape_frame f = c.mode == 2 ? dual_frame(0, 0, 0, 1) : channel_0_frame(0, 1);
    f.trawl_indicator = c.indicator;
    s_opened o(write_tape(tape_of({f, channel_0_frame(0, 2)})));
    o.reader.set_forcing(c.forced_type, c.forced_trawl);
    o.scan();
    std::array<s_data::s_cfg_sounder_struct, 2> configs;
    configs[1].serial_number = 99;
    ASSERT_EQ(o.reader.build_configuration(configs.data(), 2), 1u);
    const s_data::s_cfg_sounder_struct& config = configs[0];
    EXPECT_EQ(config.type_code, c.type);
    EXPECT_EQ(config.lf_channel_kind, c.lf_kind);
    EXPECT_EQ(config.hf_channel_kind, c.hf_kind);
    EXPECT_EQ(config.trawl_type, c.trawl_type);
    EXPECT_EQ(o.reader.trawl_mode(), c.trawl_mode);
    EXPECT_EQ(config.source_id, L"KTR1");
    EXPECT_EQ(config.serial_number, 0u);
    EXPECT_EQ(configs[1].serial_number, 99u); // one configuration only
    EXPECT_EQ(o.reader.position(), 0u);
  }

  // Each tape starts from a fresh record: a second tape's channel kinds are
  // its own.
  s_tape_frame dual_trawl = dual_frame(0, 0, 0, 1);
  dual_trawl.trawl_indicator = 1;
  s_tape_frame single_trawl = channel_0_frame(0, 1);
  single_trawl.trawl_indicator = 1;
  s_data::s_cfg_sounder_struct config;
  s_opened o(write_tape(tape_of({dual_trawl})));
  o.scan();
  o.reader.build_configuration(&config, 1);
  ASSERT_EQ(config.hf_channel_kind, 1u);
  ASSERT_TRUE(o.reopen(write_tape(tape_of({single_trawl}))));
  o.scan();
  o.reader.build_configuration(&config, 1);
  EXPECT_EQ(config.type_code, 64);
  EXPECT_EQ(config.hf_channel_kind, 0u);
}

TEST(tape_reader, header_texts) {
  struct s_case {
    uint8_t start[3], stop[3];
    const wchar_t* duration;
  } cases[] = {
      {{23, 50, 0}, {0, 20, 0}, L"00:30"},
      {{5, 6, 7}, {5, 6, 59}, L"00:00"},
      {{5, 6, 7}, {6, 7, 0}, L"01:01"},
      {{0, 1, 0}, {0, 0, 0}, L"23:59"},
  };
  for (const s_case& c : cases) {
    s_tape t;
    std::copy(std::begin(c.start), std::end(c.start), t.start);
    std::copy(std::begin(c.stop), std::end(c.stop), t.stop);
    s_opened o(write_tape(t));
    ASSERT_TRUE(o.valid);
    EXPECT_EQ(o.reader.duration_text(), c.duration);
  }
  // Bytes of a damaged header that are no date or no time of day show as
  // nothing, and give no duration.
  struct s_damaged {
    uint8_t date[3], start[3], stop[3];
    const wchar_t *date_text, *start_text, *stop_text, *duration;
  } damaged[] = {
      {{45, 13, 99}, {77, 88, 99}, {5, 6, 7}, L"", L"", L"05:06:07", L""},
      {{29, 2, 25}, {5, 6, 7}, {24, 0, 0}, L"", L"05:06:07", L"", L""},
      {{29, 2, 24}, {23, 59, 60}, {0, 60, 0}, L"29-02-24", L"23:59:60", L"", L""},
      {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}, L"", L"00:00:00", L"00:00:00", L"00:00"},
  };
  for (const s_damaged& c : damaged) {
    s_tape t;
    std::copy(std::begin(c.date), std::end(c.date), t.date);
    std::copy(std::begin(c.start), std::end(c.start), t.start);
    std::copy(std::begin(c.stop), std::end(c.stop), t.stop);
    s_opened o(write_tape(t));
    ASSERT_TRUE(o.valid);
    EXPECT_EQ(o.reader.date_text(), c.date_text);
    EXPECT_EQ(o.reader.start_text(), c.start_text);
    EXPECT_EQ(o.reader.stop_text(), c.stop_text);
    EXPECT_EQ(o.reader.duration_text(), c.duration);
  }
  s_tape t;
  t.date[0] = 1;
  t.date[1] = 2;
  t.date[2] = 3;
  s_opened o(write_tape(t));
  EXPECT_EQ(o.reader.date_text(), L"01-02-03");
  EXPECT_EQ(o.reader.start_text(), L"05:06:07");
  EXPECT_EQ(o.reader.stop_text(), L"06:07:08");
  EXPECT_EQ(o.reader.version_text(), L"KTRB v.4.00");
}
