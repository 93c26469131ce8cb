#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/recaster/s_recaster_device.h"
#include "platform/dynlib.h"
#include "shared/device_module.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "shared/s_variant.h"
#include "storage/s_storage_packets.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices;

namespace {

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

  // True once a packet of `type` satisfying `pred` has arrived.
  template <class P> bool wait_for(P pred) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
      for (const s_seen& s : m_seen)
        if (pred(s))
          return true;
      return false;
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

s_device_entry recaster_entry(const wchar_t* to, std::initializer_list<const wchar_t*> ids) {
  s_config_node packs{L"packs", {{L"to", to}}, {}};
  for (const wchar_t* id : ids)
    packs.children.push_back({L"packet", {{L"id", id}}, {}});
  return {L"REC1", {L"device", {{L"id", L"REC1"}}, {packs}}};
}

s_data::s_temperature_struct mtw(double t) {
  s_data::s_temperature_struct p;
  p.formatter = L"MTW";
  p.talker = L"SD";
  p.temperature = t;
  return p;
}

s_data::s_trawl_depth_struct tpt(double d) {
  s_data::s_trawl_depth_struct p;
  p.formatter = L"TPT";
  p.talker = L"TS";
  p.depth = d;
  return p;
}

// A real store, a device configured from `entry`, and a listener for the
// sentences it publishes. The listener also takes the inputs, after the
// device, so once it has seen an input the device has handled it.
class recaster_device_test : public testing::Test {
protected:
  void start(const s_device_entry& entry, std::initializer_list<uint32_t> inputs = {}) {
    device.reset(new s_recaster_device);
    device->configure(&entry);
    device->set_storage(store.get());
    store->add_listener(nma1, &out, 0xffffffffu);
    for (uint32_t type : inputs)
      store->add_listener(type, &out, 0xffffffffu);
  }

  template <class T> void put(uint32_t type, const T& payload) {
    store->put_data(type, &payload, sizeof payload, 7);
  }

  // The sentences published once the inputs put so far (n of them) have been
  // handled: a marker sentence put after that comes after every one of them.
  std::vector<std::string> sentences_after(size_t inputs) {
    EXPECT_TRUE(out.wait_for(
        [&, n = size_t(0)](const s_listener::s_seen& s) mutable { return s.type != nma1 && ++n == inputs; }));
    s_data::s_nmea_message_struct marker;
    marker.talker = L"ZZ";
    store->put_data(nma1, &marker, sizeof marker, 0);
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

} // namespace

TEST_F(recaster_device_test, publishes_each_converted_packet_as_a_sentence) {
  start(recaster_entry(L"nmea", {L"TPW1", L"TDS1"}));
  put(fourcc("TPW1"), mtw(17.9));
  ASSERT_TRUE(out.wait_for([](const s_listener::s_seen& s) { return s.type == nma1; }));
  const s_listener::s_seen s = out.seen().at(0);
  EXPECT_EQ(s.sentence, "$SDMTW,17.9,C*0B\r\n");
  EXPECT_EQ(s.talker, L"SD");
  EXPECT_EQ(s.formatter, L"MTW");
  EXPECT_EQ(s.tag, 0);
}

TEST_F(recaster_device_test, three_letter_ids_select_a_family_four_letters_one_type) {
  start(recaster_entry(L"nmea", {L"TDS", L"TPW1"}), {fourcc("TDS1"), fourcc("TPW1")});
  put(fourcc("TDS1"), tpt(12.5));
  put(fourcc("TPW1"), mtw(7.3));
  EXPECT_EQ(sentences_after(2),
            (std::vector<std::string>{"$TSTPT,,M,,P,12.5,M*1F\r\n", "$SDMTW,07.3,C*00\r\n"}));
}

TEST_F(recaster_device_test, a_four_letter_id_with_another_last_letter_selects_nothing) {
  start(recaster_entry(L"nmea", {L"TDSx", L"TPW"}), {fourcc("TDS1"), fourcc("TPW1")});
  put(fourcc("TDS1"), tpt(12.5));
  put(fourcc("TPW1"), mtw(7.3));
  EXPECT_EQ(sentences_after(2), (std::vector<std::string>{"$SDMTW,07.3,C*00\r\n"}));
}

TEST_F(recaster_device_test, another_destination_keeps_it_subscribed_but_silent) {
  start(recaster_entry(L"kosval", {L"TPW1"}), {fourcc("TPW1")});
  put(fourcc("TPW1"), mtw(7.3));
  EXPECT_TRUE(sentences_after(1).empty());
}

TEST_F(recaster_device_test, release_removes_every_subscription) {
  start(recaster_entry(L"nmea", {L"TPW1", L"TPW"}), {fourcc("TPW1")});
  device.reset();
  put(fourcc("TPW1"), mtw(7.3));
  EXPECT_TRUE(sentences_after(1).empty());
}

TEST_F(recaster_device_test, parameters_and_queries_are_refused) {
  start(recaster_entry(L"nmea", {}));
  s_test::s_log_capture log;
  s_variant v;
  EXPECT_FALSE(device->set_param(L"enable", &v));
  EXPECT_FALSE(device->get_param(L"config", &v));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'enable'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'config'"), 1u) << log.text();
}

TEST(recaster_module, exports_the_device_and_no_tuner) {
  s_platform::s_dynlib lib;
  ASSERT_TRUE(lib.open(L"" KVR_BIN_DIR "/devices/recaster.dev")) << testing::PrintToString(lib.error());
  auto guid = lib.function<get_device_guid_fn>("get_device_guid");
  auto create = lib.function<create_device_object_fn>("create_device_object");
  auto tuner = lib.function<create_tuner_device_object_fn>("create_tuner_device_object");
  ASSERT_TRUE(guid && create && tuner);
  EXPECT_STREQ(guid(), L"RECASTER");
  EXPECT_EQ(tuner(), nullptr);
  i_device* d = create();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->release(), 0);
}
