// The packets of one type go out in the order they were put, with stamps
// that never go back, however long a listener keeps the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "storage/s_storage_packets.h"
#include "storage/tests/store_fixture.h"

using namespace storage_test;
using namespace std::chrono_literals;

namespace {

// Stalls inside on_packet for the packet with tag `stall_at` until let go,
// and keeps every stamp it gets.
class s_staller : public s_recorder {
public:
  explicit s_staller(int32_t stall_at) {
    action = [this, stall_at](i_packet* p) {
      stamps.push_back(p->get_timestamp());
      if (p->get_tag() != stall_at)
        return;
      std::unique_lock lock(m_gate_lock);
      m_inside = true;
      m_gate.notify_all();
      m_gate.wait(lock, [this] { return m_open; });
    };
  }

  bool wait_inside() {
    std::unique_lock lock(m_gate_lock);
    return m_gate.wait_for(lock, 5s, [this] { return m_inside; });
  }

  void open() {
    {
      std::lock_guard lock(m_gate_lock);
      m_open = true;
    }
    m_gate.notify_all();
  }

  std::vector<uint64_t> stamps; // on the dispatcher thread; read once it has ended

private:
  std::mutex m_gate_lock;
  std::condition_variable m_gate;
  bool m_inside = false;
  bool m_open = false;
};

std::vector<int32_t> counting(int32_t n) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < n; ++i)
    out.push_back(i);
  return out;
}

} // namespace

// A slot freed early in a pass is refilled while the listener is stalled:
// the packet put into it must still go out after the ones put before it.
TEST(order, puts_during_a_stall_keep_their_order) {
  auto store = make_store();
  put_position(*store, 0);
  put_position(*store, 1);
  s_staller r(1);
  store->add_listener(pos1, &r, 0xFFFFFFFF);
  put_position(*store, 2);
  ASSERT_TRUE(r.wait_inside());
  put_position(*store, 3);
  put_position(*store, 4);
  r.open();
  ASSERT_TRUE(r.wait_for(5));
  store->remove_listener(pos1, &r);
  EXPECT_EQ(r.tags(), counting(5));
}

// A listener held for as long as a second of echo lines takes: every line
// put meanwhile waits and goes out in order; one past the second's worth is
// dropped. Once delivered, only the ten slots keep their packets.
TEST(order, a_second_of_lines_waits_for_a_stalled_listener) {
  constexpr int32_t total = int32_t(s_core::s_proto::s_storage_packets::pending_per_type);
  auto store = make_store();
  s_staller r(0);
  std::vector<packet_ptr> held;
  r.action = [&, stall = r.action](i_packet* p) {
    if (p->get_tag() >= total - 2) {
      p->add_ref();
      held.emplace_back(p);
    }
    stall(p);
  };
  store->add_listener(packet_type::sc1(1).code, &r, 0xFFFFFFFF);
  put_default(*store, packet_type::sc1(1), 0);
  ASSERT_TRUE(r.wait_inside());
  for (int32_t tag = 1; tag <= total; ++tag)
    put_default(*store, packet_type::sc1(1), tag);
  r.open();
  ASSERT_TRUE(r.wait_for(size_t(total)));
  store->remove_listener(packet_type::sc1(1).code, &r);
  EXPECT_EQ(r.tags(), counting(total));
  // The last two were queued beyond the ten: the store let theirs go.
  ASSERT_EQ(held.size(), 2u);
  for (const packet_ptr& p : held)
    EXPECT_EQ(p->ref_count(), 1);
}

// Ten thousand packets of one type through a listener that stalls on every
// seventh; the producer keeps at most eight waiting, so none is dropped and
// freed slots are refilled all the time, in every position of the walk.
TEST(order, ten_thousand_through_a_stalling_listener_arrive_in_order) {
  constexpr int32_t total = 10000;
  auto store = make_store();
  s_recorder r;
  std::vector<uint64_t> stamps;
  r.action = [&](i_packet* p) {
    stamps.push_back(p->get_timestamp());
    if (p->get_tag() % 7 == 0)
      std::this_thread::sleep_for(50us);
  };
  store->add_listener(pos1, &r, 0xFFFFFFFF);
  for (int32_t tag = 0; tag < total; ++tag) {
    if (tag >= 8) {
      ASSERT_TRUE(r.wait_for(size_t(tag - 7))) << "stuck at " << tag;
    }
    put_position(*store, tag);
  }
  ASSERT_TRUE(r.wait_for(total));
  store->remove_listener(pos1, &r);
  EXPECT_EQ(r.tags(), counting(total));
  EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end())) << "a stamp went back";
}

// Two producers of one type: each one's packets keep their order and the
// stamps of the type never go back in delivery order.
TEST(order, two_producers_of_one_type_each_keep_their_order) {
  constexpr int32_t per_producer = 3000;
  auto store = make_store();
  s_recorder r;
  std::vector<uint64_t> stamps;
  std::atomic<int32_t> put{0}, delivered{0};
  r.action = [&](i_packet* p) {
    stamps.push_back(p->get_timestamp());
    delivered.fetch_add(1);
  };
  store->add_listener(pos1, &r, 0xFFFFFFFF);
  // Tags 0, 2, 4... from one producer and 1, 3, 5... from the other. Fewer
  // than six waiting before each put, so the ten slots never run out.
  auto produce = [&](int32_t first) {
    for (int32_t n = 0; n < per_producer; ++n) {
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (put.load() - delivered.load() >= 6 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      put_position(*store, first + 2 * n);
      put.fetch_add(1);
    }
  };
  std::thread even(produce, 0), odd(produce, 1);
  even.join();
  odd.join();
  ASSERT_TRUE(r.wait_for(2 * per_producer));
  store->remove_listener(pos1, &r);
  int32_t last[2] = {-2, -1};
  for (int32_t tag : r.tags()) {
    ASSERT_EQ(tag, last[tag % 2] + 2) << "out of order";
    last[tag % 2] = tag;
  }
  EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end())) << "a stamp went back";
}
