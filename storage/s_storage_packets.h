#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "shared/i_storage_packets.h"

namespace s_core::s_proto {

// Keeps up to ten undelivered packets of every type and hands each new one,
// on its own dispatcher thread, to the listeners whose type and mask match.
// While the dispatcher runs, a type whose ten all wait queues more, up to a
// second of echo lines: a dispatcher that a loaded machine holds back, or a
// listener that is slow for a moment, costs no packet. Only the ten are kept
// for recycling; a packet queued beyond them is freed once delivered.
// The packets of one delivery pass go out in ascending order of their type;
// the packets of one type go out in the order they were put, however slow a
// listener is, and each new one recycles the packet of its type that was
// delivered longest ago. A put takes its timestamp when it takes its slot, so
// the stamps of one type never go back in delivery order.
//
// Lock order: m_lock guards the slots, the listener list and the
// dispatcher's state, and comes last, after any lock of a caller (a device
// puts while holding its own). While it is held the store calls nothing
// outside itself but generate_timestamp: listeners run with it released;
// packets are made, overwritten and freed outside it. So a listener may call
// devices and the store from on_packet. remove_listener and the destructor
// wait for a call in progress: their callers must not hold a lock that
// on_packet takes.
class s_storage_packets final : public i_storage_packets {
public:
  // Packets of one type waiting at most: a second of lines at 1000 a second.
  static constexpr size_t pending_per_type = 1000;

  s_storage_packets() = default;
  // Ends the dispatcher (a call in progress finishes first) and releases
  // every stored packet. Not to be released from inside on_packet.
  ~s_storage_packets() override;

  using i_storage_packets::put_data;
  void add_listener(uint32_t type, i_listener_event_packet* listener, uint32_t mask) override;
  void remove_listener(uint32_t type, i_listener_event_packet* listener) override;
  void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) override;
  void put_packet(i_packet* packet) override;

private:
  static constexpr size_t slots_per_type = 10;

  enum class e_slot_state : uint8_t {
    free,    // may be recycled
    filling, // a producer makes its packet outside the lock
    pending, // waits for delivery, or is being delivered
  };

  struct s_packet_slot {
    i_packet* packet = nullptr; // one reference held by the store
    e_slot_state state = e_slot_state::free;
    uint64_t order = 0;  // when it was last taken among its type's slots; 0 never
    bool beyond = false; // beyond the ten: freed with its packet once delivered
  };

  // The first slots_per_type slots stay; the rest, added while all of them
  // wait, are taken off the end again once free. A deque, so that adding
  // never moves a slot that a put or a delivery holds.
  struct s_type_slots {
    std::deque<s_packet_slot> slots = std::deque<s_packet_slot>(slots_per_type);
    uint64_t last_order = 0; // the order given to the latest put of the type
  };

  struct s_listener_entry {
    i_listener_event_packet* listener; // not owned
    uint32_t type;
    uint32_t mask;
    uint64_t id; // increases in list order; a walk resumes after the last id it called
  };

  static s_packet_slot* oldest_free(s_type_slots& type_slots, bool may_queue);
  static s_packet_slot* next_to_deliver(s_type_slots& type_slots, uint64_t up_to);
  static bool unused(const s_type_slots& type_slots);
  static i_packet* make_packet(i_packet* old, uint32_t type, uint64_t stamp, const void* data, uint16_t size,
                               int32_t tag);
  i_packet* place(uint32_t type, i_packet* packet);
  void signal_data();
  std::thread start_dispatcher();
  void dispatch();
  void deliver_pass(std::unique_lock<std::mutex>& lock);
  void deliver(std::unique_lock<std::mutex>& lock, uint32_t type, s_type_slots& type_slots,
               s_packet_slot& slot);
  const s_listener_entry* next_listener(uint32_t type, uint64_t after, uint64_t newest) const;
  bool on_dispatcher_thread() const { return std::this_thread::get_id() == m_thread.get_id(); }

  std::map<uint32_t, s_type_slots> m_slots; // a type stays once a packet of it was kept
  std::vector<s_listener_entry> m_listeners;
  uint64_t m_next_id = 1;
  std::thread m_thread;   // joined by the next start, a waiting remover or the destructor
  bool m_running = false; // the dispatcher has not yet decided to end
  bool m_data = false;    // new packets since the dispatcher last looked
  i_listener_event_packet* m_calling = nullptr;
  uint64_t m_call_count = 0;
  std::mutex m_lock;
  std::condition_variable m_wake; // to the dispatcher: data, or the list emptied
  std::condition_variable m_idle; // from the dispatcher: a call returned, or it ended
};

// The store as the main controller, the tray relay and the configuration
// utility create it: count 1, no listeners, no dispatcher. Null when memory
// runs out.
i_storage_packets* create_storage_packets();

} // namespace s_core::s_proto
