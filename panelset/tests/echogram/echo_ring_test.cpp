// Which ring columns show which part of an echogram: one quad, or two where
// the visible columns wrap round the ring's end.
#include <gtest/gtest.h>

#include "panelset/echogram/echo_ring.h"

using namespace s_core::s_gui;

TEST(echo_ring, the_visible_columns_come_from_one_or_two_quads) {
  // Each case gives a ring of columns, the number of lines written so far (end), the control's
  // width, and a source part with its destination; it expects one or two pieces.
  const struct {
    const char* what;
    int columns;
    int64_t end;
    // In the "wrapping" case, 1500 lines on a 1024-column ring put the newest line at column 475,
    // and 600 visible columns start at 1500 - 600 = 900. That gives ring columns 900..1023 (124
    // wide) and then 0..475 (476 wide).
    int control, src_x, src_width, dst_x, dst_width;
    int count;
    // Only the first count pieces are compared, so second stays empty in one-piece cases.
    s_ring_piece first, second;
  } cases[] = {
      {"nothing written yet: the ring's right part", 1024, 0, 600, 0, 600, 0, 600, 1, {424, 600, 0, 600}, {}},
      {"the newest line rightmost", 1024, 700, 600, 0, 600, 0, 600, 1, {100, 600, 0, 600}, {}},
      {"wrapping: older at the ring's end, newer from 0",
       1024,
       1500,
       600,
       0,
       600,
       0,
       600,
       2,
       {900, 124, 0, 124},
       {0, 476, 124, 476}},
      {"a control as wide as the ring",
       1024,
       1024 * 5 + 3,
       1024,
       0,
       1024,
       0,
       1024,
       2,
       {3, 1021, 0, 1021},
       {0, 3, 1021, 3}},
      {"1500 wide on 1536 columns after 100 lines",
       1536,
       100,
       1500,
       0,
       1500,
       0,
       1500,
       2,
       {136, 1400, 0, 1400},
       {0, 100, 1400, 100}},
      {"a control wider than the ring: only the ring, at the right",
       1024,
       0,
       1500,
       0,
       1500,
       0,
       1500,
       1,
       {0, 1024, 476, 1024},
       {}},
      {"a part, stretched twice", 1024, 0, 500, 100, 50, 20, 100, 1, {624, 50, 20, 100}, {}},
      {"a part that wraps keeps the stretch in each piece",
       1024,
       376,
       500,
       100,
       50,
       20,
       100,
       2,
       {1000, 24, 20, 48},
       {0, 26, 68, 52}},
      {"a part reaching left of the ring is cut, the destination too",
       1024,
       0,
       1200,
       100,
       200,
       0,
       400,
       1,
       {0, 124, 152, 248},
       {}},
      {"a part reaching past the newest column is cut",
       1024,
       0,
       500,
       400,
       200,
       0,
       400,
       1,
       {924, 100, 0, 200},
       {}},
      {"an empty source", 1024, 0, 500, 0, 0, 0, 100, 0, {}, {}},
      {"no ring", 0, 0, 500, 0, 500, 0, 500, 0, {}, {}},
  };
  for (const auto& c : cases) {
    s_ring_piece out[2];
    // In "a part that wraps", the visible columns start at 376 - 500 = -124, which is 900 on the
    // ring. Source columns 100..149 become ring columns 1000..1023 and 0..25. The 2x stretch gives
    // destinations 20 + 48 and 68 + 52.
    const int count =
        ring_pieces(c.columns, c.end, c.control, c.src_x, c.src_width, c.dst_x, c.dst_width, out);
    ASSERT_EQ(count, c.count) << c.what;
    // Pointers let piece k index first or second by number.
    const s_ring_piece* expected[] = {&c.first, &c.second};
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(out[k].src_x, expected[k]->src_x) << c.what << ", piece " << k;
      EXPECT_EQ(out[k].src_width, expected[k]->src_width) << c.what << ", piece " << k;
      EXPECT_EQ(out[k].dst_x, expected[k]->dst_x) << c.what << ", piece " << k;
      EXPECT_EQ(out[k].dst_width, expected[k]->dst_width) << c.what << ", piece " << k;
    }
  }
}
