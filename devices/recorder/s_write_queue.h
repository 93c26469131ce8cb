#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "shared/i_packet.h"

namespace s_core::s_recorder {

// What a record writer's thread is asked to do, in the order it was asked:
// write a packet (a record, or an initial packet as a record), file a mark,
// or run a command (start, finish, ...) whose caller waits for it.
struct s_write_job {
  enum class e_kind : uint8_t { record, initial, mark, command };
  e_kind kind = e_kind::record;
  // record, initial, mark: a copy of the packet with one reference, which
  // the job's taker releases.
  s_proto::i_packet* packet = nullptr;
  uint64_t bytes = 0; // a record's archive size, counted against the bound
  // command: runs on the writer's thread; true asks for the stop event.
  std::function<bool()> command;
  uint64_t serial = 0; // command: done() with it wakes its caller
};

// The queue between the packet store's dispatcher (and the application's
// commands) and a record writer's thread. Records are bounded in bytes,
// each with what its job and copy cost besides, so a burst of small records
// (ship data caught up at once) has the room of a few long lines: beyond the
// bound a record is dropped and counted, so the dispatcher never waits for
// the disk or for compression. Marks, initial
// packets and commands are few; they have a bound of their own, far above
// what an operator makes.
//
// Its lock is the innermost of a writer's: nothing is called while it is
// held.
class s_write_queue {
public:
  static constexpr size_t max_small_jobs = 4096;
  // What a queued record costs besides its archive form: the job, the
  // packet's copy and the allocator's share.
  static constexpr uint64_t record_overhead = 256;

  explicit s_write_queue(uint64_t max_bytes) : m_max_bytes(max_bytes) {}
  // Releases the packets of jobs nobody took.
  ~s_write_queue();
  s_write_queue(const s_write_queue&) = delete;
  s_write_queue& operator=(const s_write_queue&) = delete;

  enum class e_take : uint8_t { taken, dropped, stopped };
  // Whether a record of `bytes` would be taken now; a record that would not
  // is counted as dropped, so the caller need not copy it at all, and
  // `waiting` says how many bytes of records wait for the writer then.
  // Nothing is taken, nor counted, once the queue has stopped.
  e_take take_record(uint64_t bytes, uint64_t& waiting);
  // Queues a job: a record after take_record said yes; any other kind
  // within its own bound. False (and the packet released) when the queue
  // has stopped or a mark or initial packet is past its bound.
  bool push(s_write_job job);
  // Queues a command; its serial for wait_done.
  uint64_t push_command(std::function<bool()> command);
  void wait_done(uint64_t serial);

  // For the writer's thread: the next job, waiting for one; false once the
  // queue has stopped and is empty.
  bool pop(s_write_job& job);
  // The command of `serial` has run.
  void done(uint64_t serial);
  // No more jobs are taken; pop drains what is queued and then says false.
  void stop();

  // Records dropped since the last call.
  uint64_t take_dropped();

private:
  const uint64_t m_max_bytes;
  std::mutex m_lock;              // guards what follows; both waits use it
  std::condition_variable m_wake; // to the writer: a job, or the stop
  std::condition_variable m_done; // to callers of commands
  std::deque<s_write_job> m_jobs;
  uint64_t m_bytes = 0; // of the records queued, with their overhead
  size_t m_small = 0;   // other jobs queued
  uint64_t m_serial = 0;
  uint64_t m_done_serial = 0;
  uint64_t m_dropped = 0;
  bool m_stopped = false;
};

} // namespace s_core::s_recorder
