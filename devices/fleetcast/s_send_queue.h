#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>

#include "devices/pingnode/input_log_limiter.h"

namespace s_core {

// How much a send queue holds before it drops.
struct s_send_limits {
  size_t bytes = size_t(4) << 20;
  size_t buffers = 2048;
};

// The buffers a transport has been given, cut into pieces of at most 1470
// bytes that leave one at a time, in order: the pieces of one buffer are never
// interleaved with another's. Buffers are pushed from any thread; pieces are
// taken and completed on the transport's writing thread.
//
// Bounded: over its limits the queue drops whole buffers that are not being
// written, the oldest expendable ones (echo lines) first, then the oldest of
// the others, and logs the drops.
//
// Lock order: m_lock comes after the sharing device's lock and is the last
// lock taken (nothing is called while it is held but the log).
class s_send_queue {
public:
  static constexpr size_t piece_size = 1470;

  enum class e_pushed : uint8_t {
    start_writer, // the queue was idle: the caller starts taking pieces
    writer_busy,  // the running writer will get to it
    refused,      // no memory for the copy
  };

  explicit s_send_queue(s_send_limits limits = {});
  virtual ~s_send_queue() = default;
  s_send_queue(const s_send_queue&) = delete;
  s_send_queue& operator=(const s_send_queue&) = delete;

  e_pushed push(const void* data, size_t size, bool expendable);
  // The same, then `start_writer` when the queue was idle (it hands the
  // writer to the writing thread). False when the copy cannot be made.
  template <class F> bool push_and_start(const void* data, size_t size, bool expendable, F start_writer) {
    const e_pushed pushed = push(data, size, expendable);
    if (pushed == e_pushed::start_writer)
      start_writer();
    return pushed != e_pushed::refused;
  }

  // The next piece to write, valid until piece_done; empty when nothing is
  // left, which makes the queue idle (the next push starts the writer again).
  std::span<const uint8_t> next_piece();
  // The piece from next_piece has been written, or failed: then the rest of
  // its buffer is dropped (a frame cut short is useless to a receiver) and the
  // queue goes on with the next buffer.
  void piece_done(bool failed);

  size_t queued_buffers() const;
  size_t queued_bytes() const;
  // The count of drops left out of the log, once a minute.
  void flush_log();

private:
  struct s_item {
    std::unique_ptr<uint8_t[]> data;
    size_t size;
    size_t offset; // next byte to write
    bool expendable;
  };

  void make_room(size_t size);
  void drop_front();

  const s_send_limits m_limits;
  mutable std::mutex m_lock; // guards what follows
  std::deque<s_item> m_items;
  size_t m_bytes = 0;
  size_t m_piece = 0;     // size of the piece being written; 0 when none
  bool m_writing = false; // a writer is taking pieces
  s_devices::s_input_log_limiter m_log;
};

} // namespace s_core
