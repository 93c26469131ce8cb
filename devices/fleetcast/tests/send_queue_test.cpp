// The send queue without a socket: pieces, order, failures and its bounds.
#include <gtest/gtest.h>

#include <numeric>

#include "devices/fleetcast/s_send_queue.h"
#include "devices/fleetcast/tests/golden_frames.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using fleetcast_test::bytes;
using fleetcast_test::joined;

namespace {

// Byte i holds first + i and wraps past 255, so every buffer's content is unique to its position
// and start, and a misplaced or stale piece shows up in the comparisons.
bytes numbered(size_t size, uint8_t first) {
  bytes b(size);
  std::iota(b.begin(), b.end(), first);
  return b;
}

// Takes pieces as a writer would until the queue is idle; `fail_at` makes
// that piece's write fail.
std::vector<bytes> drain(s_send_queue& queue, size_t fail_at = SIZE_MAX) {
  std::vector<bytes> written;
  // n counts the pieces taken, and the loop stops at the first empty span, which is how the queue
  // shows it is idle.
  for (size_t n = 0;; ++n) {
    const std::span<const uint8_t> piece = queue.next_piece();
    if (piece.empty())
      return written;
    if (n != fail_at)
      written.emplace_back(piece.begin(), piece.end());
    // The failing piece is left out of `written`, but piece_done is still called (with true) so
    // the queue can move past it.
    queue.piece_done(n == fail_at);
  }
}

} // namespace

TEST(send_queue, a_frame_leaves_in_pieces_of_1470_bytes_in_order) {
  s_send_queue queue;
  // 3016 bytes split as 1470 + 1470 + 76.
  const bytes frame = numbered(3016, 0);
  EXPECT_EQ(queue.push(frame.data(), frame.size(), false), s_send_queue::e_pushed::start_writer);
  const std::vector<bytes> written = drain(queue);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0].size(), 1470u);
  EXPECT_EQ(written[1].size(), 1470u);
  EXPECT_EQ(written[2].size(), 76u);
  EXPECT_EQ(joined(written), frame);
  EXPECT_EQ(queue.queued_bytes(), 0u);
  // Idle again: the next push starts the writer anew.
  EXPECT_EQ(queue.push(frame.data(), 10, false), s_send_queue::e_pushed::start_writer);
}

TEST(send_queue, buffers_pushed_while_one_is_written_follow_it_whole) {
  s_send_queue queue;
  const bytes first = numbered(2000, 0), second = numbered(1500, 100);
  ASSERT_EQ(queue.push(first.data(), first.size(), false), s_send_queue::e_pushed::start_writer);
  // Taking a piece before the second push keeps the writer busy, so that push answers writer_busy
  // instead of start_writer.
  const std::span<const uint8_t> piece = queue.next_piece();
  const bytes first_piece(piece.begin(), piece.end());
  // The copy is the queue's own: the caller's buffer may change at once.
  bytes reused = second;
  EXPECT_EQ(queue.push(reused.data(), reused.size(), false), s_send_queue::e_pushed::writer_busy);
  // The queue already holds its own copy, so zeroing the caller's buffer leaves the second
  // buffer's pieces unchanged.
  std::fill(reused.begin(), reused.end(), 0);
  queue.piece_done(false);
  const std::vector<bytes> rest = drain(queue);
  // Pieces never span buffers: the remaining 530 bytes of the first buffer, then 1470 + 30 bytes
  // of the second.
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_EQ(joined({first_piece, rest[0]}), first);
  EXPECT_EQ(joined({rest[1], rest[2]}), second);
}

TEST(send_queue, a_failed_piece_drops_the_rest_of_its_frame_and_the_queue_goes_on) {
  s_send_queue queue;
  const bytes first = numbered(3016, 0), second = numbered(200, 7);
  queue.push(first.data(), first.size(), false);
  queue.push(second.data(), second.size(), false);
  // The second piece of the first frame fails, so its 76-byte last piece is skipped too, and the
  // second buffer then goes out whole.
  const std::vector<bytes> written = drain(queue, 1);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], bytes(first.begin(), first.begin() + 1470));
  EXPECT_EQ(written[1], second);
  EXPECT_EQ(queue.queued_buffers(), 0u);
}

TEST(send_queue, a_full_queue_drops_the_oldest_echo_lines_first_then_the_oldest_others) {
  s_test::s_log_capture log;
  s_send_queue queue(s_send_limits{10000, 4});
  const bytes in_flight = numbered(3000, 1), state = numbered(100, 2), echo1 = numbered(2000, 3),
              echo2 = numbered(2000, 4), position = numbered(100, 5), echo3 = numbered(2000, 6),
              position2 = numbered(100, 7), state2 = numbered(100, 8);
  // The third argument marks an echo line; only the three echo buffers and this in-flight one pass
  // true.
  queue.push(in_flight.data(), in_flight.size(), true);
  const std::span<const uint8_t> piece = queue.next_piece(); // being written: never dropped
  const bytes first_piece(piece.begin(), piece.end());
  queue.push(state.data(), state.size(), false);
  queue.push(echo1.data(), echo1.size(), true);
  queue.push(echo2.data(), echo2.size(), true);
  // At most 7200 bytes are ever queued, below 10000, so every drop here comes from the buffer
  // count.
  queue.push(position.data(), position.size(), false);   // five buffers: echo1 goes
  queue.push(echo3.data(), echo3.size(), true);          // echo2 goes
  queue.push(position2.data(), position2.size(), false); // echo3 goes
  EXPECT_EQ(queue.queued_buffers(), 4u);
  // No echo line left but the one being written: the oldest other goes.
  queue.push(state2.data(), state2.size(), false);
  queue.piece_done(false);
  const std::vector<bytes> rest = drain(queue);
  ASSERT_EQ(rest.size(), 5u);
  EXPECT_EQ(joined({first_piece, rest[0], rest[1]}), in_flight);
  EXPECT_EQ(rest[2], position);
  EXPECT_EQ(rest[3], position2);
  EXPECT_EQ(rest[4], state2);
  // Four frames were dropped, yet the message is expected only once.
  EXPECT_EQ(log.count("Network sharing send queue full, the oldest frame dropped"), 1u) << log.text();
}
