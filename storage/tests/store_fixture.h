#pragma once
// Helpers of the packet store tests: a store held by a smart pointer,
// producers of small payloads, and a listener that records what it gets.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "shared/fourcc.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_navigation.h"
#include "storage/s_storage_packets.h"

namespace storage_test {

using namespace s_core::s_proto;
using s_core::fourcc;

struct releaser {
  void operator()(s_core::i_ref* p) const { p->release(); }
};
using store_ptr = std::unique_ptr<i_storage_packets, releaser>;
using packet_ptr = std::unique_ptr<i_packet, releaser>;

inline store_ptr make_store() {
  return store_ptr(create_storage_packets());
}

const uint32_t pos1 = fourcc("POS1");
const uint32_t dat1 = fourcc("DAT1");
const uint32_t tme1 = fourcc("TME1");

// A position whose latitude repeats the tag, so a reader can tell a packet
// that was overwritten under it.
inline void put_position(i_storage_packets& store, int32_t tag) {
  s_core::s_data::s_position_struct p;
  p.formatter = L"RMC";
  p.latitude = tag;
  store.put_data(packet_type::pos1, p, tag);
}

inline double latitude_of(i_packet* p) {
  return static_cast<s_core::s_data::s_position_struct*>(p->get_data())->latitude;
}

// A default payload of the type.
template <class T> void put_default(i_storage_packets& store, s_packet_type<T> type, int32_t tag = 0) {
  store.put_data(type, T{}, tag);
}

// Records type and tag of every packet it gets; `action`, when set, runs
// first, on the dispatcher thread, so a wait for n packets also waits for n
// actions.
class s_recorder : public i_listener_event_packet {
public:
  // Tests derive from it (a recorder that stalls).
  virtual ~s_recorder() = default;

  struct s_seen {
    uint32_t type;
    int32_t tag;
    bool operator==(const s_seen&) const = default;
  };

  void on_packet(i_packet* packet) override {
    if (action)
      action(packet);
    {
      std::lock_guard lock(m_lock);
      m_seen.push_back({packet->get_type(), packet->get_tag()});
    }
    m_changed.notify_all();
  }

  // True once at least `count` packets arrived; false after five seconds.
  bool wait_for(size_t count) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_seen.size() >= count; });
  }

  std::vector<s_seen> seen() {
    std::lock_guard lock(m_lock);
    return m_seen;
  }

  std::vector<int32_t> tags() {
    std::vector<int32_t> out;
    for (const s_seen& s : seen())
      out.push_back(s.tag);
    return out;
  }

  std::vector<uint32_t> types() {
    std::vector<uint32_t> out;
    for (const s_seen& s : seen())
      out.push_back(s.type);
    return out;
  }

  std::function<void(i_packet*)> action;

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<s_seen> m_seen;
};

} // namespace storage_test
