/*
 * Checks the mark table: how insert keys and replaces marks, and that replay calls its listener
 * without holding the table's lock. It also checks how save and load lay out and restore marks and
 * the changed flag, how damaged input ends a load with its code, and that a failed save stays
 * changed. The table lists marks by key and, within a key, in insertion order.
 */
#include <gtest/gtest.h>

#include "devices/recorder/format/record_layout.h"
#include "devices/recorder/format/s_em_tables.h"
#include "tests/support/record_fixture.h"
#include "tests/support/size_limit.h"

using namespace s_core;
using namespace s_core::s_recorder;
using namespace recorder_test;

namespace {

// Builds a mark on a ping with a channel id, channel index and text; every other field keeps its
// default.
t_mark make_mark(uint32_t ping, const wchar_t* channel = L"KTRB1", uint32_t index = 1,
                 const wchar_t* text = L"") {
  t_mark m;
  m.point.ping_number = ping;
  m.channel_id = channel;
  m.channel_index = index;
  m.text = text;
  return m;
}

std::vector<std::pair<int32_t, std::wstring>> keys_and_texts(const s_em_tables& t) {
  std::vector<std::pair<int32_t, std::wstring>> out;
  for (const auto& [key, m] : t.marks())
    out.emplace_back(key, m.text);
  return out;
}

// A file in a scratch folder, written with raw bytes or opened for the table.
struct s_file_fixture {
  s_temp_dir dir;
  std::wstring path = dir.prefix() + L"marks";

  // The file is removed first so that create_new can make it afresh for each case.
  void write(const std::vector<uint8_t>& bytes) {
    s_io_file f;
    std::filesystem::remove(dir.path() / "marks");
    ASSERT_TRUE(f.create_new(path));
    ASSERT_TRUE(f.write(bytes.data(), bytes.size()));
    ASSERT_TRUE(f.close());
  }
};

// The four bytes of v, lowest first.
std::vector<uint8_t> u32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

} // namespace

TEST(em_tables, a_mark_on_the_same_point_replaces_only_where_the_key_is_its_ping) {
  s_em_tables player;
  // Key 500 equals the ping number, so a second insert with the same channel id and index replaces
  // the first; a different index or channel id keeps a mark of its own.
  player.insert(make_mark(500, L"KTRB1", 1, L"first"), 500);
  player.insert(make_mark(500, L"KTRB1", 1, L"second"), 500);
  player.insert(make_mark(500, L"KTRB1", 0, L"other channel"), 500);
  player.insert(make_mark(500, L"KTRB2", 1, L"other device"), 500);
  EXPECT_EQ(keys_and_texts(player), (std::vector<std::pair<int32_t, std::wstring>>{
                                        {500, L"second"}, {500, L"other channel"}, {500, L"other device"}}));

  // The recorder's keys count from its mark base: the stored ping number is
  // the key, so a repeated mark is kept twice.
  s_em_tables recorder;
  // Key 5 differs from ping 7005, so both marks stay, and each stored mark takes the key 5 as its
  // ping number.
  recorder.insert(make_mark(7005, L"KTRB1", 1, L"a"), 5);
  recorder.insert(make_mark(7005, L"KTRB1", 1, L"b"), 5);
  const auto marks = recorder.marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].second.point.ping_number, 5u);
  EXPECT_EQ(marks[1].second.text, L"b");
}

TEST(em_tables, replay_hands_out_copies_in_order_after_letting_the_lock_go) {
  struct s_listener : i_em_tables_listener {
    s_em_tables* table = nullptr;
    void* context = nullptr;
    std::vector<std::wstring> seen;
    void on_mark(const t_mark* m, void* c) override {
      seen.push_back(m->text);
      context = c;
      // Inserting from inside on_mark returns only because replay has released the lock before it
      // calls out.
      table->insert(make_mark(1, L"KTRB1", 1, L"added during replay"), 9); // would deadlock under the lock
    }
  };
  s_em_tables t;
  for (const wchar_t* text : {L"one", L"two", L"three"})
    t.insert(make_mark(0, L"KTRB1", 1, text), 4);
  t.insert(make_mark(0, L"KTRB1", 1, L"other key"), 5);
  s_listener l;
  l.table = &t;
  int context = 0;
  // Only the three marks of key 4 are handed out, in insertion order and with the caller's
  // context; the mark of key 5 and the marks of key 9 added during replay are not.
  t.replay(4, &l, &context);
  EXPECT_EQ(l.seen, (std::vector<std::wstring>{L"one", L"two", L"three"}));
  EXPECT_EQ(l.context, &context);
  l.seen.clear();
  t.replay(6, &l, &context);
  EXPECT_TRUE(l.seen.empty());
}

TEST(em_tables, save_and_load_keep_every_mark_and_the_changed_flag_follows) {
  s_file_fixture fx;
  s_em_tables t;
  EXPECT_FALSE(t.changed());
  t.clear();
  EXPECT_FALSE(t.changed()); // clearing nothing changes nothing
  t.insert(make_mark(0, L"KTRB1", 1, L"b"), 30);
  t.insert(make_mark(0, L"KTRB2", 0, L"a"), 2);
  t.insert(make_mark(0, L"KTRB2", 0, L"c"), 30);
  EXPECT_TRUE(t.changed());

  s_io_file f;
  ASSERT_TRUE(f.create_new(fx.path));
  // A 6-byte prefix shows that save writes at the given offset and leaves what precedes it alone.
  ASSERT_TRUE(f.write("prefix", 6));
  s_result r;
  ASSERT_TRUE(t.save(r, f, 6)) << fourcc_text(r.code);
  EXPECT_FALSE(t.changed());
  ASSERT_TRUE(f.close());

  const std::vector<uint8_t> bytes = read_bytes(fx.dir.path() / "marks");
  ASSERT_GE(bytes.size(), 22u);
  // From offset 6 the file holds the mark count 3, then the first record's head, with its type
  // word at 10 and the word 1 at 18.
  EXPECT_EQ(get_u32(&bytes[6]), 3u);
  EXPECT_EQ(get_u32(&bytes[10]), fourcc("RSP1"));
  EXPECT_EQ(get_u32(&bytes[18]), 1u);

  s_em_tables back;
  // Load replaces the marks already held, so key 99 does not survive, and the file position ends
  // at the file's last byte.
  back.insert(make_mark(0), 99); // replaced by the load
  ASSERT_TRUE(f.open_read(fx.path));
  ASSERT_TRUE(back.load(r, f, 6)) << fourcc_text(r.code);
  EXPECT_EQ(f.position(), bytes.size());
  EXPECT_FALSE(back.changed());
  // Marks come back ordered by key, and b keeps its place before c within key 30.
  EXPECT_EQ(keys_and_texts(back),
            (std::vector<std::pair<int32_t, std::wstring>>{{2, L"a"}, {30, L"b"}, {30, L"c"}}));
  EXPECT_EQ(back.marks()[2].second.channel_id, L"KTRB2");
  back.clear();
  EXPECT_TRUE(back.changed());

  // An empty table is a count of 0 and nothing else, and loads unchanged.
  s_em_tables empty;
  ASSERT_TRUE(f.open_read_write(fx.path));
  ASSERT_TRUE(f.truncate(0));
  ASSERT_TRUE(empty.save(r, f, 0));
  EXPECT_EQ(f.size(), 4u);
  ASSERT_TRUE(back.load(r, f, 0));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(back.changed());
}

TEST(em_tables, damaged_tables_end_the_load_with_their_code) {
  s_em_tables source;
  source.insert(make_mark(0, L"KTRB1", 1, L"kept"), 8);
  s_file_fixture fx;
  std::vector<uint8_t> one;
  {
    s_io_file f;
    ASSERT_TRUE(f.create_new(fx.path));
    s_result r;
    ASSERT_TRUE(source.save(r, f, 0));
    f.close();
    one = read_bytes(fx.dir.path() / "marks");
  }
  // record is the saved mark without its 4-byte count, and payload is that record without its
  // 12-byte head of type, size and third word.
  const std::vector<uint8_t> record(one.begin() + 4, one.end());
  const std::vector<uint8_t> payload(record.begin() + 12, record.end());
  const auto head = [](uint32_t size, uint32_t word) {
    return cat({u32(fourcc("RSP1")), u32(size), u32(word)});
  };

  struct s_case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;
    size_t marks_kept;
  };
  // Each case fails the load with one code. marks_kept counts the marks read before the failure,
  // which stay in the table, as the case with count 2 and a single record shows.
  const s_case cases[] = {
      {"nothing at the offset", {}, code_end_of_file, 0},
      {"count cut short", {1, 0}, code_short_read, 0},
      {"fewer records than counted", cat({u32(2), record}), code_end_of_file, 1},
      {"record head cut short", cat({u32(2), record, {1, 2, 3}}), code_short_read, 1},
      {"third word 2", cat({u32(1), head(uint32_t(payload.size()), 2), payload}), code_bad_mark, 0},
      {"payload over 100000 bytes", cat({u32(1), head(100001, 1), payload}), code_bad_mark, 0},
      {"no payload byte", cat({u32(1), head(uint32_t(payload.size()), 1)}), code_bad_mark, 0},
  };
  for (const s_case& c : cases) {
    fx.write(c.bytes);
    s_io_file f;
    ASSERT_TRUE(f.open_read(fx.path));
    s_em_tables t;
    s_result r;
    EXPECT_FALSE(t.load(r, f, 0)) << c.what;
    EXPECT_EQ(fourcc_text(r.code), fourcc_text(c.code)) << c.what;
    // None of these failures sets a detail.
    EXPECT_EQ(r.detail, 0);
    EXPECT_EQ(t.marks().size(), c.marks_kept) << c.what;
  }

  // 100000 bytes is still a mark: its archive form is read from the front.
  std::vector<uint8_t> big = payload;
  big.resize(100000, 0xEE);
  // The size word says 100000 and the padding fills exactly that, so the whole record is read and
  // the mark is kept under key 8.
  fx.write(cat({u32(1), head(100000, 1), big}));
  s_io_file f;
  ASSERT_TRUE(f.open_read(fx.path));
  s_em_tables t;
  s_result r;
  ASSERT_TRUE(t.load(r, f, 0)) << fourcc_text(r.code);
  ASSERT_EQ(t.marks().size(), 1u);
  EXPECT_EQ(t.marks()[0].second.text, L"kept");
  EXPECT_EQ(t.marks()[0].first, 8);
}

TEST(em_tables, a_save_that_does_not_fit_reports_it_and_stays_changed) {
  s_file_fixture fx;
  s_em_tables t;
  for (int i = 0; i < 20; ++i)
    t.insert(make_mark(0), i);
  s_io_file f;
  ASSERT_TRUE(f.create_new(fx.path));
  s_result r;
  {
    // Under the 300-byte s_size_limit, the twenty marks do not fit.
    s_test::s_size_limit full(300);
    EXPECT_FALSE(t.save(r, f, 0));
  }
  // r still holds the failure code after the limit is gone; r.clear() empties it before the retry.
  EXPECT_EQ(fourcc_text(r.code), "FSCW");
  EXPECT_TRUE(t.changed()); // the next close tries again
  r.clear();
  // With the limit lifted, the same file takes the save, and the changed flag clears.
  ASSERT_TRUE(t.save(r, f, 0));
  EXPECT_FALSE(t.changed());
}
