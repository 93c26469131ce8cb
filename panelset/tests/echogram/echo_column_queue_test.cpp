// The hand-over of echogram columns: how a line is written (indices, fills,
// what is cut off), the ping filter, what a full queue does, and a writer
// thread against a drawer (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "panelset/echogram/s_echo_column_queue.h"
#include "panelset/tests/echogram/view_scale.h"
#include "shared/i_dyn_color_tbl.h"
#include "tests/support/fake_bitmap.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_core::s_test::view_rows;

namespace {

// The index table of a view: a colour table over 60.206 dB and a palette
// 128 texels high.
s_echo_index_table view_index() {
  s_colors::i_dyn_color_tbl* table = s_colors::create_dyn_color_tbl();
  table->set_range(60.206);
  s_test::s_fake_bitmap palette(2, 128);
  s_echo_index_table index;
  index.build(table, &palette);
  table->release();
  return index;
}

std::vector<uint8_t> take_one(s_echo_column_queue& queue) {
  std::vector<uint8_t> columns;
  const auto taken = queue.take(columns);
  EXPECT_EQ(taken.count, 1u);
  return columns;
}

// A byte written as it is: fill_line_part writes level + 128.
void put_byte(s_echo_column_queue& queue, int offset, uint8_t byte, int count = 1) {
  queue.fill_line_part(offset, int8_t(int(byte) - 128), count);
}

} // namespace

TEST(echo_column_queue, amplitudes_become_palette_indices_and_writes_are_cut_to_the_line) {
  const s_echo_index_table index = view_index();
  // trunc(1-dB level x 128 / 60.206) as a byte; beyond the table the
  // strongest, as the bottom search counts such amplitudes (never "no echo").
  const struct {
    uint16_t amplitude;
    uint8_t index;
  } indices[] = {{0, 0}, {1, 2}, {10, 29}, {100, 82}, {1000, 125}, {1023, 125}, {1024, 125}, {65535, 125}};
  for (const auto& c : indices) {
    EXPECT_EQ(index.index(c.amplitude), c.index) << "amplitude " << c.amplitude;
    EXPECT_EQ(index.level(c.amplitude), index.level(std::min<uint16_t>(c.amplitude, 1023)))
        << "the a-scope's level of amplitude " << c.amplitude;
  }
  EXPECT_EQ(s_echo_index_table().index(65535), 0) << "an empty table";

  std::vector<uint16_t> loud(1200, 1000); // longer than the line
  const struct {
    const char* what;
    void (*write)(s_echo_column_queue&, const uint16_t*);
    int first, count; // the rows written
    uint8_t value;
  } writes[] = {
      {"a whole line", [](auto& q, auto* v) { q.put_line(v, view_rows); }, 0, 1000, 125},
      {"a line too long is cut", [](auto& q, auto* v) { q.put_line(v, 1200); }, 0, 1000, 125},
      {"a negative count writes nothing", [](auto& q, auto* v) { q.put_line(v, -5); }, 0, 0, 0},
      {"a part from 990 writes 10 rows", [](auto& q, auto* v) { q.put_line_part(990, v, 20); }, 990, 10, 125},
      {"a part from before the line starts at 0", [](auto& q, auto* v) { q.put_line_part(-10, v, 20); }, 0,
       20, 125},
      {"a part at the end writes nothing", [](auto& q, auto* v) { q.put_line_part(1000, v, 5); }, 0, 0, 0},
      {"a part past the end writes nothing", [](auto& q, auto* v) { q.put_line_part(2000, v, 5); }, 0, 0, 0},
      {"fill level 0 writes 128", [](auto& q, auto*) { q.fill_line_part(500, 0, 15); }, 500, 15, 128},
      {"fill level 1 writes 129", [](auto& q, auto*) { q.fill_line_part(500, 1, 15); }, 500, 15, 129},
      {"fill level -128 writes 0", [](auto& q, auto*) { q.fill_line_part(500, -128, 3); }, 0, 0, 0},
      {"fill level 127 writes 255", [](auto& q, auto*) { q.fill_line_part(7, 127, 2); }, 7, 2, 255},
      {"a fill at 995 writes 5 rows", [](auto& q, auto*) { q.fill_line_part(995, 2, 15); }, 995, 5, 130},
      {"a fill with no count writes nothing", [](auto& q, auto*) { q.fill_line_part(10, 2, 0); }, 0, 0, 0},
  };
  for (const auto& c : writes) {
    s_echo_column_queue queue(e_full_queue::drop_newest);
    ASSERT_TRUE(queue.reshape(12, view_rows));
    queue.set_index_table(index);
    c.write(queue, loud.data());
    ASSERT_TRUE(queue.commit_line());
    const std::vector<uint8_t> column = take_one(queue);
    ASSERT_EQ(column.size(), size_t(view_rows));
    std::vector<uint8_t> expected(view_rows, 0);
    std::fill_n(expected.begin() + c.first, c.count, c.value);
    EXPECT_EQ(column, expected) << c.what;
  }
}

TEST(echo_column_queue, a_committed_line_keeps_unwritten_rows_of_the_line_before_until_cleared) {
  s_echo_column_queue queue(e_full_queue::drop_newest);
  ASSERT_TRUE(queue.reshape(12, 4));
  put_byte(queue, 0, 9, 4);
  queue.commit_line();
  put_byte(queue, 1, 5);
  queue.commit_line();
  queue.clear_line();
  put_byte(queue, 3, 7);
  queue.commit_line();
  std::vector<uint8_t> columns;
  queue.take(columns);
  EXPECT_EQ(columns, (std::vector<uint8_t>{9, 9, 9, 9, 9, 5, 9, 9, 0, 0, 0, 7}));
}

TEST(echo_column_queue, the_ping_filter_shows_an_echo_only_where_the_last_lines_had_one) {
  // One row over several lines: '1' an echo in that line, 'M' a filled
  // column (a jump mark, index 132), which passes the filter and is not one
  // of its lines. A fresh queue's previous lines count as echoes, so its
  // first lines pass.
  const struct {
    int filter;
    const char* present;
    const char* shown;
  } cases[] = {
      {0, "10101", "10101"}, {1, "10111", "10011"},  {1, "01100", "00100"},
      {2, "11011", "11000"}, {2, "00111", "00001"}, // two lines in a row are not enough
      {2, "1111", "1111"},   {3, "01111", "00001"},  {3, "1111", "1111"},
      {7, "01111", "00001"}, {-1, "01111", "00001"}, // any other value filters as 3
      {0, "1M0", "1M0"},     {1, "0M1", "0M0"},      {1, "1M1", "1M1"},
      {2, "11M1", "11M1"},   {3, "00M11", "00M00"},
  };
  for (const auto& c : cases) {
    s_echo_column_queue queue(e_full_queue::overwrite_oldest);
    ASSERT_TRUE(queue.reshape(8, 1));
    queue.set_ping_filter(c.filter);
    for (const char* p = c.present; *p; ++p) {
      if (*p == 'M') {
        ASSERT_TRUE(queue.commit_fill(132));
        continue;
      }
      queue.clear_line();
      if (*p == '1')
        put_byte(queue, 0, 40);
      queue.commit_line();
    }
    std::vector<uint8_t> columns;
    queue.take(columns);
    std::string shown;
    for (uint8_t v : columns)
      shown += v == 132 ? 'M' : v ? '1' : '0';
    EXPECT_EQ(shown, c.shown) << "filter " << c.filter << ", echoes " << c.present;
  }
}

TEST(echo_column_queue, a_full_dropping_queue_refuses_lines_until_they_are_taken) {
  s_echo_column_queue queue(e_full_queue::drop_newest);
  ASSERT_TRUE(queue.reshape(12, 2));
  queue.set_ping_filter(1);
  for (int k = 1; k <= 13; ++k) {
    if (k == 13)
      queue.clear_line(); // no echo: had it entered the filter, line 14 would be blanked
    else
      put_byte(queue, 0, uint8_t(k), 2);
    EXPECT_EQ(queue.commit_line(), k <= 12) << "line " << k;
  }
  std::vector<uint8_t> columns;
  auto taken = queue.take(columns);
  EXPECT_EQ(taken.first, 0);
  EXPECT_EQ(taken.count, 12u);
  EXPECT_EQ(taken.end, 12);
  EXPECT_EQ(columns[22], 12); // the 12th line; the 13th was dropped
  put_byte(queue, 0, 14, 2);
  EXPECT_TRUE(queue.commit_line());
  taken = queue.take(columns);
  EXPECT_EQ(taken.first, 12);
  EXPECT_EQ(columns, (std::vector<uint8_t>{14, 14}));
}

TEST(echo_column_queue, an_overwriting_queue_keeps_the_newest_lines_also_when_reshaped) {
  s_echo_column_queue queue(e_full_queue::overwrite_oldest);
  ASSERT_TRUE(queue.reshape(4, 1));
  for (int k = 1; k <= 10; ++k) {
    put_byte(queue, 0, uint8_t(k));
    EXPECT_TRUE(queue.commit_line());
  }
  std::vector<uint8_t> columns;
  auto taken = queue.take(columns);
  EXPECT_EQ(taken.first, 6);
  EXPECT_EQ(taken.end, 10);
  EXPECT_EQ(columns, (std::vector<uint8_t>{7, 8, 9, 10}));

  // Wider: the kept lines under their numbers, the others empty, and every
  // slot handed over again.
  ASSERT_TRUE(queue.reshape(6, 1));
  taken = queue.take(columns);
  EXPECT_FALSE(taken.cleared);
  EXPECT_EQ(taken.first, 4);
  EXPECT_EQ(columns, (std::vector<uint8_t>{0, 0, 7, 8, 9, 10}));
  // Narrower: the newest only.
  ASSERT_TRUE(queue.reshape(2, 1));
  taken = queue.take(columns);
  EXPECT_EQ(columns, (std::vector<uint8_t>{9, 10}));
}

TEST(echo_column_queue, clear_and_a_new_line_length_drop_the_lines_and_report_a_clear) {
  s_echo_column_queue queue(e_full_queue::overwrite_oldest);
  ASSERT_TRUE(queue.reshape(4, 1));
  put_byte(queue, 0, 5);
  queue.commit_line();
  queue.commit_line();
  queue.clear();
  put_byte(queue, 0, 6);
  queue.commit_line();
  std::vector<uint8_t> columns;
  auto taken = queue.take(columns);
  EXPECT_TRUE(taken.cleared);
  EXPECT_EQ(columns, (std::vector<uint8_t>{6}));
  EXPECT_FALSE(queue.take(columns).cleared);
  // The cleared lines are gone from the slots too.
  ASSERT_TRUE(queue.reshape(3, 1));
  queue.take(columns);
  EXPECT_EQ(columns, (std::vector<uint8_t>{0, 0, 6}));

  // A new length starts afresh: the current line empty, the filter's
  // previous lines full again.
  queue.set_ping_filter(3);
  ASSERT_TRUE(queue.reshape(3, 2));
  put_byte(queue, 1, 8);
  queue.commit_line();
  taken = queue.take(columns);
  EXPECT_TRUE(taken.cleared);
  EXPECT_EQ(columns, (std::vector<uint8_t>{0, 8}));
  EXPECT_FALSE(queue.reshape(0, 2));
  EXPECT_FALSE(queue.reshape(3, -1));
  EXPECT_EQ(queue.capacity(), 3u);
  EXPECT_EQ(queue.line_length(), 2u);
}

// A writer thread commits lines whose rows carry the line's serial number
// twice, written by separate calls; the drawer takes them as it goes. Every
// column taken must be whole (both copies equal) and newer than the last.
TEST(echo_column_queue, a_writer_thread_hands_over_whole_lines_in_order) {
  for (const e_full_queue full : {e_full_queue::drop_newest, e_full_queue::overwrite_oldest}) {
    s_echo_column_queue queue(full);
    ASSERT_TRUE(queue.reshape(12, 6));
    constexpr uint32_t lines = 20000;
    std::atomic<bool> done{false};
    std::atomic<uint32_t> dropped{0};
    std::thread writer([&] {
      for (uint32_t serial = 1; serial <= lines; ++serial) {
        for (int copy = 0; copy < 2; ++copy)
          for (int b = 0; b < 3; ++b)
            put_byte(queue, copy * 3 + b, uint8_t(serial >> (8 * b)));
        if (!queue.commit_line())
          dropped.fetch_add(1);
      }
      done = true;
    });
    std::vector<uint8_t> columns;
    uint32_t last = 0, received = 0;
    bool finished = false;
    while (!finished) {
      finished = done.load();
      queue.take(columns);
      for (size_t at = 0; at + 6 <= columns.size(); at += 6) {
        const uint32_t first = columns[at] | columns[at + 1] << 8 | columns[at + 2] << 16;
        const uint32_t second = columns[at + 3] | columns[at + 4] << 8 | columns[at + 5] << 16;
        ASSERT_EQ(first, second) << "a torn column";
        ASSERT_GT(first, last) << "a column out of order";
        last = first;
        ++received;
      }
      std::this_thread::yield();
    }
    writer.join();
    if (full == e_full_queue::drop_newest)
      EXPECT_EQ(received + dropped.load(), lines);
    else
      EXPECT_EQ(last, lines) << "the newest line is always handed over";
  }
}
