/*
 * Checks s_send_queue as a bounded FIFO of records. Each record costs header_size plus its payload
 * out of a fixed capacity. front copies out the oldest record's destination, broadcast flag, data
 * pointer and size, and pop removes it. A push that would pass capacity is refused, and the
 * records already queued stay.
 */
#include <gtest/gtest.h>

#include <vector>

#include "links/ipwire/s_send_queue.h"

using namespace s_core::s_io;

namespace {
// Consecutive byte values from seed, wrapping at 256, so shifted or swapped data shows in a
// compare.
std::vector<uint8_t> bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = uint8_t(seed + i);
  return v;
}
} // namespace

TEST(send_queue, records_come_out_oldest_first_with_their_fields) {
  s_send_queue q;
  const auto a = bytes(64, 1), b = bytes(3200, 7);
  ASSERT_TRUE(q.push(0x0100007f, false, a.data(), a.size()));
  ASSERT_TRUE(q.push(0xffffffff, true, b.data(), b.size()));
  // Every record pays its own header: two headers plus 64 + 3200 payload bytes.
  EXPECT_EQ(q.used(), 2 * s_send_queue::header_size + 64 + 3200);
  s_send_record r;
  ASSERT_TRUE(q.front(r));
  EXPECT_EQ(r.destination, 0x0100007fu);
  EXPECT_FALSE(r.broadcast);
  EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + r.size), a);
  q.pop();
  ASSERT_TRUE(q.front(r));
  EXPECT_EQ(r.destination, 0xffffffffu);
  EXPECT_TRUE(r.broadcast);
  EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + r.size), b);
  q.pop();
  EXPECT_TRUE(q.empty());
  EXPECT_FALSE(q.front(r));
}

TEST(send_queue, capacity_counts_headers_and_keeps_earlier_records) {
  s_send_queue q;
  // Leaves exactly header_size + 100 bytes free once big and its header are in.
  const size_t big = s_send_queue::capacity - s_send_queue::header_size - 100;
  const auto filler = bytes(big, 3);
  ASSERT_TRUE(q.push(1, false, filler.data(), filler.size()));
  const auto small = bytes(88, 9); // 88 + 12 fills the block exactly
  EXPECT_TRUE(q.push(2, false, small.data(), small.size()));
  EXPECT_EQ(q.used(), s_send_queue::capacity);
  // Even an empty payload needs a header, so a full block refuses it.
  EXPECT_FALSE(q.push(3, false, small.data(), 0));
  // Popping the big one makes room; the new record lands behind the waiting one.
  q.pop();
  const auto next = bytes(1000, 5);
  ASSERT_TRUE(q.push(4, false, next.data(), next.size()));
  s_send_record r;
  ASSERT_TRUE(q.front(r));
  EXPECT_EQ(r.destination, 2u);
  EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + r.size), small);
  q.pop();
  ASSERT_TRUE(q.front(r));
  EXPECT_EQ(r.destination, 4u);
  EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + r.size), next);
  // A record larger than the block never fits, whatever its size says.
  EXPECT_FALSE(q.push(5, false, nullptr, size_t(1) << 40));
}
