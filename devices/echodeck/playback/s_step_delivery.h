#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/stoppable_thread.h"
#include "shared/i_storage_packets.h"

namespace s_core::s_devices {

// Keeps a player's steps apart in the packet store. The store hands out the
// packets of one delivery pass in ascending order of their type: a step put
// while the packets of the step before still wait would have its echo lines
// ("SC1n") go out before the time and ship data ("TME1", ...) recorded with
// the ping before them, and the clock would trail the picture by every step
// that piled up behind a busy dispatcher. A player puts its steps through
// this store and waits, before the next step, until the store has handed
// out the packets the step put.
//
// A packet the store drops is never handed out: a wait ends after
// max_wait_ms, and after one that ended so, steps go on without waiting
// until a packet put is seen handed out again (a store that delivers
// nothing holds playing back once).
//
// Threads: puts and waits on the play thread, on_packet on the store's
// dispatcher. m_lock is a leaf. It is a member of its player and never
// released by reference counting.
class s_step_delivery final : public s_proto::i_storage_packets, public s_proto::i_listener_event_packet {
public:
  static constexpr unsigned max_wait_ms = 1000;

  s_step_delivery() = default;
  // Leaves the store it watches.
  ~s_step_delivery() override { watch(nullptr); }

  // The store the packets go to, watched for their delivery (every type);
  // null leaves it. Not from the store's dispatcher thread.
  void watch(s_proto::i_storage_packets* store);

  void add_listener(uint32_t type, s_proto::i_listener_event_packet* listener, uint32_t mask) override;
  void remove_listener(uint32_t type, s_proto::i_listener_event_packet* listener) override;
  // Passed on; not waited for (the marks replayed with a step).
  void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) override;
  // Passed on, and waited for by the next wait_delivered.
  void put_packet(s_proto::i_packet* packet) override;

  // Until the packets put since the last wait are handed out, `thread` is
  // asked to stop, or max_wait_ms have passed.
  void wait_delivered(const s_platform::s_stoppable_thread& thread);

  void on_packet(s_proto::i_packet* packet) override;

private:
  void last_release() override {}

  s_proto::i_storage_packets* m_store = nullptr; // play thread and watch()
  std::mutex m_lock;                             // leaf: guards what follows
  std::condition_variable m_handed_out;
  // Put and not yet handed out; compared, never used.
  std::vector<const s_proto::i_packet*> m_waiting;
  bool m_waits = true; // false after a wait that ran out, until a delivery is seen
};

} // namespace s_core::s_devices
