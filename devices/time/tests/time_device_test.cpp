/*
 * Drives s_time_device against a recording store with a fixed clock: ticks are given by hand,
 * packets go straight to the listener the store kept, and the recorded puts show what was
 * published and in which second. Each test starts with the device already subscribed but idle
 * until begin_work.
 */
#include <gtest/gtest.h>

#include <memory>

#include "devices/time/s_time_device.h"
#include "devices/time/tests/recording_store.h"
#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/s_variant.h"
#include "tests/support/device_module_exports.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices;
using time_test::s_recording_store;

namespace {

const uint32_t tme1 = fourcc("TME1");
const uint32_t dat1 = fourcc("DAT1");
const uint32_t mes1 = fourcc("MES1");

// Lets unique_ptr end the store and the device with release() rather than delete.
struct releaser {
  void operator()(i_ref* p) const { p->release(); }
};

// A device on a recording store with a clock fixed at 2026-03-04 05:06:07.
class time_device_test : public testing::Test {
protected:
  time_device_test() {
    // A fixed reading, so hour 5, minute 6, second 7 and day 4, month 3, year 26 can be checked
    // exactly.
    device.reset(new s_time_device([] { return s_local_time{2026, 3, 4, 5, 6, 7}; }));
    // Subscribes at once; the first test checks the two listeners this adds.
    device->set_storage(store.get());
  }

  // Delivers a packet made from `payload` as the store's dispatcher would.
  template <class T> void deliver(uint32_t type, const T& payload) {
    std::unique_ptr<s_proto::i_packet, releaser> p(s_proto::create_packet(type, 0, &payload, sizeof payload));
    ASSERT_TRUE(p);
    // The store keeps only the last listener added; the device added both types, so every
    // delivered packet reaches it.
    store->listener->on_packet(p.get());
  }

  void deliver_time(const wchar_t* formatter, const wchar_t* talker) {
    s_data::s_time_struct t;
    t.formatter = formatter;
    t.talker = talker;
    deliver(tme1, t);
  }

  void deliver_time_source_message(uint32_t code, bool cleared) {
    s_data::s_message_struct m;
    m.code = code;
    m.flags = s_data::s_message_struct::condition_report |
              (cleared ? s_data::s_message_struct::condition_cleared : 0);
    deliver(mes1, m);
  }

  // Seconds ticked that published the clock, counted from 1.
  std::vector<int> seconds_published(int seconds) {
    std::vector<int> out;
    for (int s = 1; s <= seconds; ++s) {
      const size_t before = store->times.size();
      // Each call is exactly one gate second, so a second counts as published when a time payload
      // was put during its tick.
      device->tick(1000);
      if (store->times.size() > before)
        out.push_back(s);
    }
    return out;
  }

  bool set(const wchar_t* name) { return device->set_param(name, nullptr); }

  std::unique_ptr<s_recording_store, releaser> store{new s_recording_store};
  std::unique_ptr<s_time_device, releaser> device;
};

} // namespace

TEST_F(time_device_test, publishes_the_pc_clock_once_a_second_while_working) {
  // The device listens to time and messages with a full mask, and to nothing else.
  EXPECT_EQ(store->listeners,
            (std::vector<std::pair<uint32_t, uint32_t>>{{tme1, 0xffffffffu}, {mes1, 0xffffffffu}}));
  EXPECT_TRUE(seconds_published(2).empty()); // idle until begin_work

  ASSERT_TRUE(set(L"begin_work"));
  // Two halves make the first second: nothing is put after the first, time and date after the
  // second.
  device->tick(500);
  EXPECT_TRUE(store->puts.empty());
  device->tick(500);
  ASSERT_EQ(store->puts.size(), 2u);
  EXPECT_EQ(store->puts[0].type, tme1);
  EXPECT_EQ(store->puts[0].size, sizeof(s_data::s_time_struct));
  EXPECT_EQ(store->puts[1].type, dat1);
  EXPECT_EQ(store->puts[1].size, sizeof(s_data::s_date_struct));
  EXPECT_EQ(store->puts[0].tag, 0);
  EXPECT_EQ(store->puts[1].tag, 0);

  const s_data::s_time_struct& t = store->times.at(0);
  EXPECT_EQ(t.formatter, L"LOC");
  EXPECT_EQ(t.talker, L"SD");
  EXPECT_EQ((std::vector<int>{t.hour, t.minute, t.second}), (std::vector<int>{5, 6, 7}));
  const s_data::s_date_struct& d = store->dates.at(0);
  EXPECT_EQ(d.formatter, L"LOC");
  EXPECT_EQ(d.talker, L"SD");
  // The year 2026 is put as 26.
  EXPECT_EQ((std::vector<int>{d.day, d.month, d.year}), (std::vector<int>{4, 3, 26}));

  EXPECT_EQ(seconds_published(3), (std::vector<int>{1, 2, 3}));
  ASSERT_TRUE(set(L"stop"));
  EXPECT_TRUE(seconds_published(3).empty());
}

TEST_F(time_device_test, external_time_silences_the_clock_for_a_window) {
  ASSERT_TRUE(set(L"begin_work"));
  // Its own packets, and any with the sounder's talker, are not external time.
  deliver_time(L"LOC", L"SD");
  EXPECT_EQ(seconds_published(1).size(), 1u);

  deliver_time(L"ZDA", L"GP");
  EXPECT_TRUE(seconds_published(5).empty());
  deliver_time(L"ZDA", L"GP");
  // Six seconds into the first window: it ends at second 11 having seen
  // external time; the next one, seconds 12 to 22, sees none.
  const std::vector<int> published = seconds_published(20);
  ASSERT_FALSE(published.empty());
  // Second 16 of this run is the gate's 22nd, since six seconds were ticked before it.
  EXPECT_EQ(published.front(), 16);
}

TEST_F(time_device_test, the_time_source_message_sets_the_external_flag) {
  ASSERT_TRUE(set(L"begin_work"));
  deliver_time(L"RMC", L"GP");
  EXPECT_TRUE(seconds_published(2).empty());
  deliver_time_source_message(30, false); // another sensor's loss changes nothing
  EXPECT_TRUE(seconds_published(1).empty());
  deliver_time_source_message(31, false); // time lost: the clock takes over at once
  EXPECT_EQ(seconds_published(1).size(), 1u);
  deliver_time_source_message(31, true); // recovered
  EXPECT_TRUE(seconds_published(2).empty());
  ASSERT_TRUE(set(L"begin_work")); // a new start publishes until external time comes again
  EXPECT_EQ(seconds_published(2).size(), 2u);
  ASSERT_TRUE(set(L"stop"));
  deliver_time_source_message(31, true); // also while idle
  // begin_work clears the flag the idle recovery set, so the next second publishes.
  ASSERT_TRUE(set(L"begin_work"));
  EXPECT_EQ(seconds_published(1).size(), 1u);
}

TEST_F(time_device_test, unknown_names_are_refused_with_a_log_line) {
  s_test::s_log_capture log;
  s_variant v;
  // Names match exactly, so "start" is refused, and get_param refuses every name, "begin_work"
  // among them.
  EXPECT_FALSE(device->set_param(L"start", &v));
  EXPECT_FALSE(device->get_param(L"begin_work", &v));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'start'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'begin_work'"), 1u) << log.text();
}

TEST_F(time_device_test, release_removes_both_listeners) {
  // Releasing the device unsubscribes both types from the store it still keeps.
  device.reset();
  // Sorted, so only which types were removed is checked, not their order.
  std::sort(store->removed.begin(), store->removed.end());
  EXPECT_EQ(store->removed, (std::vector<uint32_t>{mes1, tme1}));
}

TEST(time_module, exports_the_device_and_no_tuner) {
  s_test::expect_device_module_without_tuner(L"devices/time.dev", L"TIMEDEV");
}
