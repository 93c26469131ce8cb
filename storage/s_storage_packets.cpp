#include "storage/s_storage_packets.h"

#include <algorithm>
#include <exception>
#include <new>

namespace s_core::s_proto {

s_storage_packets::~s_storage_packets() {
  std::thread finished;
  {
    std::unique_lock lock(m_lock);
    m_listeners.clear();
    m_wake.notify_one();
    m_idle.wait(lock, [this] { return !m_running; });
    finished = std::move(m_thread);
  }
  if (finished.joinable())
    finished.join();
  for (auto& [type, type_slots] : m_slots)
    for (s_packet_slot& slot : type_slots.slots)
      safe_release(slot.packet);
}

void s_storage_packets::add_listener(uint32_t type, i_listener_event_packet* listener, uint32_t mask) {
  if (!listener)
    return;
  std::thread finished;
  {
    std::lock_guard lock(m_lock);
    m_listeners.push_back({listener, type, mask, m_next_id++});
    // A dispatcher that has not yet decided to end sees the list non-empty
    // and stays: adding cancels a stop still pending.
    if (!m_running)
      finished = start_dispatcher();
  }
  if (finished.joinable())
    finished.join();
}

void s_storage_packets::remove_listener(uint32_t type, i_listener_event_packet* listener) {
  std::thread finished;
  {
    std::unique_lock lock(m_lock);
    const auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [&](const s_listener_entry& e) {
      return e.type == type && e.listener == listener;
    });
    if (it == m_listeners.end())
      return;
    m_listeners.erase(it);
    if (m_listeners.empty())
      m_wake.notify_one();
    // On the dispatcher thread the call in progress is the caller's own, and
    // an emptied list ends the dispatcher once that call returns.
    if (on_dispatcher_thread())
      return;
    const uint64_t call = m_call_count;
    m_idle.wait(lock, [&] { return m_calling != listener || m_call_count != call; });
    m_idle.wait(lock, [this] { return !m_running || !m_listeners.empty(); });
    if (!m_running)
      finished = std::move(m_thread);
  }
  if (finished.joinable())
    finished.join();
}

void s_storage_packets::put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) {
  // The factory takes 16-bit sizes: a larger one must not wrap onto a valid one.
  if (size > UINT16_MAX) {
    signal_data();
    return;
  }
  s_type_slots* type_slots = nullptr;
  s_packet_slot* slot = nullptr;
  s_packet_slot was;
  uint64_t stamp = 0;
  {
    std::lock_guard lock(m_lock);
    try {
      type_slots = &m_slots.try_emplace(type).first->second;
    } catch (const std::bad_alloc&) {
    }
    if (type_slots && (slot = oldest_free(*type_slots, m_running))) {
      was = *slot;
      slot->state = e_slot_state::filling;
      slot->order = ++type_slots->last_order;
      stamp = generate_timestamp();
    } else {
      m_data = true; // dropped, as all of its type wait: a pass still looks
    }
  }
  if (!slot) {
    m_wake.notify_one();
    return;
  }
  i_packet* made = make_packet(was.packet, type, stamp, data, uint16_t(size), tag);
  i_packet* drop = nullptr;
  {
    std::lock_guard lock(m_lock);
    if (made) {
      drop = made != was.packet ? was.packet : nullptr;
      slot->packet = made;
      slot->state = e_slot_state::pending;
    } else {
      *slot = was; // free, with its previous packet
      // A type the factory does not make leaves no trace.
      if (unused(*type_slots))
        m_slots.erase(type);
    }
    m_data = true;
  }
  m_wake.notify_one();
  if (drop)
    drop->release();
}

void s_storage_packets::put_packet(i_packet* packet) {
  if (!packet)
    return;
  const uint32_t type = packet->get_type();
  packet->add_ref();
  i_packet* drop;
  {
    std::lock_guard lock(m_lock);
    drop = place(type, packet);
    m_data = true;
  }
  m_wake.notify_one();
  if (drop)
    drop->release();
}

// The free slot of the ten delivered longest ago (slots never used count as
// oldest); when all ten wait, a free one beyond them, or, while `may_queue`,
// a new one up to pending_per_type; null when none.
s_storage_packets::s_packet_slot* s_storage_packets::oldest_free(s_type_slots& type_slots, bool may_queue) {
  std::deque<s_packet_slot>& slots = type_slots.slots;
  s_packet_slot* oldest = nullptr;
  for (size_t i = 0; i < slots_per_type; ++i)
    if (slots[i].state == e_slot_state::free && (!oldest || slots[i].order < oldest->order))
      oldest = &slots[i];
  if (oldest)
    return oldest;
  for (size_t i = slots_per_type; i < slots.size(); ++i)
    if (slots[i].state == e_slot_state::free)
      return &slots[i];
  if (!may_queue || slots.size() >= pending_per_type)
    return nullptr;
  try {
    s_packet_slot& added = slots.emplace_back();
    added.beyond = true;
    return &added;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The earliest put of the type, up to order `up_to`, that waits for delivery;
// null when there is none, or when an earlier put is still being made, which
// must go out first.
s_storage_packets::s_packet_slot* s_storage_packets::next_to_deliver(s_type_slots& type_slots,
                                                                     uint64_t up_to) {
  s_packet_slot* next = nullptr;
  for (s_packet_slot& slot : type_slots.slots)
    if (slot.state != e_slot_state::free && slot.order <= up_to && (!next || slot.order < next->order))
      next = &slot;
  return next && next->state == e_slot_state::pending ? next : nullptr;
}

bool s_storage_packets::unused(const s_type_slots& type_slots) {
  return std::all_of(type_slots.slots.begin(), type_slots.slots.end(), [](const s_packet_slot& slot) {
    return !slot.packet && slot.state == e_slot_state::free;
  });
}

// Outside the lock, on a slot reserved for the caller: nobody can take a new
// reference to `old` meanwhile, so a count of 1 means the store alone holds it.
i_packet* s_storage_packets::make_packet(i_packet* old, uint32_t type, uint64_t stamp, const void* data,
                                         uint16_t size, int32_t tag) {
  i_packet* made;
  if (!old)
    made = create_packet(type, stamp, data, size);
  else if (old->ref_count() == 1)
    made = reuse_packet(old, stamp, data, size);
  else // a holder still reads it: a fresh packet takes its place, as overwriting needs a payload
    made = data ? create_packet(type, stamp, data, size) : nullptr;
  if (made)
    made->set_tag(tag);
  return made;
}

// Under the lock: puts `packet` (whose reference passes to the store) into
// the oldest free slot of its type. Returns what the caller must release: the
// slot's previous packet, or `packet` itself when it is not kept.
i_packet* s_storage_packets::place(uint32_t type, i_packet* packet) {
  s_type_slots* type_slots;
  try {
    type_slots = &m_slots.try_emplace(type).first->second;
  } catch (const std::bad_alloc&) {
    return packet;
  }
  s_packet_slot* slot = oldest_free(*type_slots, m_running);
  if (!slot)
    return packet;
  i_packet* previous = slot->packet;
  slot->packet = packet;
  slot->state = e_slot_state::pending;
  slot->order = ++type_slots->last_order;
  return previous;
}

void s_storage_packets::signal_data() {
  {
    std::lock_guard lock(m_lock);
    m_data = true;
  }
  m_wake.notify_one();
}

// Under the lock. Returns the thread of a dispatcher that has ended, for the
// caller to join once the lock is released.
std::thread s_storage_packets::start_dispatcher() {
  std::thread finished = std::move(m_thread);
  // Packets that wait already go out with the next one put.
  m_data = false;
  try {
    m_thread = std::thread(&s_storage_packets::dispatch, this);
    m_running = true;
  } catch (const std::exception&) { // std::system_error, std::bad_alloc
    // No dispatcher: packets stay in their slots until a later start.
  }
  return finished;
}

void s_storage_packets::dispatch() {
  std::unique_lock lock(m_lock);
  // The end is decided here, under the lock, on an empty list: a listener
  // removed and added again from on_packet, or by two threads in a row,
  // never leaves the store without a dispatcher.
  while (!m_listeners.empty()) {
    if (!m_data) {
      m_wake.wait(lock);
      continue;
    }
    m_data = false;
    deliver_pass(lock);
  }
  m_running = false;
  m_idle.notify_all();
}

// One walk over the types in ascending order, each type's waiting packets in
// the order they were put. A packet is delivered with the lock released; its
// slot stays pending until every listener has had it, so no producer
// recycles it meanwhile. A packet put during the walk goes out in this pass
// when its type lies ahead, otherwise in the next one, so a busy producer
// cannot hold the walk on its type. Ends early when the list empties: what is
// left waits for the next dispatcher, as packets put while none runs do.
void s_storage_packets::deliver_pass(std::unique_lock<std::mutex>& lock) {
  uint64_t from = 0; // the lowest type still to walk; past the last type at 2^32
  while (!m_listeners.empty() && from <= UINT32_MAX) {
    const auto it = m_slots.lower_bound(uint32_t(from));
    if (it == m_slots.end())
      return;
    // A type that has kept a packet is never erased, so the entry outlives
    // the unlocked deliveries.
    const uint32_t type = it->first;
    s_type_slots& type_slots = it->second;
    const uint64_t up_to = type_slots.last_order;
    while (!m_listeners.empty()) {
      s_packet_slot* slot = next_to_deliver(type_slots, up_to);
      if (!slot)
        break;
      deliver(lock, type, type_slots, *slot);
    }
    from = uint64_t(type) + 1;
  }
}

// Calls every matching listener with the slot's packet, then frees the slot
// (a slot beyond the ten with its packet, and taken off the end when it can be).
void s_storage_packets::deliver(std::unique_lock<std::mutex>& lock, uint32_t type, s_type_slots& type_slots,
                                s_packet_slot& slot) {
  i_packet* packet = slot.packet;
  packet->add_ref();
  // Listeners added while this packet goes out start with the next one: a
  // listener that re-subscribes itself in on_packet is not called again.
  const uint64_t newest = m_next_id - 1;
  for (const s_listener_entry* entry = next_listener(type, 0, newest); entry;) {
    const uint64_t called = entry->id;
    i_listener_event_packet* listener = entry->listener;
    m_calling = listener;
    ++m_call_count;
    lock.unlock();
    listener->on_packet(packet);
    lock.lock();
    m_calling = nullptr;
    m_idle.notify_all();
    // Entries removed meanwhile are gone.
    entry = next_listener(type, called, newest);
  }
  slot.state = e_slot_state::free;
  if (!slot.beyond) {
    packet->release(); // never the last: the slot keeps its reference
    return;
  }
  slot.packet = nullptr;
  std::deque<s_packet_slot>& slots = type_slots.slots;
  while (slots.size() > slots_per_type && slots.back().state == e_slot_state::free && !slots.back().packet)
    slots.pop_back();
  lock.unlock();
  packet->release();
  packet->release(); // the slot's reference: frees it
  lock.lock();
}

// The first entry with an id in (after, newest], in list order, that takes `type`.
const s_storage_packets::s_listener_entry* s_storage_packets::next_listener(uint32_t type, uint64_t after,
                                                                            uint64_t newest) const {
  auto it = std::upper_bound(m_listeners.begin(), m_listeners.end(), after,
                             [](uint64_t id, const s_listener_entry& e) { return id < e.id; });
  for (; it != m_listeners.end() && it->id <= newest; ++it)
    if ((it->mask & it->type) == (it->mask & type))
      return &*it;
  return nullptr;
}

i_storage_packets* create_storage_packets() {
  return new (std::nothrow) s_storage_packets();
}

} // namespace s_core::s_proto
