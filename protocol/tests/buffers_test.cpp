// The growable sample buffer and the restore table: ownership, reuse of the
// target's memory on copy, and what is left after a failed allocation.
#include <gtest/gtest.h>

#include <vector>

#include "shared/s_table_restore_echodata.h"
#include "shared/tpl_buff_dynamic_resize.h"

using s_core::tpl_buff_dynamic_resize;
using s_core::s_sounder::s_restore_echodata_row;
using s_core::s_sounder::s_table_restore_echodata;

namespace {
tpl_buff_dynamic_resize<uint16_t> line_of(uint32_t n) {
  tpl_buff_dynamic_resize<uint16_t> b;
  b.resize(n, n);
  for (uint32_t i = 0; i < n; ++i)
    b.data[i] = uint16_t(i);
  return b;
}
} // namespace

TEST(buffers, resize_grows_by_bytes_and_sets_the_count_only_when_asked) {
  tpl_buff_dynamic_resize<uint16_t> b;
  ASSERT_TRUE(b.resize(10, 0));
  EXPECT_EQ(b.capacity, 20u);
  EXPECT_EQ(b.count, 0u);
  ASSERT_TRUE(b.resize(10, 4));
  EXPECT_EQ(b.count, 4u);
  uint16_t* block = b.data;
  ASSERT_TRUE(b.resize(6, 9)); // smaller: the block stays
  EXPECT_EQ(b.data, block);
  EXPECT_EQ(b.count, 6u);
  EXPECT_EQ(b.capacity, 20u);
}

TEST(buffers, failed_allocation_leaves_an_empty_buffer_not_a_null_block_with_capacity) {
  tpl_buff_dynamic_resize<uint16_t> b = line_of(8);
  // Four billion samples do not fit a 32-bit byte capacity: the request fails.
  EXPECT_FALSE(b.resize(0xFFFFFFFF, 1));
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
  EXPECT_EQ(b.count, 0u);
  // And the buffer is usable again afterwards.
  ASSERT_TRUE(b.resize(3, 3));
  EXPECT_EQ(b.capacity, 6u);
}

TEST(buffers, copy_keeps_a_large_enough_block_and_allocates_exactly_otherwise) {
  const auto src = line_of(1000);
  auto roomy = line_of(2000); // owns 4000 bytes
  uint16_t* block = roomy.data;
  roomy = src;
  EXPECT_EQ(roomy.data, block);
  EXPECT_EQ(roomy.capacity, 4000u);
  EXPECT_EQ(roomy.count, 1000u);
  EXPECT_EQ(roomy.data[999], 999);

  auto small = line_of(500); // owns 1000 bytes
  small = src;
  EXPECT_EQ(small.capacity, 2000u);
  EXPECT_EQ(small.count, 1000u);
  EXPECT_NE(small.data, src.data);
  EXPECT_EQ(small.data[999], 999);
}

TEST(buffers, lent_arrays_are_never_freed_or_shared_by_copies) {
  std::vector<uint16_t> producer{7, 8, 9};
  {
    tpl_buff_dynamic_resize<uint16_t> lent;
    lent.data = producer.data();
    lent.count = 3; // capacity 0: not ours
    tpl_buff_dynamic_resize<uint16_t> copy(lent);
    EXPECT_NE(copy.data, producer.data());
    EXPECT_EQ(copy.capacity, 6u);
    EXPECT_EQ(copy.data[2], 9);
  }
  // ASan would report a free of the vector's block here.
  EXPECT_EQ(producer, (std::vector<uint16_t>{7, 8, 9}));
}

// A producer's buffer with a count but no block (a failed allocation) holds
// no samples: copies take none, and a target's own block stays for reuse.
TEST(buffers, a_count_without_a_block_copies_as_no_samples) {
  tpl_buff_dynamic_resize<uint16_t> broken;
  broken.count = 5000;
  for (const uint32_t owned : {0u, 10u}) {
    SCOPED_TRACE(owned);
    auto target = line_of(owned);
    uint16_t* block = target.data;
    target = broken;
    EXPECT_EQ(target.count, 0u);
    EXPECT_EQ(target.data, block);
    EXPECT_EQ(target.capacity, owned * 2);
    tpl_buff_dynamic_resize<uint16_t> made(broken);
    EXPECT_EQ(made.count, 0u);
  }
}

TEST(restore_table, a_count_without_rows_assigns_as_no_rows) {
  const s_restore_echodata_row some[2] = {{0, 100, 1, 0}, {100, 50, 4, 0}};
  for (const uint8_t held : {0, 2}) {
    SCOPED_TRACE(int(held));
    s_table_restore_echodata t;
    ASSERT_TRUE(t.assign(held, some));
    ASSERT_TRUE(t.assign(18, nullptr));
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.rows, nullptr);
  }
  s_table_restore_echodata broken;
  broken.count = 18;
  s_table_restore_echodata copy(broken);
  EXPECT_EQ(copy.count, 0);
  EXPECT_EQ(copy.rows, nullptr);
}

TEST(restore_table, assign_reuses_owned_rows_and_copies_deeply) {
  const s_restore_echodata_row src[2] = {{0, 100, 1, 0}, {100, 50, 4, 0}};
  s_table_restore_echodata t;
  ASSERT_TRUE(t.assign(2, src));
  s_restore_echodata_row* rows = t.rows;
  EXPECT_NE(rows, src);
  EXPECT_EQ(t.owned, 1);
  const s_restore_echodata_row other[2] = {{5, 6, 7, 0}, {8, 9, 10, 0}};
  ASSERT_TRUE(t.assign(2, other));
  EXPECT_EQ(t.rows, rows);
  EXPECT_EQ(t.rows[1].step, 10);

  s_table_restore_echodata copy(t);
  EXPECT_NE(copy.rows, t.rows);
  EXPECT_EQ(copy.count, 2);
  EXPECT_EQ(copy.rows[0].start, 5u);
}

TEST(restore_table, new_rows_start_zeroed_and_lent_rows_are_not_written_through) {
  s_restore_echodata_row producer[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  s_table_restore_echodata t;
  t.count = 3;
  t.rows = producer; // lent, not owned
  const s_restore_echodata_row other[3] = {};
  ASSERT_TRUE(t.assign(3, other));
  EXPECT_NE(t.rows, producer);
  EXPECT_EQ(producer[2].step, 9);

  ASSERT_TRUE(t.resize(255));
  for (int i = 0; i < 255; ++i)
    EXPECT_EQ(t.rows[i].count, 0u);
  ASSERT_TRUE(t.resize(0));
  EXPECT_EQ(t.rows, nullptr);
  EXPECT_EQ(t.count, 0);
}
