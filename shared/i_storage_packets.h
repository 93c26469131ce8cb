#pragma once
#include <cstdint>

#include "shared/i_packet.h"
#include "shared/i_ref.h"
#include "shared/packet_types.h"

// The packet store: producers put payloads or ready packets in, one
// dispatcher thread hands every new packet to the listeners of its type.
namespace s_core::s_proto {

// Implemented by panels, devices, the application and the hosts. The store
// does not count references on listeners: a listener stays alive until its
// remove_listener has returned.
class i_listener_event_packet {
public:
  // Called on the store's dispatcher thread, with no store lock held. The
  // packet is lent for the call; keep it only with add_ref, and never expect
  // a kept packet to change: the store recycles only packets nobody holds.
  virtual void on_packet(i_packet* packet) = 0;

protected:
  ~i_listener_event_packet() = default;
};

class i_storage_packets : public i_ref {
public:
  // The listener gets every packet whose type t satisfies
  // (mask & type) == (mask & t): mask 0xFFFFFFFF takes exactly `type`,
  // mask 0 every type. Adding the same listener twice calls it twice.
  virtual void add_listener(uint32_t type, i_listener_event_packet* listener, uint32_t mask) = 0;
  // Removes the first entry with this type and listener (the mask is not
  // compared). Once it returns the entry is not called again; from any thread
  // but the dispatcher's it also waits for a call to that listener in
  // progress, so the caller must not hold a lock that on_packet takes.
  virtual void remove_listener(uint32_t type, i_listener_event_packet* listener) = 0;
  // A new packet of `type` made from a copy of the payload (`size` is the
  // byte size of the type's payload structure) with a fresh timestamp and
  // `tag`. Dropped without a trace when the payload does not fit the type or
  // too many packets of the type are still waiting for delivery (ten while no
  // listener is subscribed; while the dispatcher runs, a second's worth).
  virtual void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) = 0;
  // The same for a producer that knows its type (packet_types.h): a payload
  // of another structure does not compile. The untyped form stays for those
  // that learn the type at run time, such as archive readers.
  template <class T> void put_data(s_packet_type<T> type, const T& payload, int32_t tag) {
    put_data(type.code, &payload, uint32_t(sizeof payload), tag);
  }
  // Publishes a ready packet as it is (its timestamp and tag stay); the store
  // adds a reference of its own. Not kept when too many of its type are
  // waiting, as for put_data.
  virtual void put_packet(i_packet* packet) = 0;
};

} // namespace s_core::s_proto
