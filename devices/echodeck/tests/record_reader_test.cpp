// The record file reader against files the real writer made: finished,
// unfinished, killed mid-file, damaged on purpose, and the golden session.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <set>

#include "devices/echodeck/damage_report.h"
#include "devices/echodeck/marks/mark_write_back.h"
#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/echodeck/tests/capture_store.h"
#include "tests/support/killed_child.h"
#include "tests/support/size_limit.h"
#include "tests/support/stored_index.h"

using namespace s_core;
using namespace s_core::s_recorder;
using namespace echodeck_test;
using namespace recorder_test;

namespace {

const uint32_t sc11 = sc1(1), sc12 = sc1(2), pos1 = fourcc("POS1"), tme1 = fourcc("TME1");

// A reader on a file, loaded for one sample, publishing into its own store.
struct s_playback {
  s_io_file file;
  s_kvr700_file reader;
  s_capture_store store;
  s_result header_result;
  s_result load_result;

  // `named`: the reader is told the file's path (where marks kept beside
  // it are found).
  bool open(const std::filesystem::path& path, uint8_t sample, bool named = false) {
    if (!file.open_read(path.wstring()) ||
        !reader.open_header(header_result, file, named ? path.wstring() : std::wstring()))
      return false;
    reader.select(sample);
    return reader.load(load_result, &store);
  }

  struct s_step {
    s_kvr700_file::e_step result;
    uint32_t code;
    std::vector<s_seen> packets;
    std::vector<s_kvr700_file::s_gap> gaps; // damaged places found by the step
  };
  // Steps until one does not play on; each step with what it delivered.
  std::vector<s_step> play_all(size_t limit = 1000000) {
    std::vector<s_step> steps;
    store.clear();
    while (steps.size() < limit) {
      const size_t before = store.packets().size();
      s_result r;
      const s_kvr700_file::e_step got = reader.step(r, &store);
      const std::vector<s_seen> all = store.packets();
      steps.push_back({got, r.code, {all.begin() + long(before), all.end()}, reader.take_new_gaps()});
      if (got != s_kvr700_file::step_played)
        break;
    }
    return steps;
  }
};

std::vector<s_seen> delivered(const std::vector<s_playback::s_step>& steps) {
  std::vector<s_seen> out;
  for (const auto& s : steps)
    out.insert(out.end(), s.packets.begin(), s.packets.end());
  return out;
}

void expect_same_records(const std::vector<s_seen>& got, const std::vector<s_seen>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_TRUE(got[i].same_record(want[i])) << "record " << i << " type " << fourcc_text(got[i].type);
}

// Offsets of the records from 40 on, as far as heads read.
std::vector<uint64_t> record_offsets(const std::vector<uint8_t>& bytes, uint64_t end) {
  std::vector<uint64_t> out;
  for (uint64_t at = file_header_size; at + record_head_size <= end;) {
    const s_record_head h = decode_record_head(bytes.data() + at);
    if (h.marker != record_marker || at + record_head_size + h.stored_size() > end)
      break;
    out.push_back(at);
    at += record_head_size + h.stored_size();
  }
  return out;
}

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The records of a navigation group (times open entries of sample 20; no
// index tables, no initial packets) and the file they went into.
s_session record_nav_session(const s_temp_dir& dir) {
  s_test_clock clock;
  s_file_v_1::s_record_file writer(nav_group(), clock.function());
  writer.set_enabled(true);
  writer.start_record(dir.prefix());
  s_session s;
  s.file = std::filesystem::path(writer.file_name());
  for (uint64_t n = 0; n < 12; ++n) {
    const t_packet t = time_of_day(10 * n);
    const t_packet p = position(10 * n + 1, 60.0 + double(n));
    for (const t_packet* q : {&t, &p}) {
      s.records.push_back(seen_of(q->get()));
      writer.on_packet(q->get());
    }
  }
  writer.close_file();
  return s;
}

} // namespace

// Every record plays, entry by entry: the first entry also brings the
// records before it (the configuration a writer puts first, and whatever
// came before the first record of the sample played).
TEST(record_reader, plays_back_what_the_writer_recorded_entry_by_entry) {
  s_temp_dir dir, nav_dir;
  const s_session echo = record_echo_session(dir, 20);
  const s_session nav = record_nav_session(nav_dir);
  struct s_case {
    const char* what;
    const s_session& session;
    uint8_t sample;
    size_t leading; // records before the first entry of the sample
    size_t per_step;
    uint32_t opening_type;
    size_t initial;
  };
  const s_case cases[] = {
      {"echo lines, stored index", echo, 100, 1, 4, sc11, 1},
      {"positions, stored index with times", echo, 10, 2, 4, pos1, 1},
      {"navigation group, index rebuilt", nav, 20, 0, 2, tme1, 0},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_playback play;
    ASSERT_TRUE(play.open(c.session.file, c.sample));
    EXPECT_EQ(play.load_result.code, 0u);
    const std::vector<s_seen> initial = play.store.packets();
    ASSERT_EQ(initial.size(), c.initial);
    if (c.initial) {
      EXPECT_TRUE(initial[0].same_record(c.session.initial[0]));
    }

    const auto steps = play.play_all();
    const std::vector<s_seen>& want = c.session.records;
    expect_same_records(delivered(steps), want);
    ASSERT_EQ(steps.size(), (want.size() - c.leading + c.per_step - 1) / c.per_step);
    for (size_t i = 0; i < steps.size(); ++i) {
      const size_t opening = i == 0 ? c.leading : 0;
      ASSERT_GT(steps[i].packets.size(), opening);
      EXPECT_EQ(steps[i].packets[opening].type, c.opening_type) << "step " << i;
      for (const s_seen& p : steps[i].packets)
        EXPECT_EQ(p.tag, int32_t(i));
      EXPECT_EQ(steps[i].result, i + 1 < steps.size() ? s_kvr700_file::step_played : s_kvr700_file::step_end);
      EXPECT_EQ(steps[i].code, 0u);
    }
    // The end rewinds: playing again starts from the first record.
    EXPECT_EQ(play.reader.position(), 0u);
    const auto again = play.play_all(1);
    EXPECT_TRUE(again[0].packets[0].same_record(want[0]));
  }
}

TEST(record_reader, a_rebuilt_index_equals_the_stored_one) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 30);
  const std::vector<uint8_t> bytes = read_bytes(s.file);

  s_playback stored100, stored10;
  ASSERT_TRUE(stored100.open(s.file, 100));
  ASSERT_TRUE(stored10.open(s.file, 10));
  const s_file_header header = stored100.reader.header();
  ASSERT_NE(header.index_offset, 0u);
  const std::vector<s_index_entry> want100 = stored100.reader.index().table(100)->entries;
  const std::vector<s_index_entry> want10 = stored10.reader.index().table(10)->entries;
  ASSERT_EQ(want100.size(), 30u);
  ASSERT_EQ(want10.size(), 30u);

  // The same file with offsets zeroed and cut behind its records, as a
  // writer killed before the close leaves it; the index block with length
  // 0, as a failed compression leaves it; and with its packed bytes damaged.
  std::vector<uint8_t> unfinished(bytes.begin(), bytes.begin() + header.initial_offset);
  s_file_header open_header = header;
  open_header.end_offset = open_header.initial_offset = open_header.index_offset = 0;
  open_header.initial_count = 0;
  const t_file_header_bytes h = encode_file_header(open_header);
  std::copy(h.begin(), h.end(), unfinished.begin());
  std::vector<uint8_t> unpacked = bytes;
  put_u32(&unpacked[header.index_offset], 0);
  std::vector<uint8_t> damaged = bytes;
  damaged[header.index_offset + index_block_head_size + 4] ^= 0x55;

  for (const auto& [what, content] :
       {std::pair{"unfinished", &unfinished}, std::pair{"index length 0", &unpacked},
        std::pair{"index damaged", &damaged}}) {
    SCOPED_TRACE(what);
    const std::filesystem::path copy = dir.path() / "copy.kvr";
    write_bytes(copy, *content);
    s_playback p100, p10;
    ASSERT_TRUE(p100.open(copy, 100));
    ASSERT_TRUE(p10.open(copy, 10));
    const s_index_table* t100 = p100.reader.index().table(100);
    ASSERT_NE(t100, nullptr);
    ASSERT_EQ(t100->entries.size(), want100.size());
    for (size_t i = 0; i < want100.size(); ++i)
      EXPECT_EQ(t100->entries[i].offset, want100[i].offset); // the stored table of 100 keeps no times
    EXPECT_EQ(p10.reader.index().table(10)->entries, want10);
    EXPECT_EQ(p100.reader.records_end(), header.initial_offset);
    // The configuration: from behind the records, or from those it begins
    // with when there is nothing behind them.
    ASSERT_EQ(p100.store.packets().size(), 1u);
    EXPECT_TRUE(p100.store.packets()[0].same_record(s.initial[0]));
    expect_same_records(delivered(p100.play_all()), s.records);
  }
}

TEST(record_reader, headers_a_player_refuses) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 3);
  const std::vector<uint8_t> good = read_bytes(s.file);
  struct s_case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    uint32_t code;
  };
  const s_case cases[] = {
      {"a header over bytes that hold no record",
       [](auto& b) {
         b[24] = 101;
         std::fill(b.begin() + 40, b.end(), uint8_t('x'));
       },
       s_kvr700_file::code_bad_header},
      {"empty file", [](auto& b) { b.clear(); }, code_end_of_file},
      {"header cut short", [](auto& b) { b.resize(39); }, code_short_read},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.change(bytes);
    const std::filesystem::path path = dir.path() / "bad.kvr";
    write_bytes(path, bytes);
    s_io_file file;
    ASSERT_TRUE(file.open_read(path.wstring()));
    s_kvr700_file reader;
    s_result r;
    EXPECT_FALSE(reader.open_header(r, file));
    EXPECT_EQ(fourcc_text(r.code), fourcc_text(c.code));
  }
}

// A header damaged in a byte a writer never writes so (its version, the
// count of initial records), or with bytes cut out of it or put into it: the
// records behind it play, every one that is whole, and the header is told
// damaged.
TEST(record_reader, a_damaged_header_byte_leaves_the_records_playing) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 30);
  const std::vector<uint8_t> good = read_bytes(s.file);
  struct s_case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    size_t lost; // records lost with the header's bytes, from the first
  };
  const s_case cases[] = {
      {"version 101", [](auto& b) { b[24] = 101; }, 0},
      {"seven initial records", [](auto& b) { b[31] = 7; }, 0},
      {"a byte put into the header", [](auto& b) { b.insert(b.begin() + 20, 0x33); }, 0},
      {"five bytes put into the header", [](auto& b) { b.insert(b.begin() + 10, 5, 0xEE); }, 0},
      {"a byte cut out of the header", [](auto& b) { b.erase(b.begin() + 24); }, 1},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.change(bytes);
    const std::filesystem::path path = dir.path() / "damaged.kvr";
    write_bytes(path, bytes);
    s_playback play;
    ASSERT_TRUE(play.open(path, 100));
    EXPECT_TRUE(play.reader.damaged());
    EXPECT_EQ(fourcc_text(play.load_result.code), fourcc_text(s_kvr700_file::code_bad_header));
    const std::vector<s_seen> got = delivered(play.play_all());
    for (size_t i = c.lost; i < s.records.size(); ++i)
      EXPECT_TRUE(
          std::any_of(got.begin(), got.end(), [&](const s_seen& p) { return p.same_record(s.records[i]); }))
          << "record " << i;
  }
}

// A finished file cut anywhere (inside its records, or behind them), or
// whose header has a flipped bit in a block's offset, plays every record it
// holds: offsets of blocks that are not there are dropped and the records
// are scanned. A cut file says it is cut short, and the time of its last
// complete record; a flipped bit says the header is damaged. An end block
// that is still there is found behind the blocks before it, with its marks.
TEST(record_reader, files_cut_short_or_with_damaged_offsets_play_what_they_hold) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 12);
  const std::vector<uint8_t> good = read_bytes(s.file);
  const s_file_header h = decode_file_header(good.data());
  const uint32_t marks_at = h.end_offset + end_block_size;
  ASSERT_EQ(h.initial_count, 1);
  ASSERT_EQ(get_u32(&good[h.end_offset + 1]), marks_at);
  ASSERT_EQ(get_u32(&good[marks_at]), 4u); // pings 1, 4, 7 and 10
  const std::vector<uint64_t> at = record_offsets(good, h.initial_offset);
  ASSERT_EQ(at.size(), s.records.size());

  struct s_case {
    std::string what;
    std::vector<uint8_t> bytes;
    bool damaged;       // the header names a block that is not there
    bool cut;           // the file ends before its end block
    size_t marks;       // marks found
    size_t records = 0; // records whole before a cut among them (0: all)
  };
  std::vector<s_case> cases;
  const uint64_t initial = h.initial_offset, index = h.index_offset, end = h.end_offset;
  for (const uint64_t cut :
       {initial, initial + 1, initial + 30, index, index + 5, index + 20, end, end + 1, end + 28}) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
    cases.push_back({"cut at " + std::to_string(cut), bytes, true, true, 0});
  }
  // 60 % kept: inside a record, seven records before the initial ones.
  const size_t whole = at.size() - 7;
  cases.push_back({"cut inside the records",
                   std::vector<uint8_t>(good.begin(), good.begin() + long(at[whole] + 30)), true, true, 0,
                   whole});
  // Cut inside the mark table: the records and index are whole.
  cases.push_back({"cut inside the mark table",
                   std::vector<uint8_t>(good.begin(), good.begin() + long(marks_at + 4 + 20)), false, true,
                   0});
  std::vector<uint8_t> end60 = good;
  put_u32(&end60[16], 60); // inside the records: not an end block
  cases.push_back({"end offset 60", end60, false, false, 4});
  for (const auto& [name, at] : {std::pair{"initial", 32}, std::pair{"end", 16}, std::pair{"index", 36}})
    for (int bit = 0; bit < 32; ++bit) {
      std::vector<uint8_t> bytes = good;
      bytes[size_t(at + bit / 8)] ^= uint8_t(1 << (bit % 8));
      const bool flipped_to_none = get_u32(&bytes[size_t(at)]) == 0;
      // The end block is found behind the index whatever its offset says
      // (one below 100 is none); the initial records end at the index, not
      // at the end block, whatever offset the index has.
      const bool damaged =
          std::string(name) == "index" || (std::string(name) == "initial" && !flipped_to_none);
      cases.push_back({std::string(name) + " offset bit " + std::to_string(bit), bytes, damaged, false, 4});
    }

  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = dir.path() / "damaged.kvr";
    write_bytes(path, c.bytes);
    s_playback play;
    ASSERT_TRUE(play.open(path, 100));
    EXPECT_EQ(play.reader.damaged(), c.damaged);
    EXPECT_EQ(play.reader.cut_short(), c.cut);
    const uint32_t code = c.cut       ? s_kvr700_file::code_cut_short
                          : c.damaged ? s_kvr700_file::code_bad_header
                                      : 0;
    EXPECT_EQ(fourcc_text(play.load_result.code), fourcc_text(code));
    EXPECT_EQ(play.reader.marks().marks().size(), c.marks);
    const size_t records = c.records ? c.records : s.records.size();
    if (c.cut) {
      EXPECT_EQ(play.reader.last_record_time(), s.records[records - 1].timestamp);
    }
    // Every record; behind them at most the initial packet, which a scan
    // reads as a record too.
    const std::vector<s_seen> got = delivered(play.play_all());
    ASSERT_GE(got.size(), records);
    expect_same_records(std::vector<s_seen>(got.begin(), got.begin() + long(records)),
                        std::vector<s_seen>(s.records.begin(), s.records.begin() + long(records)));
    for (size_t i = records; i < got.size(); ++i)
      EXPECT_TRUE(got[i].same_record(s.initial[0]));
  }
}

// A damaged record is passed over with its code; the records behind it
// play, those of its own entry too (behind a damaged head the reader finds
// the next sound one).
TEST(record_reader, damaged_records_give_their_code_and_the_next_record_still_plays) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 10);
  const std::vector<uint8_t> good = read_bytes(s.file);
  s_playback clean;
  ASSERT_TRUE(clean.open(s.file, 100));
  const std::vector<uint64_t> at = record_offsets(good, clean.reader.records_end());
  ASSERT_EQ(at.size(), s.records.size());
  struct s_case {
    const char* what;
    size_t record; // 0 the configuration, then four records a ping
    std::function<void(uint8_t* head)> change;
  };
  const auto record_of = [](size_t ping, size_t k) { return 1 + 4 * ping + k; };
  const auto entry_of = [](size_t record) { return record == 0 ? 0 : (record - 1) / 4; };
  const s_case cases[] = {
      {"packed payload damaged", record_of(3, 2),
       [](uint8_t* h) { h[record_head_size + get_u32(h + 12) / 2] ^= 0xA5; }},
      {"unpacks to another size", record_of(4, 2), [](uint8_t* h) { put_u32(h + 8, get_u32(h + 8) - 2); }},
      {"unknown packet type", record_of(2, 1), [](uint8_t* h) { put_u32(h + 4, fourcc("ZZZ1")); }},
      {"not a record head", record_of(5, 1), [](uint8_t* h) { h[0] = 7; }},
      {"payload over the cap", record_of(6, 1), [](uint8_t* h) { put_u32(h + 8, max_record_payload + 1); }},
      {"packed larger than raw", record_of(7, 0), [](uint8_t* h) { put_u32(h + 12, get_u32(h + 8) + 1); }},
      {"record runs past the records", record_of(8, 3), [](uint8_t* h) { put_u32(h + 8, 100000); }},
      // Leading records that break off leave the first entry to play.
      {"not a record head before the first entry", 0, [](uint8_t* h) { h[0] = 7; }},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.change(&bytes[at[c.record]]);
    const std::filesystem::path path = dir.path() / "damaged.kvr";
    write_bytes(path, bytes);
    s_playback play;
    ASSERT_TRUE(play.open(path, 100));
    const auto steps = play.play_all();
    ASSERT_EQ(steps.size(), 10u);
    std::vector<s_seen> want;
    const size_t entry = entry_of(c.record);
    for (size_t i = 0; i < s.records.size(); ++i)
      if (i != c.record)
        want.push_back(s.records[i]);
    expect_same_records(delivered(steps), want);
    const bool known_type = std::string(c.what) != "unknown packet type";
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(fourcc_text(steps[i].code),
                fourcc_text(i == entry && known_type ? s_kvr700_file::code_bad_record : 0))
          << "step " << i;
      // The step that passed over the damaged record keeps its place and
      // size, though the file's stored index was used.
      ASSERT_EQ(steps[i].gaps.size(), i == entry && known_type ? 1u : 0u) << "step " << i;
      if (!steps[i].gaps.empty()) {
        EXPECT_EQ(steps[i].gaps[0].at, at[c.record]);
        EXPECT_EQ(steps[i].gaps[0].skipped, at[c.record + 1] - at[c.record]);
      }
    }
    // Played again, the place is known: it is not found a second time.
    for (const auto& step : play.play_all())
      EXPECT_TRUE(step.gaps.empty());
    EXPECT_EQ(play.reader.gap_count(), known_type ? 1u : 0u);
  }
}

// A stored index that unpacks but lies (its second half pointing back at
// the first, entries past the records or between records, another sample's
// heads), or one that cannot be believed (an entry count beyond the block,
// a raw size no file of its size needs): the index is rebuilt from the
// records and the damage told; every record plays once, in order.
TEST(record_reader, a_stored_index_that_lies_is_rebuilt_and_told) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 20);
  const std::vector<uint8_t> good = read_bytes(s.file);
  s_playback clean;
  ASSERT_TRUE(clean.open(s.file, 100));
  const std::vector<s_seen> all = delivered(clean.play_all());
  const s_index_table stored = *clean.reader.index().table(100);
  ASSERT_EQ(stored.entries.size(), 20u);

  struct s_case {
    const char* what;
    std::function<void(std::vector<s_index_entry>&)> change;
    uint32_t claimed_raw;
  };
  const s_case cases[] = {
      {"the second half points back at the first",
       [](auto& e) {
         for (size_t i = e.size() / 2; i < e.size(); ++i)
           e[i] = e[i - e.size() / 2];
       },
       0},
      {"entries past the records", [](auto& e) { e.back().offset += 100000; }, 0},
      {"an entry between two records", [](auto& e) { e[5].offset += 3; }, 0},
      {"an entry at another sample's record", [&](auto& e) { e[5].offset = e[5].offset + 24 + 40; }, 0},
      {"a raw size no file of its size needs", [](auto&) {}, 0x7FFFFFFF},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The positions' table too, as the writer stores it.
    s_index_tables_sample tables;
    for (const auto& [id, table] : clean.reader.index().tables()) {
      tables.add_table(id, table.has_times());
      std::vector<s_index_entry> entries = table.entries;
      if (id == 100)
        c.change(entries);
      for (const s_index_entry& e : entries)
        tables.add_entry(id, e.timestamp, e.offset);
    }
    const std::filesystem::path path = dir.path() / "index.kvr";
    write_bytes(path, with_stored_index(good, archived_index(tables), c.claimed_raw));
    s_playback play;
    ASSERT_TRUE(play.open(path, 100));
    EXPECT_EQ(fourcc_text(play.load_result.code), "IKVR");
    EXPECT_TRUE(play.reader.index_damaged());
    EXPECT_EQ(play.reader.gap_count(), 0u);
    EXPECT_EQ(play.reader.marks().marks().size(), clean.reader.marks().marks().size());
    expect_same_records(delivered(play.play_all()), all);
  }

  // An entry count beyond what the block holds.
  s_index_tables_sample as_stored = clean.reader.index();
  std::vector<uint8_t> bytes = archived_index(as_stored);
  put_u32(bytes.data(), 0x0FFFFFFF);
  const std::filesystem::path path = dir.path() / "count.kvr";
  write_bytes(path, with_stored_index(good, bytes));
  s_playback play;
  ASSERT_TRUE(play.open(path, 100));
  EXPECT_EQ(fourcc_text(play.load_result.code), "IKVR");
  expect_same_records(delivered(play.play_all()), all);

  // The sound index is read as stored, quietly.
  write_bytes(path, with_stored_index(good, archived_index(as_stored)));
  s_playback sound;
  ASSERT_TRUE(sound.open(path, 100));
  EXPECT_EQ(sound.load_result.code, 0u);
  EXPECT_FALSE(sound.reader.index_damaged());
}

// A finished file (its stored index used) with damaged record heads in two
// entries: each place is found when play or a jump first passes over it,
// once, in the order met, with the time of the line before it.
TEST(record_reader, damaged_places_of_a_finished_file_are_found_once_as_play_meets_them) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 12, true, 100); // pings a second apart
  std::vector<uint8_t> bytes = read_bytes(s.file);
  s_playback clean;
  ASSERT_TRUE(clean.open(s.file, 100));
  const std::vector<uint64_t> at = record_offsets(bytes, clean.reader.records_end());
  const auto record_of = [](size_t ping) { return 1 + 4 * ping + 2; }; // the ping's third record
  for (size_t ping : {3, 9})
    bytes[at[record_of(ping)]] = 0x41;
  const std::filesystem::path path = dir.path() / "damaged.kvr";
  write_bytes(path, bytes);

  s_playback play;
  ASSERT_TRUE(play.open(path, 100));
  EXPECT_EQ(play.load_result.code, 0u) << "nothing is known of the damage before it is met";
  EXPECT_TRUE(play.reader.take_new_gaps().empty());
  // A jump to ping 5 puts the pings of the 3 s before it: the first place is
  // met.
  play.reader.forward(5);
  s_result r;
  play.reader.publish_state(r, &play.store);
  std::vector<s_kvr700_file::s_gap> found = play.reader.take_new_gaps();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].at, at[record_of(3)]);
  EXPECT_EQ(found[0].time, s.records[record_of(3) - 1].timestamp);
  // Told in seconds from the first line, though the stored index of the
  // echo lines carries no times.
  ASSERT_FALSE(play.reader.index().table(100)->has_times());
  EXPECT_EQ(s_devices::damage_of(play.reader, &found[0]).seconds, 3u);
  // Played from the start: only the second place is new, at its ping.
  play.reader.rewind();
  const auto steps = play.play_all();
  for (size_t i = 0; i < steps.size(); ++i) {
    ASSERT_EQ(steps[i].gaps.size(), i == 9 ? 1u : 0u) << "step " << i;
    if (i == 9) {
      EXPECT_EQ(steps[i].gaps[0].at, at[record_of(9)]);
    }
  }
  EXPECT_EQ(play.reader.gap_count(), 2u);
  EXPECT_EQ(play.reader.skipped_bytes(),
            at[record_of(3) + 1] - at[record_of(3)] + at[record_of(9) + 1] - at[record_of(9)]);
  std::vector<s_seen> want = s.records;
  want.erase(want.begin() + long(record_of(9)));
  want.erase(want.begin() + long(record_of(3)));
  expect_same_records(delivered(steps), want);
}

// One damaged record head in the middle of a file whose index is rebuilt
// (its writer never finished it, or the header was damaged too): every
// record behind it plays, and the place and the bytes skipped are told.
TEST(record_reader, a_damaged_head_mid_file_hides_nothing_behind_it) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 40, false);
  const std::vector<uint8_t> good = read_bytes(s.file);
  const std::vector<uint64_t> at = record_offsets(good, good.size());
  ASSERT_EQ(at.size(), s.records.size());
  const size_t damaged = 1 + 4 * 20 + 1; // the position of ping 20
  const uint64_t size = at[damaged + 1] - at[damaged];
  const std::pair<const char*, std::function<void(uint8_t*)>> cases[] = {
      {"marker changed", [](uint8_t* h) { h[0] = 0x41; }},
      {"head zeroed", [](uint8_t* h) { std::fill(h, h + record_head_size, 0); }},
      {"a size past the end of the file",
       [](uint8_t* h) {
         put_u32(h + 8, max_record_payload);
         put_u32(h + 12, h[3] ? max_record_payload : 0);
       }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    std::vector<uint8_t> bytes = good;
    change(&bytes[at[damaged]]);
    const std::filesystem::path path = dir.path() / "damaged.kvr";
    write_bytes(path, bytes);
    s_playback play;
    ASSERT_TRUE(play.open(path, 100));
    EXPECT_EQ(fourcc_text(play.load_result.code), fourcc_text(s_kvr700_file::code_bad_record));
    ASSERT_EQ(play.reader.gaps().size(), 1u);
    EXPECT_EQ(play.reader.gap_count(), 1u);
    const s_kvr700_file::s_gap gap = play.reader.gaps()[0];
    EXPECT_EQ(gap.at, at[damaged]);
    EXPECT_EQ(gap.skipped, size);
    EXPECT_EQ(play.reader.skipped_bytes(), size);
    EXPECT_EQ(gap.time, 100u + 4 * 20) << "the line before it";
    std::vector<s_seen> want = s.records;
    want.erase(want.begin() + long(damaged));
    expect_same_records(delivered(play.play_all()), want);
    // Every entry of the lines after the damage is there.
    EXPECT_EQ(play.reader.index().table(100)->entries.size(), 40u);
  }
}

// What a killed writer leaves plays up to its last complete record, and
// with the transceiver's configuration first: the echo lines can be shown.
TEST(record_reader, a_killed_writer_leaves_a_file_that_plays_with_its_configuration) {
  s_temp_dir dir;
  const std::filesystem::path file = dir.path() / "0403-0506-07.kvr";
  const t_packet configuration = config_report(1);
  const auto record_session = [&] {
    s_test_clock clock;
    s_file_v_1::s_record_file w(echo_group(), clock.function());
    w.on_packet(configuration.get());
    w.start_record(dir.prefix());
    for (uint64_t k = 0; k < 400000; ++k) {
      w.on_packet(session_record(k).get());
      if (k % 32 == 31)
        w.wait_written();
    }
  };
  ASSERT_TRUE(s_test::kill_when_file_grows(file, 100000, record_session))
      << "the writer ended before it was killed";

  const std::vector<uint8_t> bytes = read_bytes(file);
  const size_t complete = record_offsets(bytes, bytes.size()).size();
  ASSERT_GT(complete, 200u);
  s_playback play;
  ASSERT_TRUE(play.open(file, 100));
  EXPECT_EQ(play.load_result.code, 0u);
  // No initial packets behind the records: the configuration it begins with
  // is published at once, so the views can be made before it plays.
  ASSERT_EQ(play.store.packets().size(), 1u);
  EXPECT_TRUE(play.store.packets()[0].same_record(seen_of(configuration.get())));
  const auto steps = play.play_all();
  EXPECT_EQ(steps.back().result, s_kvr700_file::step_end);
  EXPECT_EQ(steps.back().code, 0u);
  const std::vector<s_seen> got = delivered(steps);
  ASSERT_EQ(got.size(), complete);
  EXPECT_TRUE(got[0].same_record(seen_of(configuration.get())));
  EXPECT_EQ(got[0].tag, 0);
  for (uint64_t k = 1; k < got.size(); ++k)
    ASSERT_TRUE(got[k].same_record(seen_of(session_record(k - 1).get()))) << k;
}

TEST(record_reader, marks_follow_the_lines_they_belong_to_one_step_later) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 8);
  s_playback play;
  ASSERT_TRUE(play.open(s.file, 100));
  const auto marks = play.reader.marks().marks();
  ASSERT_EQ(marks.size(), 3u); // pings 1, 4 and 7
  EXPECT_EQ(marks[0].first, 1);
  EXPECT_EQ(marks[2].first, 7);

  play.play_all();
  // Types as put: every step's four records, then the marks of the entry
  // before (the last entry's marks have no step after it).
  std::vector<uint32_t> want{fourcc("CFS1")};
  for (uint32_t step = 0; step < 8; ++step) {
    want.insert(want.end(), {sc11, pos1, sc12, tme1});
    if (step == 2 || step == 5)
      want.push_back(fourcc("RSP1"));
  }
  EXPECT_EQ(play.store.order(), want);
  const auto put = play.store.marks();
  ASSERT_EQ(put.size(), 2u);
  EXPECT_EQ(put[0].tag, 1);
  EXPECT_EQ(put[0].mark.point.ping_number, 1u);
  EXPECT_EQ(put[0].mark.channel_id, L"KTRB1");
  EXPECT_EQ(put[1].tag, 4);
}

TEST(record_reader, marks_written_back_are_there_on_reload) {
  s_temp_dir dir;
  const s_session finished = record_echo_session(dir, 6);
  s_temp_dir open_dir;
  const s_session unfinished = record_echo_session(open_dir, 6, false);
  for (const s_session* s : {&unfinished, &finished}) {
    SCOPED_TRACE(s == &finished ? "finished" : "unfinished");
    const std::vector<uint8_t> before = read_bytes(s->file);
    s_playback play;
    ASSERT_TRUE(play.open(s->file, 100));
    const size_t stored = play.reader.marks().marks().size();
    const s_file_header header = play.reader.header();
    for (uint32_t ping : {2u, 5u}) {
      s_recorder::t_mark m;
      m.point.ping_number = ping;
      m.channel_id = L"KTRB9";
      m.text = L"new";
      play.reader.insert_mark(m);
    }
    ASSERT_TRUE(play.reader.marks_changed());
    play.file.close();
    ASSERT_TRUE(play.file.open_read_write(s->file.wstring()));
    s_result r;
    ASSERT_TRUE(play.reader.open_header(r, play.file));
    ASSERT_TRUE(play.reader.write_back(r));
    EXPECT_EQ(r.code, 0u);
    play.file.close();

    const std::vector<uint8_t> after = read_bytes(s->file);
    const uint64_t end = header.end_offset ? header.end_offset : before.size();
    // Records and the blocks before the end block are untouched.
    EXPECT_TRUE(std::equal(before.begin() + 40, before.begin() + long(end), after.begin() + 40));
    EXPECT_EQ(get_u32(&after[16]), end);
    EXPECT_EQ(after[end], 1);
    EXPECT_EQ(get_u32(&after[end + 1]), end + end_block_size);

    s_playback again;
    ASSERT_TRUE(again.open(s->file, 100));
    EXPECT_EQ(again.load_result.code, 0u);
    const auto marks = again.reader.marks().marks();
    ASSERT_EQ(marks.size(), stored + 2);
    EXPECT_FALSE(again.reader.marks_changed());
    size_t fresh = 0;
    for (const auto& [key, m] : marks)
      fresh += m.text == L"new" && int32_t(m.point.ping_number) == key;
    EXPECT_EQ(fresh, 2u);
    expect_same_records(delivered(again.play_all()), s->records);
  }
}

// Marks set while recording reach the disk beside the file as they are set:
// a file left without its mark table (its program killed) still has them,
// on the same lines as a finished file; once marks are written back into
// it, the file holds them all and the companion goes. A finished file
// leaves none.
TEST(record_reader, marks_set_while_recording_survive_an_unfinished_file) {
  s_temp_dir finished_dir, killed_dir;
  const s_session finished = record_echo_session(finished_dir, 10);
  const s_session killed = record_echo_session(killed_dir, 10, false);
  const auto companion = [](const s_session& s) { return std::filesystem::path(s.file.string() + ".marks"); };
  EXPECT_FALSE(std::filesystem::exists(companion(finished)));
  ASSERT_TRUE(std::filesystem::exists(companion(killed)));

  const auto keys = [](const s_playback& play) {
    std::vector<std::pair<int32_t, uint32_t>> out;
    for (const auto& [key, m] : play.reader.marks().marks())
      out.emplace_back(key, m.point.ping_number);
    return out;
  };
  s_playback reference;
  ASSERT_TRUE(reference.open(finished.file, 100));
  const auto want = keys(reference);
  ASSERT_EQ(want.size(), 3u) << "a mark on every third ping";
  s_playback kept;
  ASSERT_TRUE(kept.open(killed.file, 100, true));
  EXPECT_EQ(kept.load_result.code, 0u);
  EXPECT_EQ(keys(kept), want);
  // Replayed one step behind the lines they were set on, as from a table.
  const auto played = kept.play_all();
  const auto from_table = reference.play_all();
  ASSERT_EQ(played.size(), from_table.size());
  for (size_t i = 0; i < played.size(); ++i) {
    const auto count_marks = [](const s_playback::s_step& step) {
      return std::count_if(step.packets.begin(), step.packets.end(),
                           [](const s_seen& p) { return p.type == fourcc("RSP1"); });
    };
    EXPECT_EQ(count_marks(played[i]), count_marks(from_table[i])) << "step " << i;
  }

  s_recorder::t_mark added;
  added.channel_id = L"KTRB9";
  s_result r;
  ASSERT_EQ(s_devices::write_marks_back(killed.file.wstring(), 100, {{2, added}}, r),
            s_devices::e_write_back::written);
  EXPECT_FALSE(std::filesystem::exists(companion(killed)));
  s_playback again;
  ASSERT_TRUE(again.open(killed.file, 100, true));
  EXPECT_EQ(again.reader.marks().marks().size(), 4u);
}

// The marks kept beside an unfinished file carry a check each: a mark whose
// payload was overwritten is left out and its place told, the others are
// kept on their lines. A companion written before the check (its records
// as a file's own table holds them) still reads whole.
TEST(record_reader, a_damaged_mark_beside_a_file_is_told_and_the_others_are_kept) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 10, false);
  const std::filesystem::path companion = s.file.string() + ".marks";
  const std::vector<uint8_t> journal = read_bytes(companion);
  ASSERT_EQ(get_u32(journal.data()), 3u) << "a mark on every third ping";
  // Where each record lies: head, archive form, check.
  std::vector<uint64_t> records;
  for (uint64_t at = 4; at + mark_record_head_size <= journal.size();
       at += mark_record_head_size + get_u32(&journal[at + 4]) + mark_check_size)
    records.push_back(at);
  ASSERT_EQ(records.size(), 3u);
  const auto keys = [](const s_playback& play) {
    std::vector<int32_t> out;
    for (const auto& [key, m] : play.reader.marks().marks())
      out.push_back(key);
    return out;
  };
  s_playback whole;
  ASSERT_TRUE(whole.open(s.file, 100, true));
  const std::vector<int32_t> all = keys(whole);
  ASSERT_EQ(all.size(), 3u);

  struct s_case {
    const char* what;
    size_t record;  // the one overwritten
    uint32_t bytes; // overwritten from the start of its archive form
  };
  for (const s_case& c : {s_case{"the first mark's form", 0, 40}, s_case{"the second mark's form", 1, 40},
                          s_case{"the last mark's ping number", 2, 0}}) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = journal;
    const uint64_t form = records[c.record] + mark_record_head_size;
    const uint64_t from =
        c.bytes ? form + 10
                : records[c.record] + mark_record_head_size + get_u32(&journal[records[c.record] + 4]) - 4;
    for (uint64_t i = from; i < from + (c.bytes ? c.bytes : 4); ++i)
      damaged[i] ^= 0x5A;
    write_bytes(companion, damaged);
    s_playback play;
    ASSERT_TRUE(play.open(s.file, 100, true));
    EXPECT_EQ(fourcc_text(play.load_result.code), "JPEM");
    EXPECT_TRUE(play.reader.marks_beside());
    EXPECT_EQ(play.reader.damaged_marks(), std::vector<uint64_t>{records[c.record]});
    EXPECT_EQ(play.reader.lost_marks(), 1u);
    std::vector<int32_t> kept = all;
    kept.erase(kept.begin() + long(c.record));
    EXPECT_EQ(keys(play), kept);
  }

  // Damage to a record's head, the count or the companion's length: the
  // marks behind a damaged record are read on, and only those gone are
  // counted lost.
  struct s_framing {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    std::vector<size_t> kept; // of the three marks
    uint32_t lost;
    uint32_t code;
  };
  const s_framing framings[] = {
      {"the second record's size read as 5000",
       [&](auto& b) { put_u32(&b[records[1] + 4], 5000); },
       {0, 2},
       1,
       fourcc("JPEM")},
      {"cut inside the last record", [&](auto& b) { b.resize(records[2] + 20); }, {0, 1}, 1, fourcc("JPEM")},
      {"cut between two records", [&](auto& b) { b.resize(records[2]); }, {0, 1}, 1, fourcc("JPEM")},
      {"a count of 0xFFFFFFFF",
       [](auto& b) { put_u32(b.data(), 0xFFFFFFFFu); },
       {0, 1, 2},
       0,
       fourcc("JPEM")},
      {"a mark appended but not counted yet", [](auto& b) { put_u32(b.data(), 2); }, {0, 1, 2}, 0, 0},
      {"a mark cut off while it was appended",
       [&](auto& b) {
         put_u32(b.data(), 2);
         b.resize(records[2] + 9);
       },
       {0, 1},
       0,
       0},
  };
  for (const s_framing& c : framings) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = journal;
    c.change(damaged);
    write_bytes(companion, damaged);
    s_playback play;
    ASSERT_TRUE(play.open(s.file, 100, true));
    EXPECT_EQ(fourcc_text(play.load_result.code), fourcc_text(c.code));
    std::vector<int32_t> kept;
    for (size_t i : c.kept)
      kept.push_back(all[i]);
    EXPECT_EQ(keys(play), kept);
    EXPECT_EQ(play.reader.lost_marks(), c.lost);
  }

  // Before the check: the same marks as a table holds them.
  s_em_tables old;
  for (const auto& [key, m] : whole.reader.marks().marks())
    old.insert(m, key);
  std::filesystem::remove(companion);
  {
    s_io_file f;
    s_result r;
    ASSERT_TRUE(f.create_new(companion.wstring()));
    ASSERT_TRUE(old.save(r, f, 0));
  }
  s_playback unchecked;
  ASSERT_TRUE(unchecked.open(s.file, 100, true));
  EXPECT_EQ(unchecked.load_result.code, 0u);
  EXPECT_EQ(keys(unchecked), all);
}

TEST(record_reader, a_write_back_that_does_not_fit_leaves_the_file_as_it_was) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 6, false);
  const std::vector<uint8_t> before = read_bytes(s.file);
  s_playback play;
  ASSERT_TRUE(play.open(s.file, 100));
  s_recorder::t_mark m;
  m.point.ping_number = 3;
  play.reader.insert_mark(m);
  play.file.close();
  ASSERT_TRUE(play.file.open_read_write(s.file.wstring()));
  s_result r;
  ASSERT_TRUE(play.reader.open_header(r, play.file));
  {
    s_test::s_size_limit full(before.size() + 40);
    EXPECT_FALSE(play.reader.write_back(r));
  }
  EXPECT_EQ(fourcc_text(r.code), "FSCW");
  play.file.close();
  EXPECT_EQ(read_bytes(s.file), before);
}

TEST(record_reader, navigation_stays_within_the_entries) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 50);
  s_playback play;
  ASSERT_TRUE(play.open(s.file, 100));
  struct s_case {
    const char* what;
    uint32_t from;
    std::function<void(s_kvr700_file&)> move;
    uint32_t to;
  };
  const s_case cases[] = {
      {"back 5 from 3", 3, [](auto& r) { r.back(5); }, 0},
      {"back 3 from 3", 3, [](auto& r) { r.back(3); }, 0},
      {"back 2 from 3", 3, [](auto& r) { r.back(2); }, 1},
      {"back 0", 3, [](auto& r) { r.back(0); }, 3},
      {"forward 100 from 3", 3, [](auto& r) { r.forward(100); }, 49},
      {"forward 4 from 3", 3, [](auto& r) { r.forward(4); }, 7},
      {"forward past 4 billion", 3, [](auto& r) { r.forward(UINT32_MAX); }, 49},
      {"to the end", 3, [](auto& r) { r.to_end(); }, 49},
      {"to the start", 30, [](auto& r) { r.rewind(); }, 0},
  };
  for (const s_case& c : cases) {
    play.reader.rewind();
    play.reader.forward(c.from);
    ASSERT_EQ(play.reader.position(), c.from);
    c.move(play.reader);
    EXPECT_EQ(play.reader.position(), c.to) << c.what;
  }
  // The last entry plays and then the end rewinds.
  play.reader.to_end();
  const auto steps = play.play_all();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].result, s_kvr700_file::step_end);
  expect_same_records(steps[0].packets, {s.records.end() - 4, s.records.end()});
  EXPECT_EQ(play.reader.position(), 0u);
}

// After a jump the entries before the new position play as they would, back
// 3 s (or 256 entries), tagged with their own numbers and without their marks;
// the position stays, and the next step plays on from it. At the first
// entry, which nothing comes before, that entry plays.
TEST(record_reader, a_jump_publishes_what_the_recording_shows_at_the_new_position) {
  s_temp_dir near_dir, far_dir;
  // Pings 40 ms apart (the whole file within 3 s), and 1.04 s apart.
  const s_session near = record_echo_session(near_dir, 50);
  const s_session far = record_echo_session(far_dir, 50, true, 100);
  struct s_case {
    const char* what;
    const s_session& session;
    std::function<void(s_kvr700_file&)> move;
    uint32_t first, end; // the entries published
    uint32_t position;   // after publishing
  };
  const s_case cases[] = {
      {"to the end", near, [](auto& r) { r.to_end(); }, 0, 49, 49},
      {"a page on", near, [](auto& r) { r.forward(10); }, 0, 15, 15},
      {"to the start", near, [](auto& r) { r.rewind(); }, 0, 1, 1},
      {"to the end, pings a second apart", far, [](auto& r) { r.to_end(); }, 47, 49, 49},
      {"a page on, pings a second apart", far, [](auto& r) { r.forward(20); }, 23, 25, 25},
  };
  for (const s_case& c : cases) {
    s_playback play;
    ASSERT_TRUE(play.open(c.session.file, 100)) << c.what;
    play.reader.forward(5); // from entry 5
    c.move(play.reader);
    play.store.clear();
    s_result r;
    play.reader.publish_state(r, &play.store);
    EXPECT_EQ(r.code, 0u) << c.what;
    EXPECT_EQ(play.reader.position(), c.position) << c.what;
    // Entry k opens at record 1 + 4k; the first also brings the configuration.
    const auto& records = c.session.records;
    const auto from = records.begin() + long(c.first == 0 ? 0 : 1 + 4 * c.first);
    const auto to = records.begin() + long(1 + 4 * c.end);
    const std::vector<s_seen> got = play.store.packets();
    SCOPED_TRACE(c.what);
    expect_same_records(got, {from, to});
    EXPECT_EQ(got.back().tag, int32_t(c.end - 1));
    EXPECT_TRUE(play.store.marks().empty());
    // Playing on brings the entry at the position next.
    const auto steps = play.play_all(1);
    ASSERT_EQ(steps.size(), 1u);
    expect_same_records(steps[0].packets, {to, std::min(to + 4, records.end())});
  }
}

TEST(record_reader, a_sample_without_entries_plays_nothing) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 5);
  // A stored index without a table for the sample: the first step is the end.
  s_playback none;
  ASSERT_TRUE(none.open(s.file, 55));
  s_result r;
  EXPECT_EQ(none.reader.step(r, &none.store), s_kvr700_file::step_end);
  EXPECT_TRUE(none.store.packets().size() == 1u); // the initial packet only

  // A stored index without any table: nothing to play at all.
  std::vector<uint8_t> bytes = read_bytes(s.file);
  const uint32_t index_at = get_u32(&bytes[36]);
  const uint8_t closing[64] = {}; // the closing head, and room for zlib to shrink it
  uLongf packed = compressBound(sizeof closing);
  std::vector<uint8_t> squeezed(packed);
  ASSERT_EQ(compress(squeezed.data(), &packed, closing, sizeof closing), Z_OK);
  put_u32(&bytes[index_at], uint32_t(packed));
  put_u32(&bytes[index_at + 4], sizeof closing);
  std::copy(squeezed.begin(), squeezed.begin() + long(packed), bytes.begin() + index_at + 8);
  // The end block (without the marks) right behind it, as a writer lays it.
  const uint32_t end_at = index_at + 8 + uint32_t(packed);
  bytes.resize(end_at);
  const t_end_block_bytes end = encode_end_block(s_end_block{});
  bytes.insert(bytes.end(), end.begin(), end.end());
  put_u32(&bytes[16], end_at);
  write_bytes(dir.path() / "empty-index.kvr", bytes);
  s_playback empty;
  ASSERT_TRUE(empty.open(dir.path() / "empty-index.kvr", 100));
  EXPECT_FALSE(empty.reader.index().has_tables());
  EXPECT_EQ(empty.reader.step(r, &empty.store), s_kvr700_file::step_stopped);

  // Without a file nothing plays either.
  s_kvr700_file idle;
  EXPECT_EQ(idle.step(r, &empty.store), s_kvr700_file::step_stopped);
  EXPECT_FALSE(idle.load(r, &empty.store));
}

TEST(record_reader, the_largest_echo_line_a_sounder_sends_plays_back) {
  s_temp_dir dir;
  s_test_clock clock;
  s_file_v_1::s_record_file writer(echo_group(), clock.function());
  writer.start_record(dir.prefix());
  s_data::s_sounder_struct line = echo_line(7, 250000, 3);
  std::vector<s_sounder::s_restore_echodata_row> rows(255, {0, 1000, 1, 0});
  line.restore.assign(255, rows.data());
  const t_packet big = make_packet(sc1(1), line, 5, 1);
  const t_packet next = echo(1, 6, 2);
  writer.on_packet(big.get());
  writer.on_packet(next.get());
  const std::filesystem::path file(writer.file_name());
  writer.close_file();

  s_playback play;
  ASSERT_TRUE(play.open(file, 100));
  const std::vector<s_seen> got = delivered(play.play_all());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_GT(got[0].payload.size(), 503000u);
  EXPECT_TRUE(got[0].same_record(seen_of(big.get())));
  EXPECT_TRUE(got[1].same_record(seen_of(next.get())));
}

// The session whose bytes a script laid out from the format's tables alone.
TEST(record_reader, reads_the_golden_session) {
  const std::filesystem::path golden = KVR_SOURCE_DIR "/devices/recorder/tests/data/session.kvr";
  s_playback play;
  ASSERT_TRUE(play.open(golden, 100));
  EXPECT_EQ(play.load_result.code, 0u);
  EXPECT_EQ(play.reader.header().name, encode_group_name(L"ECHO_T"));
  const std::vector<s_seen> initial = play.store.packets();
  ASSERT_EQ(initial.size(), 1u);
  EXPECT_EQ(initial[0].type, fourcc("CFS1"));
  EXPECT_EQ(initial[0].timestamp, 1013u);

  const auto steps = play.play_all();
  ASSERT_EQ(steps.size(), 3u);
  using t_types = std::vector<uint32_t>;
  const auto types = [](const std::vector<s_seen>& packets) {
    t_types out;
    for (const s_seen& p : packets)
      out.push_back(p.type);
    return out;
  };
  EXPECT_EQ(types(steps[0].packets), (t_types{fourcc("CFS1"), sc11, pos1, sc12, tc1(1), tme1}));
  EXPECT_EQ(types(steps[1].packets), (t_types{sc11, sc12, pos1, tme1}));
  EXPECT_EQ(types(steps[2].packets), (t_types{sc11, sc12, pos1, tme1}));
  EXPECT_EQ(steps[2].result, s_kvr700_file::step_end);
  // The one mark, key 1, follows the lines of the entry after it.
  const auto marks = play.store.marks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].tag, 1);
  EXPECT_DOUBLE_EQ(marks[0].mark.point.bottom_depth, 42.5);
}

// Marks go under the entry of the line they were set on, so they come back
// with that line whatever pings the sounder lost on the way.
TEST(record_reader, marks_stay_on_their_lines_when_pings_are_missing) {
  s_temp_dir dir;
  s_test_clock clock;
  s_file_v_1::s_record_file writer(echo_group(), clock.function());
  writer.start_record(dir.prefix());
  const std::filesystem::path file(writer.file_name());
  const auto ping_of = [](uint64_t timestamp) { return uint32_t(1000 + timestamp / 2); };
  const std::set<uint32_t> marked = {1020, 1101, 1225, 1240};
  for (uint32_t ping = 1000; ping < 1250; ++ping) {
    if (ping % 7 == 3) // one ping in seven lost
      continue;
    const uint64_t ts = 2 * uint64_t(ping - 1000);
    writer.on_packet(echo(1, ts, int32_t(ping)).get());
    writer.on_packet(echo(2, ts + 1, int32_t(ping)).get());
    if (marked.count(ping)) {
      t_packet m = mark(ping);
      static_cast<t_mark*>(m->get_data())->text = std::to_wstring(ping);
      writer.on_packet(m.get());
    }
    writer.wait_written(); // the queue never fills: nothing is dropped
  }
  writer.close_file();

  s_playback play;
  ASSERT_TRUE(play.open(file, 100));
  std::map<int32_t, uint32_t> ping_of_entry;
  for (const s_seen& line : delivered(play.play_all()))
    ping_of_entry[line.tag] = ping_of(line.timestamp);
  const auto marks = play.store.marks();
  ASSERT_EQ(marks.size(), marked.size());
  for (const auto& m : marks) {
    SCOPED_TRACE(m.mark.text);
    EXPECT_EQ(m.tag, int32_t(m.mark.point.ping_number));
    EXPECT_EQ(std::to_wstring(ping_of_entry.at(m.tag)), m.mark.text);
  }
}

// A mark table that counts more marks than the file has entries is read
// only as far as the entries go.
TEST(record_reader, mark_tables_are_read_only_as_far_as_the_file_has_entries) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 5);
  const s_file_header h = decode_file_header(read_bytes(s.file).data());
  const uint32_t marks_at = h.end_offset + end_block_size;
  {
    s_em_tables many;
    for (int32_t key = 0; key < 40; ++key) {
      t_mark m;
      m.point.ping_number = uint32_t(key);
      many.insert(m, key);
    }
    s_io_file f;
    s_result r;
    ASSERT_TRUE(f.open_read_write(s.file.wstring()));
    ASSERT_TRUE(many.save(r, f, marks_at));
    uint8_t count[4];
    put_u32(count, 1000000);
    f.seek(marks_at);
    ASSERT_TRUE(f.write(count, sizeof count));
  }
  s_playback play;
  ASSERT_TRUE(play.open(s.file, 100));
  EXPECT_EQ(fourcc_text(play.load_result.code), "NPEM");
  EXPECT_EQ(play.reader.marks().marks().size(), 5u);
  EXPECT_EQ(delivered(play.play_all()).size(), s.records.size());
}

// Reading a file whose index is rebuilt tells how far it has come, and
// stops where the watch says so, leaving no index behind; the
// configuration the file begins with is out before the scan.
TEST(record_reader, a_load_tells_its_progress_and_stops_when_asked) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 3000, false);
  const uint64_t size = std::filesystem::file_size(s.file);

  s_playback whole;
  ASSERT_TRUE(whole.file.open_read(s.file.wstring()) &&
              whole.reader.open_header(whole.header_result, whole.file));
  whole.reader.select(100);
  std::vector<std::pair<uint64_t, uint64_t>> told;
  ASSERT_TRUE(whole.reader.load(whole.load_result, &whole.store, [&](uint64_t done, uint64_t total) {
    told.emplace_back(done, total);
    return true;
  }));
  ASSERT_GT(told.size(), 10u);
  for (size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].second, size);
    if (i > 0) {
      EXPECT_GT(told[i].first, told[i - 1].first);
    }
  }
  EXPECT_GT(told.back().first, size * 9 / 10);
  EXPECT_EQ(whole.reader.index().table(100)->entries.size(), 3000u);

  s_playback stopped;
  ASSERT_TRUE(stopped.file.open_read(s.file.wstring()) &&
              stopped.reader.open_header(stopped.header_result, stopped.file));
  stopped.reader.select(100);
  int asked = 0;
  EXPECT_FALSE(stopped.reader.load(stopped.load_result, &stopped.store, [&](uint64_t, uint64_t) {
    EXPECT_EQ(stopped.store.packets().size(), 1u) << "the configuration comes before the scan";
    return ++asked < 3;
  }));
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(stopped.reader.index().has_tables());
  s_result r;
  EXPECT_EQ(stopped.reader.step(r, &stopped.store), s_kvr700_file::step_stopped);
}

// How long an unfinished recording lasted, from its records: the first
// record of an entry (not the configuration kept from before the start)
// to the last one, which must end the file whole.
TEST(record_reader, the_span_of_an_unfinished_file_is_that_of_its_records) {
  s_temp_dir dir;
  const s_session s = record_echo_session(dir, 300, false);
  const std::vector<uint8_t> bytes = read_bytes(s.file);
  const std::vector<uint64_t> offsets = record_offsets(bytes, bytes.size());
  ASSERT_EQ(offsets.size(), 1 + 1200u);
  struct s_case {
    const char* what;
    size_t size;
    bool told;
    uint64_t last;
  };
  const s_case cases[] = {
      {"whole", bytes.size(), true, 100 + 1199},
      {"cut behind a record", offsets.back(), true, 100 + 1198},
      {"cut inside the last record", bytes.size() - 3, false, 0},
      {"only the configuration", offsets[1], false, 0},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path copy = dir.path() / "copy.kvr";
    write_bytes(copy, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(c.size)));
    s_io_file file;
    s_kvr700_file reader;
    s_result r;
    ASSERT_TRUE(file.open_read(copy.wstring()) && reader.open_header(r, file));
    uint64_t first = 0, last = 0;
    ASSERT_EQ(reader.recorded_span(first, last), c.told);
    if (c.told) {
      EXPECT_EQ(first, 100u); // the first echo line, not the configuration's stamp (1)
      EXPECT_EQ(last, c.last);
    }
  }
}

// Transceivers coming up in any order, before the recording starts or while
// it runs, finished or left unfinished by its writer: every transceiver
// whose lines the file holds has its configuration played before its first
// line, so the player makes its views.
RC_GTEST_PROP(record_reader, every_transceiver_with_lines_plays_its_configuration_first, ()) {
  const auto count = size_t(*rc::gen::inRange(1, 5));
  const auto up_at = *rc::gen::container<std::vector<int>>(count, rc::gen::inRange(-1, 6));
  const bool finished = *rc::gen::arbitrary<bool>();
  s_temp_dir dir;
  std::vector<t_packet> reports;
  std::vector<t_packet> first_lines(up_at.size());
  std::filesystem::path file;
  {
    s_test_clock clock;
    s_file_v_1::s_record_file writer(echo_group(), clock.function());
    uint64_t stamp = 1;
    for (size_t i = 0; i < up_at.size(); ++i)
      reports.push_back(config_report(stamp++, uint32_t(10 + i)));
    for (size_t i = 0; i < up_at.size(); ++i)
      if (up_at[i] < 0)
        writer.on_packet(reports[i].get());
    writer.start_record(dir.prefix());
    file = writer.file_name();
    for (int step = 0; step < 6; ++step)
      for (size_t i = 0; i < up_at.size(); ++i) {
        if (up_at[i] == step)
          writer.on_packet(reports[i].get());
        if (up_at[i] > step)
          continue;
        t_packet line = echo(1, 100 + stamp++, 0, uint32_t(10 + i));
        writer.on_packet(line.get());
        if (!first_lines[i])
          first_lines[i] = std::move(line);
      }
    writer.wait_written();
    if (finished)
      writer.close_file();
  }
  s_playback play;
  RC_ASSERT(play.open(file, 100));
  std::vector<s_seen> seen = play.store.packets();
  const std::vector<s_seen> played = delivered(play.play_all());
  seen.insert(seen.end(), played.begin(), played.end());
  const auto place = [&](s_proto::i_packet* p) {
    const s_seen want = seen_of(p);
    return std::find_if(seen.begin(), seen.end(), [&](const s_seen& s) { return s.same_record(want); });
  };
  for (size_t i = 0; i < up_at.size(); ++i) {
    if (!first_lines[i])
      continue;
    const auto line = place(first_lines[i].get());
    RC_ASSERT(line != seen.end());
    RC_ASSERT(place(reports[i].get()) < line);
  }
}
