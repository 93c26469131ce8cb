// The store across threads: removal while a call is in progress, stopping and
// restarting the dispatcher, and a listener that calls into a device whose
// own thread is putting into the store.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "shared/s_data_sounder.h"
#include "storage/tests/store_fixture.h"
#include "tests/support/thread_count.h"

using namespace storage_test;
using namespace std::chrono_literals;

namespace {

// Blocks inside on_packet until let go.
class s_blocker : public i_listener_event_packet {
public:
  void on_packet(i_packet*) override {
    std::unique_lock lock(m_lock);
    ++m_calls;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
  }

  bool wait_entered() {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, 5s, [this] { return m_calls > 0; });
  }

  void open() {
    {
      std::lock_guard lock(m_lock);
      m_open = true;
    }
    m_changed.notify_all();
  }

  int calls() {
    std::lock_guard lock(m_lock);
    return m_calls;
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_calls = 0;
  bool m_open = false;
};

// A deadlocked store cannot be torn down: end the run with a clear line
// rather than hang until the test runner's timeout.
void finish_or_exit(std::future<void>& work, const char* what) {
  if (work.wait_for(30s) == std::future_status::ready)
    return;
  std::fprintf(stderr, "%s: no progress in 30 s, deadlocked\n", what);
  std::_Exit(1);
}

} // namespace

// From another thread, removing a listener that is being called returns only
// after that call; removing one that is not being called returns at once.
TEST(threads, remove_waits_for_the_call_in_progress_to_that_listener) {
  auto store = make_store();
  s_blocker blocker;
  s_recorder other, idle;
  store->add_listener(pos1, &blocker, 0xFFFFFFFF);
  store->add_listener(0, &other, 0);
  store->add_listener(fourcc("DAT1"), &idle, 0xFFFFFFFF);
  put_position(*store, 0);
  ASSERT_TRUE(blocker.wait_entered());

  auto remove_idle = std::async(std::launch::async, [&] { store->remove_listener(fourcc("DAT1"), &idle); });
  EXPECT_EQ(remove_idle.wait_for(5s), std::future_status::ready);
  auto remove_blocker = std::async(std::launch::async, [&] { store->remove_listener(pos1, &blocker); });
  EXPECT_EQ(remove_blocker.wait_for(100ms), std::future_status::timeout);
  blocker.open();
  finish_or_exit(remove_blocker, "remove_listener");

  put_position(*store, 1);
  ASSERT_TRUE(other.wait_for(2));
  EXPECT_EQ(other.tags(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(blocker.calls(), 1);
  store->remove_listener(0, &other);
}

// Removing the last listener ends the dispatcher before it returns; packets
// put meanwhile wait, and the next listener gets them with the next put.
TEST(threads, the_dispatcher_stops_with_the_last_listener_and_starts_again) {
  auto store = make_store();
  int32_t tag = 0;
  std::vector<int32_t> waiting;
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    const size_t threads_before = s_core::s_test::settled_thread_count();
    s_recorder r;
    store->add_listener(pos1, &r, 0xFFFFFFFF);
    EXPECT_EQ(s_core::s_test::thread_count(), threads_before + 1);
    std::vector<int32_t> expected = waiting;
    expected.push_back(tag);
    put_position(*store, tag++);
    ASSERT_TRUE(r.wait_for(expected.size()));
    store->remove_listener(pos1, &r);
    EXPECT_TRUE(s_core::s_test::wait_thread_count(threads_before, 5000));
    EXPECT_EQ(r.tags(), expected);
    waiting.clear();
    for (int n = 0; n < 3; ++n) {
      waiting.push_back(tag);
      put_position(*store, tag++);
    }
  }
}

// Destroying the store lets a call in progress finish first.
TEST(threads, destruction_waits_for_the_call_in_progress) {
  auto store = make_store();
  s_blocker blocker;
  store->add_listener(pos1, &blocker, 0xFFFFFFFF);
  put_position(*store, 0);
  ASSERT_TRUE(blocker.wait_entered());
  auto destroy = std::async(std::launch::async, [&] { store.reset(); });
  EXPECT_EQ(destroy.wait_for(100ms), std::future_status::timeout);
  blocker.open();
  finish_or_exit(destroy, "store destruction");
  EXPECT_EQ(blocker.calls(), 1);
}

// A device's receive thread holds the device's lock while it puts; the
// application answers the device's report by calling the device, which takes
// that lock on the dispatcher thread. Delivering under the store's lock
// deadlocks here.
TEST(threads, a_listener_may_call_a_device_that_is_putting) {
  const uint32_t cfs1 = fourcc("CFS1");
  auto store = make_store();
  std::mutex device;
  s_recorder application;
  application.action = [&](i_packet*) { std::lock_guard call_into_device(device); };
  store->add_listener(cfs1, &application, 0xFFFFFFFF);
  auto receive_thread = std::async(std::launch::async, [&] {
    for (int32_t frame = 0; frame < 2000; ++frame) {
      std::lock_guard device_lock(device);
      put_default(*store, packet_type::cfs1, frame);
    }
  });
  finish_or_exit(receive_thread, "device thread putting while a listener calls the device");
  EXPECT_TRUE(application.wait_for(1));
  store->remove_listener(cfs1, &application);
}
