/*
 * Drives the recorder device through its parameter commands and checks what it writes. A fake
 * packet store keeps the subscriptions the device makes and hands packets to them directly. A
 * callback object logs device events, and the fixture builds a device from configuration groups on
 * a test clock, writing into a temporary directory. Written files are read back with
 * scan_record_file to check records, initial records and marks. One test instead uses the real
 * storage dispatcher, with a producer thread feeding data while recordings start and close, and
 * the last test checks the module's exports.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devices/recorder/s_recorder_device.h"
#include "devices/recorder/tests/record_scan.h"
#include "shared/s_variant.h"
#include "storage/s_storage_packets.h"
#include "tests/support/device_module_exports.h"
#include "tests/support/log_capture.h"
#include "tests/support/record_fixture.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace recorder_test;

namespace {

// Remembers subscriptions and delivers nothing by itself.
class s_listening_store final : public s_proto::i_storage_packets {
public:
  // One subscription exactly as add_listener received it.
  struct s_entry {
    uint32_t type;
    s_proto::i_listener_event_packet* listener;
    uint32_t mask;
  };
  // Entries are appended in call order, so tests can check the order in which the device
  // subscribes.
  void add_listener(uint32_t type, s_proto::i_listener_event_packet* l, uint32_t mask) override {
    entries.push_back({type, l, mask});
  }
  void remove_listener(uint32_t type, s_proto::i_listener_event_packet* l) override {
    // Only the first entry matching both type and listener is removed and counted, so a test can
    // check that each subscription was withdrawn once.
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->type == type && it->listener == l) {
        entries.erase(it);
        ++removed;
        return;
      }
  }
  void put_data(uint32_t, const void*, uint32_t, int32_t) override {}
  void put_packet(s_proto::i_packet*) override {}

  // Hands a packet to every matching entry, as the dispatcher would.
  void deliver(const t_packet& p) {
    // Iterates over a copy, so a listener that subscribes or unsubscribes while handling the
    // packet cannot invalidate the loop.
    const auto copy = entries;
    // A packet matches when its type and the entry's type agree on the bits the mask keeps. For
    // example, with mask 0xFFFFFF00 only the low byte may differ.
    for (const s_entry& e : copy)
      if ((e.mask & e.type) == (e.mask & p->get_type()))
        e.listener->on_packet(p.get());
  }

  std::vector<s_entry> entries;
  size_t removed = 0;
};

class s_events final : public i_callback_device_obj {
public:
  // Each event is kept as the device id and the event name joined by a space. Every event is
  // expected to carry no value, and on_event lets a test act from inside the callback.
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override {
    seen.push_back(std::wstring(device_id) + L" " + event);
    EXPECT_EQ(value, nullptr);
    if (on_event)
      on_event();
  }
  std::vector<std::wstring> seen;
  std::function<void()> on_event;
};

struct device_test : testing::Test {
  s_temp_dir dir;
  s_test_clock clock;
  // Members are destroyed in reverse order, so device goes before store, and the store can still
  // see the device remove its listeners.
  std::unique_ptr<s_listening_store, releaser> store{new s_listening_store};
  std::unique_ptr<s_recorder_device, releaser> device;

  // Builds a fresh device named REC1 from the given groups and configures it. The store is
  // attached last, so subscriptions can only be made from set_storage on.
  void make(std::vector<s_config_node> groups) {
    device.reset(new s_recorder_device(clock.function()));
    s_device_entry entry{L"REC1", s_config_node{L"device", {{L"id", L"REC1"}}, std::move(groups)}};
    device->configure(&entry);
    device->set_storage(store.get());
  }
  bool set(const wchar_t* name) { return device->set_param(name, nullptr); }
  bool set_text(const wchar_t* name, const std::wstring& text) {
    s_variant v;
    v.set_wstring(text.c_str());
    return device->set_param(name, &v);
  }
  bool set_byte(const wchar_t* name, uint8_t b) {
    s_variant v;
    v.set_uchar(b);
    return device->set_param(name, &v);
  }
  // Looks up a writer by group name, and a missing writer fails the check.
  s_file_v_1::s_record_file& writer(const wchar_t* name) {
    s_file_v_1::s_record_file* w = device->writer(name);
    EXPECT_NE(w, nullptr);
    return *w;
  }
};

} // namespace

TEST_F(device_test, writers_subscribe_by_group_name_and_leave_nothing_behind) {
  make({nav_group_element(), echo_group_element()});
  // There are 20 subscriptions in all: 13 from the navigation group plus 7 from the echo group.
  ASSERT_EQ(store->entries.size(), 13u + 7u);
  s_proto::i_listener_event_packet* echo_writer = &writer(L"ECHO_T");
  EXPECT_EQ(store->entries.front().listener, echo_writer); // "ECHO_T" sorts first
  EXPECT_EQ(store->entries.front().type, fourcc("CFS\0"));
  // The echo writer's first entry masks out the low byte, while the last entry's full mask matches
  // one exact type.
  EXPECT_EQ(store->entries.front().mask, 0xFFFFFF00u);
  EXPECT_EQ(store->entries.back().type, fourcc("RSP1"));
  EXPECT_EQ(store->entries.back().mask, 0xFFFFFFFFu);
  EXPECT_NE(store->entries.back().listener, echo_writer);

  device.reset();
  EXPECT_TRUE(store->entries.empty());
  // Releasing the device removed each of the 20 subscriptions exactly once.
  EXPECT_EQ(store->removed, 20u);
}

TEST_F(device_test, commands_act_on_every_writer_or_on_the_named_one) {
  s_test::s_log_capture log;
  make({echo_group_element(), nav_group_element()});
  s_file_v_1::s_record_file& echo = writer(L"ECHO_T");
  s_file_v_1::s_record_file& nav = writer(L"NAV_T");

  EXPECT_FALSE(set_byte(L"enable_limit", 5)); // commands answer false in every case
  // A limit value of 5 gives 5242880 bytes, that is 5 × 1048576.
  EXPECT_EQ(echo.limit(), 5242880u);
  EXPECT_EQ(nav.limit(), 0u); // the group allows no limit
  set_byte(L"enable_limit", 0);
  EXPECT_EQ(echo.limit(), 0u);
  set_byte(L"enable_limit", 100);
  set(L"disable_limit");
  // disable_limit clears the limit even after enable_limit 100.
  EXPECT_EQ(echo.limit(), 0u);
  set_byte(L"enable_auto", 2);
  EXPECT_TRUE(echo.auto_restart() && nav.auto_restart()); // whether or not limits apply
  set_byte(L"enable_auto", 0);
  EXPECT_FALSE(echo.auto_restart());

  EXPECT_TRUE(echo.enabled());
  EXPECT_FALSE(nav.enabled()); // manual: only after "enable_record"
  set_text(L"enable_record", L"NAV_T");
  EXPECT_TRUE(nav.enabled());
  set_text(L"disable_record", L"ECHO_T");
  EXPECT_FALSE(echo.enabled());
  set_text(L"enable_record", L"ECHO"); // not a configured name
  EXPECT_FALSE(echo.enabled());

  // A wrong value kind is an unknown name and changes nothing.
  s_variant number;
  number.set_int(3);
  EXPECT_FALSE(device->set_param(L"enable_limit", &number));
  EXPECT_FALSE(device->set_param(L"start_record", &number));
  EXPECT_FALSE(device->set_param(L"close", &number));
  EXPECT_FALSE(set(L"enable_record"));
  EXPECT_FALSE(set(L"stop_record"));
  s_variant answer;
  // config is not readable either and counts as an unknown name.
  EXPECT_FALSE(device->get_param(L"config", &answer));
  // Whether a group is there, and enabled: asked quietly.
  const struct {
    const wchar_t* group;
    bool there;
    uint8_t enabled;
  } groups[] = {{L"NAV_T", true, 1}, {L"ECHO_T", true, 0}, {L"NAV", false, 0}};
  for (const auto& g : groups) {
    answer.set_wstring(g.group);
    EXPECT_EQ(device->get_param(L"is_record_enabled", &answer), g.there);
    if (g.there) {
      EXPECT_EQ(answer.kind, var_uchar);
      EXPECT_EQ(answer.value.uc, g.enabled);
    }
  }
  EXPECT_FALSE(device->get_param(L"is_record_enabled", &number));
  // Each of the six rejected names logs exactly one warning. The is_record_enabled queries add
  // none.
  for (const char* name : {"enable_limit", "start_record", "close", "enable_record", "stop_record", "config"})
    EXPECT_EQ(log.count_lines(std::string("|WARNING|\tCannot find param: '") + name + "'"), 1u) << log.text();
  // None of these commands created a file.
  EXPECT_TRUE(dir.files().empty());
}

TEST_F(device_test, start_records_the_enabled_groups_named_by_their_first_six_letters) {
  make({echo_group_element(L"ECHO_TRAWL"), nav_group_element()});
  set_text(L"start_record", dir.prefix());
  EXPECT_EQ(dir.files(), std::vector<std::string>{"0403-0506-07.kvr"}); // NAV_T waits for enable_record
  store->deliver(echo(1, 1, 11));
  store->deliver(position(2));
  store->deliver(mark(11));
  set(L"close");

  set_text(L"enable_record", L"NAV_T");
  set_text(L"disable_record", L"ECHO_TRAWL");
  // Advancing the clock by one gives the second file a new name, ending 08 instead of 07.
  clock.advance(1);
  set_text(L"start_record", dir.prefix());
  store->deliver(position(3));
  store->deliver(time_of_day(4));
  set(L"close");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"0403-0506-07.kvr", "0403-0506-08.kvn"}));

  const s_scanned_file echo = scan_record_file((dir.path() / "0403-0506-07.kvr").wstring());
  ASSERT_EQ(echo.problem, "");
  // The header keeps ECHO_T, the first six letters of the configured ECHO_TRAWL.
  EXPECT_EQ(echo.header.name, s_recorder::encode_group_name(L"ECHO_T"));
  EXPECT_EQ(echo.records.size(), 2u);
  EXPECT_EQ(echo.marks.size(), 1u);
  const s_scanned_file nav = scan_record_file((dir.path() / "0403-0506-08.kvn").wstring());
  ASSERT_EQ(nav.problem, "");
  EXPECT_EQ(nav.header.name, s_recorder::encode_group_name(L"NAV_T"));
  ASSERT_EQ(nav.records.size(), 2u);
  EXPECT_EQ(nav.records[1].head.sample, 20); // TME opens the navigation group's entries
  EXPECT_EQ(nav.header.index_offset, 0u);    // no index table configured
}

TEST_F(device_test, the_limit_event_reaches_the_application_which_may_close_at_once) {
  make({s_config_node{L"samples",
                      {{L"name", L"ECHO_T"}, {L"ext", L"kvr"}, {L"can_use_limit", L"1"}},
                      {sample_element(L"100", {{L"idx_tbl", L"1"}}, {{L"SC", false}})}}});
  s_events events;
  events.on_event = [&] { set(L"close"); };
  device->set_callback(&events);
  // A limit of 1 is 1048576 bytes. Seventeen lines of 60,057 bytes make 1,020,969, and the
  // eighteenth brings the total to 1,081,026, past the limit.
  set_byte(L"enable_limit", 1);
  set_text(L"start_record", dir.prefix());
  // 60,057 bytes a line: the eighteenth reaches the limit.
  for (int i = 0; i < 30; ++i)
    store->deliver(echo(1, uint64_t(i), i + 1, 7, 30000));
  // Waiting until all thirty lines are handled shows that the event came exactly once and that
  // closing from inside the callback still left a readable file.
  device->writer(L"ECHO_T")->wait_written();
  EXPECT_EQ(events.seen, std::vector<std::wstring>{L"REC1 stop_recorder_limit"});
  EXPECT_EQ(scan_record_file((dir.path() / "0403-0506-07.kvr").wstring()).problem, "");
  // The callback is detached before the local events object goes out of scope while the fixture's
  // device lives on.
  device->set_callback(nullptr);
}

TEST_F(device_test, releasing_the_device_while_recording_finishes_the_file) {
  make({echo_group_element()});
  store->deliver(config_report(1));
  set_text(L"start_record", dir.prefix());
  store->deliver(echo(1, 2, 5));
  store->deliver(mark(5));
  // Releasing without close must still finish the file. The configuration delivered before the
  // start appears both as the first record and as the one initial record.
  device.reset();
  const s_scanned_file f = scan_record_file((dir.path() / "0403-0506-07.kvr").wstring());
  ASSERT_EQ(f.problem, "");
  EXPECT_TRUE(f.finished);
  ASSERT_EQ(f.records.size(), 2u); // the configuration kept before the start, and the line
  EXPECT_EQ(f.records[0].head.type, fourcc("CFS1"));
  EXPECT_EQ(f.initial.size(), 1u);
  EXPECT_EQ(f.marks.size(), 1u);
}

TEST_F(device_test, clear_commands_drop_initial_packets_and_seen_kinds) {
  make({echo_group_element()});
  store->deliver(config_report(1));
  set_text(L"start_record", dir.prefix());
  store->deliver(echo(1, 2));
  set(L"clear_track_object");
  store->deliver(echo(1, 3)); // seen, but forgotten: opens an entry again
  store->deliver(echo(2, 4));
  s_variant ignored;
  ignored.set_int(1);
  // Drops the kept configuration, so the file gets no initial record.
  device->set_param(L"clear_config", &ignored); // its value does not matter
  set(L"close");
  const s_scanned_file f = scan_record_file((dir.path() / "0403-0506-07.kvr").wstring());
  ASSERT_EQ(f.problem, "");
  ASSERT_EQ(f.records.size(), 4u); // the configuration first
  EXPECT_EQ(f.records[1].head.sample, 100);
  EXPECT_EQ(f.records[2].head.sample, 100);
  EXPECT_EQ(f.records[3].head.sample, -100);
  EXPECT_TRUE(f.initial.empty());
}

// Uses the real dispatcher. A producer thread puts lines on two echo channels while the main
// thread starts and closes twenty recordings 5 ms apart, with limit and auto-restart on. The clock
// advances after each close so file names differ. Every file left must be finished and read
// cleanly.
TEST(recorder_device_store, records_from_the_dispatcher_while_the_application_starts_and_closes) {
  s_temp_dir dir;
  s_test_clock clock;
  std::unique_ptr<s_proto::i_storage_packets, releaser> store(s_proto::create_storage_packets());
  std::unique_ptr<s_recorder_device, releaser> device(new s_recorder_device(clock.function()));
  s_device_entry entry{L"REC1", s_config_node{L"device", {}, {echo_group_element()}}};
  device->configure(&entry);
  device->set_storage(store.get());
  s_variant limit;
  limit.set_uchar(1);
  device->set_param(L"enable_limit", &limit);
  device->set_param(L"enable_auto", &limit);

  std::atomic<bool> stop{false};
  std::thread producer([&] {
    const s_data::s_sounder_struct line = echo_line(7, 20000, 3);
    for (int32_t n = 1; !stop; ++n) {
      // n % 2 makes the channel argument alternate between 2 and 1.
      store->put_data(sc1(uint8_t(1 + n % 2)), &line, sizeof line, n);
      // Yielding every 50 packets gives the main thread a chance to run.
      if (n % 50 == 0)
        std::this_thread::yield();
    }
  });
  s_variant prefix;
  prefix.set_wstring(dir.prefix().c_str());
  for (int i = 0; i < 20; ++i) {
    device->set_param(L"start_record", &prefix);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->set_param(L"close", nullptr);
    clock.advance(1);
  }
  // The producer is stopped and joined before the device is released.
  stop = true;
  producer.join();
  device.reset();

  ASSERT_FALSE(dir.files().empty());
  for (const std::string& name : dir.files()) {
    const s_scanned_file f = scan_record_file((dir.path() / name).wstring());
    EXPECT_EQ(f.problem, "") << name;
    EXPECT_TRUE(f.finished) << name;
  }
}

TEST(recorder_module, exports_the_device_and_no_tuner) {
  s_test::expect_device_module_without_tuner(L"devices/recorder.dev", L"RECORDER");
}
