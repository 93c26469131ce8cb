// The part every device shares: its own copy of the configuration entry, the
// packet store reference and the event receiver.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/pingnode/s_device.h"
#include "shared/s_variant.h"
#include "tests/support/null_store.h"
#include "tests/support/poll_until.h"

using namespace s_core;
using namespace s_core::s_devices;
using s_core::s_test::poll_until;

namespace {

// Reads two settings in apply_config, as concrete devices do.
class s_probe_device final : public s_device {
public:
  void bind_links(s_io::i_wirehub*) override {}
  bool set_param(const wchar_t*, s_variant*) override { return false; }
  bool get_param(const wchar_t*, s_variant*) override { return false; }
  void apply_config() override {
    ++applied;
    mode = get_prop(L"mode");
    absent = get_prop(L"absent");
  }

  using s_device::entry;
  using s_device::storage;

  int applied = 0;
  std::wstring mode;
  std::wstring absent = L"unset";
};

struct s_event {
  std::wstring device_id;
  std::wstring name;
  s_variant* value;
};

class s_event_log final : public i_callback_device_obj {
public:
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override {
    events.push_back({device_id, event, value});
  }
  std::vector<s_event> events;
};

s_device_entry entry_with_sensor() {
  s_config_node sensor{
      L"termosensor", {{L"sha", L"0.001"}, {L"sensor_type", L"2"}}, {{L"calibration", {}, {}}}};
  return {L"KTRB_1", {L"device", {{L"id", L"KTRB_1"}, {L"mode", L"3"}, {L"mode", L"7"}}, {sensor}}};
}

// Joins threads that should end by themselves; threads still running after
// the bound are left behind (a deadlock), so the test fails instead of hanging.
bool joined_within(std::vector<std::thread>& threads, const std::atomic<int>& ended, int timeout_ms = 10000) {
  const bool all = poll_until([&] { return ended.load() == int(threads.size()); }, timeout_ms);
  for (auto& t : threads)
    all ? t.join() : t.detach();
  return all;
}

} // namespace

TEST(device_base, configure_keeps_a_deep_copy_and_applies_it) {
  auto* device = new s_probe_device;
  auto caller = std::make_unique<s_device_entry>(entry_with_sensor());
  device->configure(caller.get());
  EXPECT_EQ(device->applied, 1);
  EXPECT_EQ(device->mode, L"3"); // the first attribute of the name wins
  EXPECT_EQ(device->absent, L"");

  // The caller changes and frees its entry: the device's copy stays whole.
  caller->id = L"other";
  caller->node.props[1].value = L"9";
  caller->node.children[0].props[0].value = L"changed";
  caller->node.children[0].children.clear();
  caller.reset();
  EXPECT_EQ(device->entry(), entry_with_sensor());
  device->release();
}

TEST(device_base, notify_reaches_the_receiver_only_while_one_is_set) {
  auto* device = new s_probe_device;
  const s_device_entry entry = entry_with_sensor();
  device->configure(&entry);
  s_variant value;
  value.set_int(5);
  device->notify(L"before", &value); // no receiver: nothing happens

  s_event_log first, second;
  device->set_callback(&first);
  device->notify(L"alarm", &value);
  device->notify(L"lost", nullptr);
  device->set_callback(&second);
  device->notify(L"replaced", nullptr);
  device->set_callback(nullptr);
  device->notify(L"cleared", &value);

  ASSERT_EQ(first.events.size(), 2u);
  EXPECT_EQ(first.events[0].device_id, L"KTRB_1");
  EXPECT_EQ(first.events[0].name, L"alarm");
  EXPECT_EQ(first.events[0].value, &value); // lent, not copied
  EXPECT_EQ(first.events[1].name, L"lost");
  EXPECT_EQ(first.events[1].value, nullptr);
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_EQ(second.events[0].name, L"replaced");
  device->release();
}

TEST(device_base, holds_one_reference_on_its_store_until_it_goes) {
  s_test::s_null_store first, second;
  auto* device = new s_probe_device;
  device->set_storage(&first);
  EXPECT_EQ(first.ref_count(), 2);
  EXPECT_EQ(device->storage(), &first);
  device->set_storage(&second); // the earlier store is let go
  EXPECT_EQ(first.ref_count(), 1);
  EXPECT_EQ(second.ref_count(), 2);
  device->release();
  EXPECT_EQ(second.ref_count(), 1);

  // A device that never got a store releases nothing when it goes.
  auto* bare = new s_probe_device;
  EXPECT_EQ(bare->storage(), nullptr);
  bare->release();
  EXPECT_EQ(first.ref_count(), 1);
  EXPECT_EQ(second.ref_count(), 1);
}

// The application clears its receiver while a device thread is delivering an
// event to it: set_callback returns only once that event is done, and the
// receiver hears nothing afterwards.
TEST(device_base, clearing_the_receiver_waits_for_an_event_in_flight) {
  class s_slow_receiver final : public i_callback_device_obj {
  public:
    void on_device_event(const wchar_t*, const wchar_t*, s_variant*) override {
      ++calls;
      inside = true;
      poll_until([&] { return released.load(); }, 10000);
      inside = false;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false}, released{false};
  } receiver;

  auto* device = new s_probe_device;
  device->set_callback(&receiver);
  std::thread raiser([&] { device->notify(L"slow", nullptr); });
  ASSERT_TRUE(poll_until([&] { return receiver.inside.load(); }));

  std::atomic<bool> cleared{false}, inside_at_return{false};
  std::thread clearer([&] {
    device->set_callback(nullptr);
    inside_at_return = receiver.inside.load();
    cleared = true;
  });
  EXPECT_FALSE(poll_until([&] { return cleared.load(); }, 200)) << "returned while the event was delivered";
  receiver.released = true;
  clearer.join();
  raiser.join();
  EXPECT_FALSE(inside_at_return.load());
  device->notify(L"after", nullptr);
  EXPECT_EQ(receiver.calls.load(), 1);
  device->release();
}

// A device thread raises events all the time while receivers come and go;
// each receiver is gone right after it cleared itself. None may still be
// running, or be called, by then.
TEST(device_base, a_cleared_receiver_is_never_called_again) {
  class s_receiver final : public i_callback_device_obj {
  public:
    explicit s_receiver(std::atomic<int>& late) : m_late(late) {}
    void on_device_event(const wchar_t*, const wchar_t*, s_variant*) override {
      for (int i = 0; i < 20; ++i) // stay a little, as a receiver doing work does
        std::this_thread::yield();
      if (cleared.load())
        ++m_late;
      ++calls;
    }
    std::atomic<bool> cleared{false};
    std::atomic<int> calls{0};

  private:
    std::atomic<int>& m_late;
  };

  auto* device = new s_probe_device;
  std::atomic<int> late{0};
  std::atomic<bool> stop{false};
  std::thread raiser([&] {
    while (!stop.load())
      device->notify(L"tick", nullptr);
  });
  for (int round = 0; round < 300; ++round) {
    auto receiver = std::make_unique<s_receiver>(late);
    device->set_callback(receiver.get());
    ASSERT_TRUE(poll_until([&] { return receiver->calls.load() > 0; }));
    device->set_callback(nullptr);
    receiver->cleared = true;
  }
  stop = true;
  raiser.join();
  EXPECT_EQ(late.load(), 0);
  device->release();
}

// Receivers that clear themselves from inside their own event: from an event
// raised inside another one on the same thread, and from two device threads
// at once. Neither may wait for itself or for the other.
TEST(device_base, a_receiver_may_clear_itself_from_its_own_event) {
  struct s_case {
    const char* what;
    int threads;
    bool nested;
  };
  const s_case cases[] = {{"nested", 1, true}, {"two threads at once", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* device = new s_probe_device;
    class s_leaving_receiver final : public i_callback_device_obj {
    public:
      s_leaving_receiver(s_probe_device& device, const s_case& c) : m_device(device), m_case(c) {}
      void on_device_event(const wchar_t*, const wchar_t* event, s_variant*) override {
        ++calls;
        if (m_case.nested && std::wstring(event) == L"outer") {
          m_device.notify(L"inner", nullptr);
          return;
        }
        ++inside;
        poll_until([&] { return inside.load() == m_case.threads; }, 10000);
        m_device.set_callback(nullptr);
      }
      std::atomic<int> calls{0}, inside{0};

    private:
      s_probe_device& m_device;
      const s_case& m_case;
    } receiver(*device, c);
    device->set_callback(&receiver);

    std::atomic<int> ended{0};
    std::vector<std::thread> raisers;
    for (int t = 0; t < c.threads; ++t)
      raisers.emplace_back([&] {
        device->notify(L"outer", nullptr);
        ++ended;
      });
    if (!joined_within(raisers, ended)) {
      ADD_FAILURE() << "a receiver clearing itself waits for ever";
      continue; // the device stays with its stuck threads
    }
    const int calls = receiver.calls.load();
    EXPECT_EQ(calls, 2);
    device->notify(L"after", nullptr);
    EXPECT_EQ(receiver.calls.load(), calls);
    device->release();
  }
}
