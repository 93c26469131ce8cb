// Four producers, listeners coming and going on another thread and on the
// dispatcher thread, and holders releasing packets late on a third. Run under
// ThreadSanitizer in CI; here it checks that no listener is called after its
// removal returned, no packet changes while delivered or held, each listener
// gets the echo lines of the one producer of that type in order, and the store still
// delivers when the churn ends.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "shared/s_data_sounder.h"
#include "storage/tests/store_fixture.h"

using namespace storage_test;
using namespace s_core::s_data;

namespace {

const uint32_t sc1 = fourcc('S', 'C', '1', 1);
const uint32_t sss1 = fourcc("SSS1");
constexpr size_t churn_rounds = 400;

// What a packet must carry: positions and echo lines repeat their tag.
bool intact(i_packet* p) {
  if (p->get_type() == pos1)
    return latitude_of(p) == p->get_tag();
  if (p->get_type() == sc1) {
    const auto* line = static_cast<s_sounder_struct*>(p->get_data());
    return line->serial_number == uint32_t(p->get_tag()) && line->samples.count == 64 &&
           line->samples.data[63] == uint16_t(p->get_tag());
  }
  return true;
}

struct s_shared {
  i_storage_packets* store;
  std::atomic<int> late_calls{0};
  std::atomic<int> broken{0};
  std::atomic<int> out_of_order{0};
  std::atomic<uint64_t> delivered{0};
  std::mutex held_lock;
  std::deque<i_packet*> held; // released late by the holder thread
};

// Added and removed by the churn thread; `subscribed` is true from before its
// add_listener until its remove_listener has returned. One of them answers
// every "TME1" with an "SSS1" and re-subscribes itself now and then, from
// inside on_packet; `m_wanted` keeps that from undoing the churn thread's
// removal.
class s_churned final : public i_listener_event_packet {
public:
  s_churned(s_shared& s, uint32_t type, uint32_t mask) : m_shared(s), m_type(type), m_mask(mask) {}

  void on_packet(i_packet* p) override {
    if (!subscribed.load(std::memory_order_acquire))
      m_shared.late_calls.fetch_add(1);
    if (!intact(p))
      m_shared.broken.fetch_add(1);
    m_shared.delivered.fetch_add(1, std::memory_order_relaxed);
    if (p->get_type() == sc1) { // one producer: its tags and stamps only grow
      if (p->get_tag() <= m_last_echo_tag || p->get_timestamp() < m_last_echo_stamp)
        m_shared.out_of_order.fetch_add(1);
      m_last_echo_tag = p->get_tag();
      m_last_echo_stamp = p->get_timestamp();
    }
    if (keeps && p->get_tag() % 7 == 0) {
      p->add_ref();
      std::lock_guard lock(m_shared.held_lock);
      m_shared.held.push_back(p);
    }
    if (answers && p->get_type() == tme1)
      answer(p->get_tag());
  }

  void subscribe() {
    {
      std::lock_guard lock(m_lock);
      m_wanted = true;
    }
    subscribed = true;
    m_shared.store->add_listener(m_type, this, m_mask);
  }

  void unsubscribe() {
    {
      std::lock_guard lock(m_lock);
      m_wanted = false;
    }
    m_shared.store->remove_listener(m_type, this);
    subscribed = false;
  }

  std::atomic<bool> subscribed{false};
  bool keeps = false;
  bool answers = false;

private:
  void answer(int32_t tag) {
    s_server_state_struct state;
    m_shared.store->put_data(packet_type::sss1, state, tag);
    std::lock_guard lock(m_lock);
    if (m_wanted && ++m_answers % 16 == 0) {
      m_shared.store->remove_listener(m_type, this);
      m_shared.store->add_listener(m_type, this, m_mask);
    }
  }

  s_shared& m_shared;
  const uint32_t m_type;
  const uint32_t m_mask;
  std::mutex m_lock;
  bool m_wanted = false;
  int m_answers = 0;
  int32_t m_last_echo_tag = -1; // on the dispatcher thread only
  uint64_t m_last_echo_stamp = 0;
};

// Puts until the churn is over.
void produce(s_shared& s, int which, const std::atomic<bool>& churning) {
  s_sounder_struct line;
  line.samples.resize(64, 64);
  s_time_struct time;
  for (int32_t tag = 0; churning; ++tag) {
    switch (which) {
    case 0:
    case 1: put_position(*s.store, tag); break; // two producers share a type
    case 2:
      line.serial_number = uint32_t(tag);
      line.samples.data[63] = uint16_t(tag);
      s.store->put_data(packet_type::sc1(1), line, tag);
      break;
    default:
      if (i_packet* p = create_packet(tme1, 0, &time, sizeof time)) {
        p->set_tag(tag);
        s.store->put_packet(p);
        p->release();
      }
    }
  }
}

// Releases held packets some time after they were taken, checking that the
// store never overwrote them meanwhile.
void hold(s_shared& s, const std::atomic<bool>& done) {
  for (;;) {
    // Read once, before the queue: every hold was queued before `done` was
    // set, so an empty queue seen after reading true is really the end.
    const bool finishing = done;
    i_packet* p = nullptr;
    {
      std::lock_guard lock(s.held_lock);
      if (s.held.size() > 20 || (finishing && !s.held.empty())) {
        p = s.held.front();
        s.held.pop_front();
      }
    }
    if (!p) {
      if (finishing)
        return;
      std::this_thread::yield();
      continue;
    }
    if (!intact(p))
      s.broken.fetch_add(1);
    p->release();
  }
}

} // namespace

TEST(stress, producers_and_listener_churn) {
  auto store = make_store();
  s_shared shared;
  shared.store = store.get();
  std::vector<std::unique_ptr<s_churned>> churned;
  churned.push_back(std::make_unique<s_churned>(shared, pos1, 0xFFFFFFFF));
  churned.push_back(std::make_unique<s_churned>(shared, 0, 0));
  churned.push_back(std::make_unique<s_churned>(shared, fourcc('S', 'C', '1', 0), 0xFFFFFF00));
  churned.push_back(std::make_unique<s_churned>(shared, sss1, 0xFFFFFFFF));
  churned.push_back(std::make_unique<s_churned>(shared, tme1, 0xFFFFFFFF));
  churned[0]->keeps = churned[2]->keeps = true;
  churned[4]->answers = true;

  std::atomic<bool> churning{true}, holding_done{false};
  std::thread holder(hold, std::ref(shared), std::cref(holding_done));
  std::vector<std::thread> producers;
  for (int which = 0; which < 4; ++which)
    producers.emplace_back(produce, std::ref(shared), which, std::cref(churning));
  // Toggles one listener a round: every tenth round the list is empty, the
  // dispatcher ends and the next add starts another.
  for (size_t round = 0; round < churn_rounds; ++round) {
    s_churned& c = *churned[round % churned.size()];
    if (c.subscribed)
      c.unsubscribe();
    else
      c.subscribe();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  churning = false;
  for (auto& t : producers)
    t.join();
  for (auto& c : churned)
    if (c->subscribed)
      c->unsubscribe();
  holding_done = true;
  holder.join();

  EXPECT_EQ(shared.late_calls.load(), 0);
  EXPECT_EQ(shared.broken.load(), 0);
  EXPECT_EQ(shared.out_of_order.load(), 0);
  EXPECT_GT(shared.delivered.load(), 0u);

  // After all that the store still delivers.
  const uint32_t hdg1 = fourcc("HDG1");
  s_recorder last;
  store->add_listener(hdg1, &last, 0xFFFFFFFF);
  put_default(*store, packet_type::hdg1, -5);
  ASSERT_TRUE(last.wait_for(1));
  EXPECT_EQ(last.tags(), std::vector<int32_t>{-5});
  store->remove_listener(hdg1, &last);
}
