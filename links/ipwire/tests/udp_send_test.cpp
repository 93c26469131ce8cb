/*
 * Drives s_udp_send against loopback peers bound to send_port, to which it sends at each record's
 * queued address. Queued records leave as datagrams of at most 1500 bytes and keep their queue
 * order and destinations. When the send queue is full, new records are refused while the earlier
 * ones still go out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "links/ipwire/s_udp_send.h"
#include "links/ipwire/tests/udp_peer.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_io;
using s_test::address_of;
using s_test::payload;
using s_test::s_udp_peer;
using s_test::send_port;

TEST(sending, records_leave_in_1500_byte_datagrams_without_an_empty_tail) {
  s_udp_peer transceiver("127.0.0.7", send_port);
  ASSERT_TRUE(transceiver.bound());
  s_udp_send tx(send_port);
  ASSERT_TRUE(tx.start());
  // A record is cut into full 1500-byte datagrams plus the rest: 3200 gives 1500, 1500, 200, while
  // 3000 and 1500 end on a full datagram with no empty one after.
  const struct {
    size_t size;
    std::vector<size_t> datagrams;
  } rows[] = {
      {64, {64}}, {3200, {1500, 1500, 200}}, {3000, {1500, 1500}}, {1500, {1500}}, {1501, {1500, 1}},
  };
  for (const auto& r : rows) {
    // Seeding by size makes each row's bytes differ, so a datagram left from an earlier row fails
    // the joined compare.
    const auto data = payload(r.size, uint8_t(r.size));
    ASSERT_TRUE(tx.queue(address_of("127.0.0.7"), false, data.data(), data.size()));
    std::vector<uint8_t> joined;
    // receive_record waits long until the record's bytes are in, then 300 ms for extras, so an
    // empty tail would show as a trailing 0.
    EXPECT_EQ(transceiver.receive_record(r.size, &joined), r.datagrams) << r.size;
    EXPECT_EQ(joined, data) << r.size;
  }
}

TEST(sending, records_of_several_writers_keep_their_order_and_destinations) {
  s_udp_peer one("127.0.0.7", send_port), two("127.0.0.8", send_port);
  s_udp_send tx(send_port);
  for (uint8_t i = 0; i < 20; ++i) {
    const auto data = payload(10 + i, i);
    ASSERT_TRUE(tx.queue(address_of(i % 2 ? "127.0.0.8" : "127.0.0.7"), false, data.data(), data.size()));
  }
  ASSERT_TRUE(tx.start()); // records queued before the thread ran go out too
  for (uint8_t i = 0; i < 20; ++i) {
    std::vector<uint8_t> d;
    ASSERT_TRUE((i % 2 ? two : one).receive(d)) << int(i);
    EXPECT_EQ(d, payload(10 + i, i));
  }
}

TEST(sending, a_full_queue_drops_new_records_and_still_sends_the_earlier_ones) {
  s_test::s_log_capture log;
  s_udp_peer transceiver("127.0.0.7", send_port);
  // Takes the filler, never read: what overflows its buffer is dropped
  // quietly, so no burst depends on a reader keeping up.
  s_udp_peer sink("127.0.0.9", send_port);
  ASSERT_TRUE(transceiver.bound() && sink.bound());
  s_udp_send tx(send_port);
  // Not started yet, so nothing drains: the first and the last record that
  // fit go to the transceiver, the filler between them elsewhere.
  const auto first = payload(10, 1), last = payload(10, 2), refused = payload(1, 3);
  ASSERT_TRUE(tx.queue(address_of("127.0.0.7"), false, first.data(), first.size()));
  // After the fillers, room is left for exactly one more record the size of first.
  size_t room = s_send_queue::capacity - 2 * (s_send_queue::header_size + first.size());
  while (room > 0) {
    // Each filler costs min(room, 2500) in all, header included, so room falls by exactly that
    // each pass and ends at zero.
    const size_t size = std::min<size_t>(room, 2500) - s_send_queue::header_size;
    const auto filler = payload(size, 0);
    ASSERT_TRUE(tx.queue(address_of("127.0.0.9"), false, filler.data(), filler.size())) << room;
    room -= s_send_queue::header_size + size;
  }
  ASSERT_TRUE(tx.queue(address_of("127.0.0.7"), false, last.data(), last.size()));
  EXPECT_FALSE(tx.queue(address_of("127.0.0.7"), false, refused.data(), refused.size()));
  // A second refusal in a row adds no second log line.
  EXPECT_FALSE(tx.queue(address_of("127.0.0.7"), false, refused.data(), refused.size()));
  EXPECT_EQ(log.count("UDP send queue of port 40500 is full, records are dropped"), 1u) << log.text();

  // Only now does the thread drain the queue; the fillers go to the unread sink, so the
  // transceiver gets first, then last, then nothing within 300 ms.
  EXPECT_TRUE(tx.start());
  std::vector<uint8_t> d;
  ASSERT_TRUE(transceiver.receive(d));
  EXPECT_EQ(d, first);
  ASSERT_TRUE(transceiver.receive(d));
  EXPECT_EQ(d, last);
  EXPECT_FALSE(transceiver.receive(d, 300));
}
