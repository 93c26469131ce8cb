/*
 * Tests the virtual-port link over real shared memory under a prefix holding this process's id:
 * which port strings open, which objects an open creates, messages crossing with a forked peer in
 * pieces, a receive-only open, bounded waits while a peer keeps the ring mutexes, and loading the
 * module through the hub. make creates and configures a link, and TearDown releases every link
 * before the enumerator, then unlinks the objects of channels 1 and 9. fork_peer starts the peer
 * only on a byte through a pipe, so the test can open the link first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "links/tapwire/s_tapwire.h"
#include "links/tapwire/s_vport.h"
#include "links/tapwire/s_vport_enumerator.h"
#include "links/tapwire/shm_mutex.h"
#include "links/tapwire/vport_names.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "tests/support/recieve_recorder.h"
#include "tests/support/thread_count.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_io;
using s_test::s_recieve_recorder;

namespace {

// The channels' objects under names of this test run's own, so the
// machine's real channels are never touched; none is left behind.
class tapwire_link : public testing::Test {
protected:
  void TearDown() override {
    for (i_link* link : m_links)
      link->release();
    m_enumerator->release();
    for (int channel : {1, 9})
      for (bool from_other : {true, false}) {
        const std::string map = name(from_other, channel);
        ::shm_unlink(("/" + map).c_str());
        ::shm_unlink(("/mutex" + map).c_str());
        ::sem_unlink(("/" + map + "_Event").c_str());
      }
  }

  std::string name(bool from_other, int channel) const {
    return m_prefix + vport_map_name(from_other, channel);
  }

  i_link* make(const wchar_t* port) {
    i_link* link = m_enumerator->create_link();
    const s_link_entry entry{L"vport", port, L""};
    link->configure(&entry);
    m_links.push_back(link);
    return link;
  }

  // Runs `peer` as the other program in a child process, started when the
  // test writes to `go`; its result is the child's exit code.
  pid_t fork_peer(int& go, const std::function<bool(int)>& peer) {
    int fds[2];
    if (::pipe(fds) != 0)
      return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[1]);
      char c;
      // The peer gets the pipe's read end; a short read, such as the test closing the pipe without
      // writing, fails the child.
      const bool ok = ::read(fds[0], &c, 1) == 1 && peer(fds[0]);
      ::_exit(ok ? 0 : 1);
    }
    ::close(fds[0]);
    go = fds[1];
    return child;
  }
  static int exit_code(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string m_prefix = "kvrtest" + std::to_string(::getpid()) + "_";
  i_link_enumerator* m_enumerator = new s_vport_enumerator(m_prefix);
  std::vector<i_link*> m_links;
};

std::string text_of(const s_recieve_recorder::s_event& item) {
  return std::string(item.data.begin(), item.data.end());
}

} // namespace

TEST_F(tapwire_link, only_ports_41_to_49_open) {
  s_test::s_log_capture log;
  // Each string that is outside 41 to 49, or not a plain number, fails to open and is logged once.
  for (const wchar_t* port : {L"40", L"50", L"0", L"-41", L"", L"port", L"4100"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(port)));
    i_link* link = make(port);
    EXPECT_FALSE(link->open(3));
    EXPECT_FALSE(link->is_open());
  }
  EXPECT_EQ(log.count("Cannot create virtual port '40', err:'22'"), 1u)
      << testing::PrintToString(log.messages());
  EXPECT_EQ(log.count("Cannot create virtual port '"), 7u);

  i_link* link = make(L"41");
  ASSERT_TRUE(link->open(3));
  EXPECT_FALSE(link->open(3));
  struct stat st {};
  // Port 41 is channel 1: both directions' mappings exist, and the ToNS direction also has its
  // mutex mapping and its event, which glibc keeps in /dev/shm as a "sem."-prefixed file.
  EXPECT_EQ(::stat(("/dev/shm/" + m_prefix + "FileMap_FromNS_01").c_str(), &st), 0);
  EXPECT_EQ(::stat(("/dev/shm/" + m_prefix + "FileMap_ToNS_01").c_str(), &st), 0);
  EXPECT_EQ(::stat(("/dev/shm/mutex" + m_prefix + "FileMap_ToNS_01").c_str(), &st), 0);
  EXPECT_EQ(::stat(("/dev/shm/sem." + m_prefix + "FileMap_ToNS_01_Event").c_str(), &st), 0);
  link->close();
  EXPECT_FALSE(link->is_open());
  EXPECT_TRUE(link->open(3));
}

TEST_F(tapwire_link, exchanges_messages_with_the_other_program) {
  i_link* link = make(L"49");
  s_recieve_recorder got;
  got.subscribe(link);
  int go = -1;
  const pid_t peer = fork_peer(go, [this](int) {
    s_vport other;
    if (!other.attach(9, 1, m_prefix))
      return false;
    // Three messages between two polls, then one longer than a piece.
    for (const char* m : {"$SDDPT,1", "$SDDPT,2", "$SDDPT,3"})
      other.put_message(m, 8);
    const std::string long_one(600, 'L');
    other.put_message(long_one.data(), long_one.size());
    // What the link sends arrives as one message of at most 250 bytes. The
    // test writes it only once all six arrived, which a busy machine may take
    // seconds over: the wait is long.
    uint8_t buf[300];
    // 2000 polls of 10 ms give the peer about 20 seconds.
    for (int i = 0; i < 2000; ++i) {
      if (const size_t n = other.get_message(buf, sizeof buf))
        return n == 251 && std::string(reinterpret_cast<char*>(buf), 251) == std::string(250, 'w') + '\0';
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  });
  ASSERT_GT(peer, 0);
  ASSERT_TRUE(link->open(3));
  // The go byte is sent only after the link is open, because attaching empties the ring: messages
  // the peer put before the link attached would be cleared.
  ASSERT_EQ(::write(go, "g", 1), 1);
  ::close(go);

  // Six events, three short messages and three pieces of the long one, within 10 seconds.
  ASSERT_TRUE(got.wait_events(6, 10000)) << got.event_count();
  const auto items = got.events();
  ASSERT_EQ(items.size(), 6u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(text_of(items[size_t(i)]), "$SDDPT," + std::to_string(i + 1) + '\0');
  // The 600-byte message arrives as pieces of 254, 254 and 93 bytes, and only the last ends in the
  // zero byte.
  EXPECT_EQ(text_of(items[3]), std::string(254, 'L'));
  EXPECT_EQ(text_of(items[4]), std::string(254, 'L'));
  EXPECT_EQ(text_of(items[5]), std::string(92, 'L') + '\0');
  for (const auto& item : items)
    EXPECT_EQ(item.source, 0u);

  // The peer has attached, so this write is not cleared away.
  const std::string w(300, 'w');
  link->write(reinterpret_cast<const unsigned char*>(w.data()), unsigned(w.size()));
  EXPECT_EQ(exit_code(peer), 0);
  EXPECT_TRUE(got.unsubscribe(link));
  link->close();
}

TEST_F(tapwire_link, close_stops_delivery_and_a_receive_only_link_sends_nothing) {
  i_link* link = make(L"49");
  s_recieve_recorder got;
  got.subscribe(link);
  // Counted before opening, so open(1) can be seen to start exactly one thread and close to end
  // it.
  const size_t before = s_test::settled_thread_count();
  ASSERT_TRUE(link->open(1));
  EXPECT_EQ(s_test::thread_count(), before + 1);
  s_vport other;
  ASSERT_TRUE(other.attach(9, 1, m_prefix));
  // The peer's get_message below finds nothing of this write.
  link->write(reinterpret_cast<const unsigned char*>("held"), 4);
  ASSERT_TRUE(other.put_message("first", 5));
  ASSERT_TRUE(got.wait_events(1, 2000));
  link->close();
  // No thread is left to deliver what comes now.
  EXPECT_TRUE(s_test::wait_thread_count(before));
  ASSERT_TRUE(other.put_message("after close", 11));
  EXPECT_EQ(got.event_count(), 1u);
  uint8_t buf[16];
  EXPECT_EQ(other.get_message(buf, sizeof buf), 0u);
  EXPECT_TRUE(got.unsubscribe(link));
}

TEST_F(tapwire_link, a_peer_that_keeps_the_ring_mutexes_costs_open_and_close_a_bounded_wait) {
  s_test::s_log_capture log;
  i_link* link = make(L"49");
  ASSERT_TRUE(link->open(3));
  // The other program takes both mutexes and keeps them until it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t peer = ::fork();
  if (peer == 0) {
    s_shm_mutex from, to;
    // The child takes the mutexes of both directions of channel 9 with one-second limits and
    // reports through the pipe whether it holds both; pause then keeps it alive holding them.
    const bool held = from.open("mutex" + name(true, 9)) && from.lock(1000) == 0 &&
                      to.open("mutex" + name(false, 9)) && to.lock(1000) == 0;
    (void)!::write(ready[1], held ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  link->write(reinterpret_cast<const unsigned char*>("$SDDPT"), 6);
  // Both threads meet the held mutex, and each ring says so once.
  ASSERT_TRUE(
      s_test::poll_until([&] { return log.count("its mutex cannot be taken, err:'110'") == 2; }, 5000))
      << log.text();
  // Twice the link's stop bound: close must end both threads despite the held mutexes, and a
  // failing open must give up, each within it.
  const auto bound = std::chrono::milliseconds(2 * s_tapwire::stop_bound_ms);
  auto start = std::chrono::steady_clock::now();
  link->close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
  // Still two after close: a ring reports a held mutex once, not on every retry.
  EXPECT_EQ(log.count("its mutex cannot be taken"), 2u) << log.text();

  // Opening meanwhile fails within the bound, the ring untouched.
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link->open(3));
  EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
  EXPECT_EQ(log.count("Cannot create virtual port '49', err:'110'"), 1u) << log.text();

  // Killed, the peer leaves robust mutexes that the next open takes over.
  ::kill(peer, SIGKILL);
  ::waitpid(peer, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL leaves both mutexes owned by a dead process, and these robust mutexes let this open
  // take them over.
  EXPECT_TRUE(link->open(3)) << log.text();
}

TEST_F(tapwire_link, the_module_makes_virtual_port_links) {
  s_test::s_log_capture log;
  i_wirehub* hub = create_wirehub();
  const wchar_t* path = L"links/tapwire.lci";
  // The module is loaded by its path, which then names its enumerator.
  ASSERT_TRUE(hub->load_module(path)) << testing::PrintToString(log.messages());
  i_link_enumerator* e = hub->get_enumerator(path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::wstring(e->get_name()), L"VMP");
  s_variant v;
  EXPECT_FALSE(e->get_param(L"interface", &v));
  i_link* link = e->create_link();
  ASSERT_NE(link, nullptr);
  s_guid guid{};
  // get_type_guid returns the pointer it was given, filled with the link type's GUID.
  EXPECT_EQ(link->get_type_guid(&guid), &guid);
  EXPECT_EQ(guid, (s_guid{0x38B232F0, 0x4FE3, 0x416F, {0xB0, 0xF6, 0x63, 0x18, 0x42, 0x2E, 0x89, 0x0F}}));
  link->release();
  e->release();
  hub->release();
  // Link, enumerator and hub are released in turn, and no "Leak" message may be logged.
  EXPECT_EQ(log.count("Leak"), 0u) << testing::PrintToString(log.messages());
}
