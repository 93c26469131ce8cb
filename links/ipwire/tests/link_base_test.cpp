/*
 * Checks what a link built by the LAN enumerator does without a hub: entry and flag storage, the
 * type GUID, reference counts between link and enumerator, the lifetime of the receive event and
 * its subscribers, the bounded stop of a worker thread, and the enumerator's interface parameter.
 * One test races invoke against remove for 200 rounds to show that once remove returns, the
 * handler is not entered again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "links/ipwire/s_ipwire.h"
#include "links/ipwire/s_lan_enumerator.h"
#include "links/ipwire/tests/udp_peer.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_io;
using s_test::s_sink_log;

namespace {

// A handler that counts its calls and can be told it has been removed.
struct s_counter {
  std::atomic<int> calls{0};
  std::atomic<bool> removed{false};
  std::atomic<int> late{0}; // calls after removal returned
  // late grows only for a call that sees removed set, and removed is set only after remove
  // returned, so any nonzero late is a call the delegate let through too late.
  void on_recieve(unsigned char*, unsigned, unsigned) {
    ++calls;
    if (removed)
      ++late;
  }
};

using counter_methode = tpl_s_methode_delegate_object3<s_counter, unsigned char*, unsigned, unsigned>;

// A subscriber that counts its calls and its own end.
struct s_counted_subscriber : tpl_i_delegate3<unsigned char*, unsigned, unsigned> {
  s_counted_subscriber(std::atomic<int>& calls, std::atomic<int>& freed) : m_calls(calls), m_freed(freed) {}
  ~s_counted_subscriber() override { ++m_freed; }
  void invoke(unsigned char*, unsigned, unsigned) override { ++m_calls; }
  std::atomic<int>& m_calls;
  std::atomic<int>& m_freed;
};

} // namespace

TEST(link_base, entry_flags_guid_and_a_link_holds_its_enumerator) {
  auto* e = new s_lan_enumerator(std::vector<std::wstring>{});
  i_link* link = e->create_link();
  // Two references: the test's own from new and the one the created link holds, which keeps the
  // enumerator alive after the test releases it below.
  EXPECT_EQ(e->ref_count(), 2);
  EXPECT_FALSE(link->is_open());
  EXPECT_EQ(link->get_flags(), 0u);
  const s_link_entry entry{L"trx", L"167815360", L"proto:tcp;"};
  link->configure(&entry);
  EXPECT_EQ(*link->get_entry(), entry);
  link->set_flags(2);
  EXPECT_EQ(link->get_flags(), 2u);
  s_guid guid{};
  EXPECT_EQ(link->get_type_guid(&guid), &guid);
  EXPECT_EQ(guid, (s_guid{0x3CFD54F0, 0xF4D0, 0x4B1F, {0x86, 0xC4, 0x0C, 0x55, 0x96, 0x93, 0x09, 0x20}}));
  EXPECT_EQ(std::wstring(e->get_name()), L"LAN");
  e->release(); // the link keeps it alive
  EXPECT_EQ(e->ref_count(), 1);
  EXPECT_TRUE(link->open(3));
  EXPECT_EQ(link->get_flags(), 3u);
  link->release();
}

TEST(link_base, the_event_is_the_same_for_life_and_frees_its_subscribers_uncalled) {
  auto* e = new s_lan_enumerator(std::vector<std::wstring>{});
  i_link* link = e->create_link();
  e->release();
  s_recieve_delegate* event = link->get_delegate();
  std::atomic<int> calls{0}, freed{0};
  event->add(new s_counted_subscriber(calls, freed));
  event->add(new s_counted_subscriber(calls, freed));
  EXPECT_TRUE(link->open(3));
  link->close();
  // close keeps the same delegate object, so subscribers stay attached; only the final release
  // frees them, with freed going from 0 to 2 and no call made.
  EXPECT_EQ(link->get_delegate(), event);
  EXPECT_EQ(freed, 0);
  link->release();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(calls, 0);
}

TEST(link_base, stopping_a_late_worker_waits_for_its_end_and_says_so_once) {
  s_test::s_log_capture log;
  s_platform::s_stoppable_thread thread;
  std::atomic<bool> ended{false};
  ASSERT_TRUE(start_worker(
      thread, "late-worker",
      [&](s_platform::s_stoppable_thread& self) {
        self.wait_stop(10000);
        // A handler that keeps the thread past the bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ended = true;
      },
      L"Cannot create 'rx' thread", L""));
  // The worker sleeps 300 ms past its stop signal, so the 20 ms bound runs out; stop_worker still
  // waits for the end, as ended and running confirm, and logs the overrun once.
  stop_worker(thread, 20);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(thread.running());
  EXPECT_EQ(log.count("Link thread still busy 20 ms after it was stopped"), 1u) << log.text();
}

TEST(link_base, a_removed_subscriber_is_never_called_after_remove_returns) {
  // The receive thread fires while another thread unsubscribes, as a tuner
  // detaching from a link that delivers does.
  auto* e = new s_lan_enumerator(std::vector<std::wstring>{});
  i_link* link = e->create_link();
  e->release();
  s_recieve_delegate* event = link->get_delegate();
  for (int round = 0; round < 200; ++round) {
    s_counter counter;
    event->add(new counter_methode(&counter, &s_counter::on_recieve));
    std::atomic<bool> firing{true};
    std::thread receive_thread([&] {
      unsigned char byte = 0;
      while (firing)
        event->invoke(&byte, 1, 0);
    });
    // Waiting for a first call makes remove race a delegate that is busy invoking, not an idle
    // one.
    while (counter.calls == 0)
      std::this_thread::yield();
    EXPECT_TRUE(event->remove(&counter, &s_counter::on_recieve));
    counter.removed = true;
    firing = false;
    receive_thread.join();
    // ASSERT stops at the first bad round, and the streamed round says which of the 200 it was.
    ASSERT_EQ(counter.late, 0) << round;
  }
  link->release();
}

TEST(link_base, interface_texts_are_handed_out_by_index) {
  auto* e = new s_lan_enumerator(std::vector<std::wstring>{L"10.1.2.255"});
  s_variant value;
  value.set_uchar(0);
  // Index 0 of the one configured text yields that text as an owned wide string.
  ASSERT_TRUE(e->get_param(L"interface", &value));
  ASSERT_EQ(value.kind, var_wstring);
  EXPECT_TRUE(value.owns);
  EXPECT_EQ(std::wstring(value.value.ws), L"10.1.2.255");
  const struct {
    const wchar_t* name;
    int kind; // 0 uchar, 1 int
    unsigned index;
  } refused[] = {{L"interface", 0, 1}, {L"interface", 0, 255}, {L"interface", 1, 0}, {L"Interface", 0, 0}};
  for (const auto& r : refused) {
    if (r.kind == 0)
      value.set_uchar(uint8_t(r.index));
    else
      value.set_int(int32_t(r.index));
    EXPECT_FALSE(e->get_param(r.name, &value));
    // A refused request leaves the variant holding the kind the test set.
    EXPECT_EQ(value.kind, r.kind == 0 ? var_uchar : var_int); // left alone
  }
  e->release();
}
