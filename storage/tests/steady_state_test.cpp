// Once every type has its slots and packets, and the producing thread has
// recycled one packet of each type, putting and delivering allocates nothing.
// Every heap allocation of this test program is counted; sanitizers bring
// their own allocator, so there the test is skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "shared/s_data_sounder.h"
#include "storage/tests/store_fixture.h"
#include "tests/support/heap_count.h"

using namespace storage_test;
using namespace s_core::s_data;
using s_core::s_test::heap_allocations;

namespace {

// Counts deliveries; the producer spins on the count, which allocates
// nothing, for at most ten seconds, so a dropped packet fails the test
// instead of hanging it.
class s_counter : public i_listener_event_packet {
public:
  void on_packet(i_packet*) override { m_count.fetch_add(1, std::memory_order_release); }
  bool wait_for(uint64_t n) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_count.load(std::memory_order_acquire) < n) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::yield();
    }
    return true;
  }

private:
  std::atomic<uint64_t> m_count{0};
};

s_sounder_struct echo_line(int32_t ping) {
  constexpr uint32_t samples = 33346; // a full line, about 67 KB of samples
  s_sounder_struct p;
  p.source_id = L"snd";
  p.serial_number = 4242;
  p.samples.resize(samples, samples);
  for (uint32_t i = 0; i < samples; ++i)
    p.samples.data[i] = uint16_t((i + uint32_t(ping)) & 0x3FF);
  p.restore.resize(18);
  return p;
}

} // namespace

TEST(steady_state, putting_and_delivering_allocates_nothing) {
  if (!s_core::s_test::heap_counted())
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
  const uint32_t sc1 = fourcc('S', 'C', '1', 1);
  auto store = make_store();
  const s_sounder_struct line = echo_line(1);
  s_position_struct fix;
  fix.formatter = L"RMC";
  fix.talker = L"GP";
  const uint64_t start = heap_allocations();
  // Every slot gets its packet: ten wait while nobody listens.
  for (int32_t tag = 0; tag < 10; ++tag) {
    store->put_data(packet_type::sc1(1), line, tag);
    store->put_data(packet_type::pos1, fix, tag);
  }
  ASSERT_GT(heap_allocations(), start) << "the counting allocator is not in use";
  s_counter echo, position;
  store->add_listener(sc1, &echo, 0xFFFFFFFF);
  store->add_listener(pos1, &position, 0xFFFFFFFF);

  // The first put is dropped but sends the ten waiting ones out.
  store->put_data(packet_type::sc1(1), line, 0);
  store->put_data(packet_type::pos1, fix, 0);
  ASSERT_TRUE(echo.wait_for(10));
  ASSERT_TRUE(position.wait_for(10));
  // Then bursts of five, each awaited, so every slot is recycled in turn.
  uint64_t sent = 10;
  auto round = [&](int32_t tag) {
    for (int n = 0; n < 5; ++n) {
      store->put_data(packet_type::sc1(1), line, tag);
      store->put_data(packet_type::pos1, fix, tag);
    }
    sent += 5;
    return echo.wait_for(sent) && position.wait_for(sent);
  };
  ASSERT_TRUE(round(1));
  const uint64_t before = heap_allocations();
  for (int32_t tag = 2; tag <= 200; ++tag)
    ASSERT_TRUE(round(tag)) << "a packet was dropped in round " << tag;
  const uint64_t during = heap_allocations() - before;
  store->remove_listener(sc1, &echo);
  store->remove_listener(pos1, &position);
  EXPECT_EQ(during, 0u);
}
