#pragma once
// A real packet store with a converter device on it and a listener that
// records what comes out, for the device's tests.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/recaster/s_recaster_device.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "storage/s_storage_packets.h"

namespace recaster_test {

using namespace s_core;
using namespace s_core::s_devices;

const uint32_t nma1 = fourcc("NMA1");

struct releaser {
  void operator()(i_ref* p) const { p->release(); }
};

// Records every packet it gets: the sentence of an "NMA1", the type of any
// other.
class s_listener final : public s_proto::i_listener_event_packet {
public:
  struct s_seen {
    uint32_t type;
    std::string sentence;
    std::wstring talker;
    std::wstring formatter;
    int32_t tag;
  };

  void on_packet(s_proto::i_packet* packet) override {
    s_seen seen{packet->get_type(), {}, {}, {}, packet->get_tag()};
    if (seen.type == nma1) {
      const auto* m = static_cast<const s_data::s_nmea_message_struct*>(packet->get_data());
      seen.sentence.assign(reinterpret_cast<const char*>(m->sentence.data), m->sentence.count);
      seen.talker = m->talker;
      seen.formatter = m->formatter;
    }
    {
      std::lock_guard lock(m_lock);
      m_seen.push_back(seen);
    }
    m_changed.notify_all();
  }

  // True once `count` packets satisfying `pred` have arrived; false after
  // five seconds.
  template <class P> bool wait_for(P pred, size_t count = 1) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
      size_t n = 0;
      for (const s_seen& s : m_seen)
        n += pred(s) ? 1 : 0;
      return n >= count;
    });
  }

  std::vector<s_seen> seen() {
    std::lock_guard lock(m_lock);
    return m_seen;
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<s_seen> m_seen;
};

inline s_device_entry recaster_entry(const wchar_t* to, std::initializer_list<const wchar_t*> ids) {
  s_config_node packs{L"packs", {{L"to", to}}, {}};
  for (const wchar_t* id : ids)
    packs.children.push_back({L"packet", {{L"id", id}}, {}});
  return {L"REC1", {L"device", {{L"id", L"REC1"}}, {packs}}};
}

// A real store, a device configured from `entry`, and a listener for the
// sentences it publishes. The listener also takes the inputs, after the
// device, so once it has seen an input the device has handled it.
class recaster_store_test : public testing::Test {
protected:
  void start(const s_device_entry& entry, std::initializer_list<uint32_t> inputs = {}) {
    device.reset(new s_recaster_device);
    device->configure(&entry);
    device->set_storage(store.get());
    store->add_listener(nma1, &out, 0xffffffffu);
    for (uint32_t type : inputs)
      store->add_listener(type, &out, 0xffffffffu);
  }

  template <class T> void put(s_proto::s_packet_type<T> type, const T& payload) {
    store->put_data(type, payload, 7);
  }

  // The sentences published once the inputs put so far (n of them) have been
  // handled: a marker sentence put after that comes after every one of them.
  std::vector<std::string> sentences_after(size_t inputs) {
    EXPECT_TRUE(out.wait_for([](const s_listener::s_seen& s) { return s.type != nma1; }, inputs));
    s_data::s_nmea_message_struct marker;
    marker.talker = L"ZZ";
    store->put_data(s_proto::packet_type::nma1, marker, 0);
    EXPECT_TRUE(out.wait_for([](const s_listener::s_seen& s) { return s.talker == L"ZZ"; }));
    std::vector<std::string> sentences;
    for (const auto& s : out.seen())
      if (s.type == nma1 && s.talker != L"ZZ")
        sentences.push_back(s.sentence);
    return sentences;
  }

  std::unique_ptr<s_proto::i_storage_packets, releaser> store{s_proto::create_storage_packets()};
  std::unique_ptr<s_recaster_device, releaser> device;
  s_listener out;

  // The device goes first, then the store and its dispatcher, then the listener.
  void TearDown() override {
    device.reset();
    store.reset();
  }
};

} // namespace recaster_test
