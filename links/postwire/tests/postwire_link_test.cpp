/*
 * Runs the mailslot link end to end through its enumerator, with real slots in a runtime folder of
 * this test run. The fixture makes configured links and releases them in TearDown; write sends a
 * string, drain collects what a plain slot receives, and counted builds patterned data so that
 * joined pieces can be checked against what was written. The cases cover cutting into 424-byte
 * pieces, discarding while the target is absent, pieces kept across a receive-only open, whole
 * incoming messages, the bounded queue, a close that does not wait, refused names, and loading the
 * module.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "links/postwire/s_mailslots_enumerator.h"
#include "links/postwire/s_postwire.h"
#include "platform/mailslot.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "tests/support/recieve_recorder.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_io;
using s_platform::s_mailslot;
using s_platform::s_mailslot_writer;
using s_test::s_recieve_recorder;
namespace fs = std::filesystem;

namespace {

// Slots of this test run only, in a runtime folder of its own.
class postwire_link : public testing::Test {
protected:
  void SetUp() override {
    // The folder carries this process id, so runs side by side never share slot names; the
    // variable is set before any link or slot of the test is made.
    m_dir = fs::temp_directory_path() / ("kvr-postwire-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override {
    // Links go before the enumerator that made them, and the folder is removed only after all of
    // them.
    for (i_link* link : m_links)
      link->release();
    m_enumerator->release();
    fs::remove_all(m_dir);
  }

  i_link* make(const wchar_t* port, const wchar_t* param) {
    i_link* link = m_enumerator->create_link();
    // The port text names the link's own slot; the parameter text carries settings such as
    // "tx:name;", which picks the target slot.
    const s_link_entry entry{L"slot", port, param};
    link->configure(&entry);
    m_links.push_back(link);
    return link;
  }

  static void write(i_link* link, const std::string& data) {
    // The result is not looked at: the link's write returns 0 whether the bytes were queued or
    // dropped.
    link->write(reinterpret_cast<const unsigned char*>(data.data()), unsigned(data.size()));
  }

  // The messages a slot holds after the link had time to send.
  static std::vector<std::string> drain(s_mailslot& slot, size_t expected, int timeout_ms = 2000) {
    std::vector<std::string> out;
    std::vector<uint8_t> m;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Polls every 5 ms until `expected` messages are in or the timeout passes; with `expected` 0
    // this loop is skipped and only the 50 ms wait below remains.
    while (out.size() < expected && std::chrono::steady_clock::now() < until) {
      if (slot.read(m) == s_mailslot::e_read::message)
        out.emplace_back(m.begin(), m.end());
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The extra 50 ms lets a message beyond those expected arrive, so a test that checks the count
    // also catches surplus pieces.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (slot.read(m) == s_mailslot::e_read::message)
      out.emplace_back(m.begin(), m.end());
    return out;
  }

  fs::path m_dir;
  i_link_enumerator* m_enumerator = new s_mailslots_enumerator();
  std::vector<i_link*> m_links;
};

std::string counted(size_t n, char first) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i)
    s[i] = char(first + i % 23);
  return s;
}

} // namespace

TEST_F(postwire_link, writes_leave_in_pieces_of_424_bytes_in_order) {
  s_mailslot target;
  ASSERT_TRUE(target.create(L"nmea_out"));
  i_link* link = make(L"own", L"tx:nmea_out;");
  ASSERT_TRUE(link->open(3));
  struct row {
    size_t size;
    std::vector<size_t> pieces;
  };
  // Each row is a write size and the piece sizes it must leave as: 1000 bytes give 424, 424 and
  // 1000 - 848 = 152; size 0 is refused by write, so nothing arrives.
  for (const row& r : {row{424, {424}}, row{425, {424, 1}}, row{1000, {424, 424, 152}}, row{0, {}}}) {
    SCOPED_TRACE(r.size);
    const std::string data = counted(r.size, 'a');
    write(link, data);
    const auto got = drain(target, r.pieces.size());
    ASSERT_EQ(got.size(), r.pieces.size());
    std::string joined;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].size(), r.pieces[i]);
      joined += got[i];
    }
    // Joining the pieces in arrival order and matching the written data shows both the cut points
    // and the order.
    EXPECT_EQ(joined, data);
  }
  link->close();
}

TEST_F(postwire_link, an_absent_target_discards_what_was_queued) {
  s_test::s_log_capture log;
  i_link* link = make(L"own", L"tx:later;");
  ASSERT_TRUE(link->open(3));
  // No slot named "later" exists yet, so the transmit thread cannot open the target and clears the
  // whole queue.
  write(link, "lost while nobody listens");
  auto* postwire = static_cast<s_postwire*>(link);
  // queued() reaching 0 shows the discard happened before the target appears; only the write made
  // after it may arrive.
  ASSERT_TRUE(s_test::poll_until([&] { return postwire->queued() == 0; }));
  s_mailslot target;
  ASSERT_TRUE(target.create(L"later"));
  write(link, "arrives");
  EXPECT_EQ(drain(target, 1), std::vector<std::string>{"arrives"});

  // No target named, or one that could leave the slot folder: nothing goes.
  i_link* unnamed = make(L"own2", L"");
  // The escaping name is refused by set_param, logged once, and replaced by an empty name.
  i_link* escaping = make(L"own3", L"tx:../later;");
  for (i_link* l : {unnamed, escaping}) {
    ASSERT_TRUE(l->open(3));
    write(l, "dropped");
  }
  // Neither link may reach "later", whose name the escaping one would otherwise point near.
  EXPECT_TRUE(drain(target, 0, 300).empty());
  EXPECT_EQ(log.count("Bad target mailslot name '../later'"), 1u) << testing::PrintToString(log.messages());
}

TEST_F(postwire_link, a_receive_only_link_keeps_its_pieces_for_a_later_open) {
  s_mailslot target;
  ASSERT_TRUE(target.create(L"peer"));
  i_link* link = make(L"own", L"tx:peer;");
  // This first open is receive-only, so no transmit thread runs and the 500 bytes wait as pieces
  // of 424 and 76.
  ASSERT_TRUE(link->open(1));
  write(link, counted(500, 'k'));
  EXPECT_TRUE(drain(target, 0, 300).empty());
  // close leaves the queue as it is, so the second open, which does transmit, sends the two kept
  // pieces.
  link->close();
  ASSERT_TRUE(link->open(3));
  const auto got = drain(target, 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0] + got[1], counted(500, 'k'));
}

TEST_F(postwire_link, incoming_messages_arrive_whole_and_in_order) {
  s_test::s_log_capture log;
  i_link* link = make(L"nmea_in", L"");
  s_recieve_recorder got;
  got.subscribe(link);
  ASSERT_TRUE(link->open(3));
  s_mailslot_writer other;
  ASSERT_TRUE(other.open(L"nmea_in"));
  const std::string big = counted(1000, 'A');
  // 1000 bytes sent as one message must reach the receive event as one piece: only the transmit
  // side cuts at 424 bytes.
  ASSERT_TRUE(other.send(big.data(), big.size()));
  ASSERT_TRUE(other.send("$GPZDA", 6));

  // Another local program, not bound by the writer's cap.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  const int sndbuf = 200000;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = s_platform::mailslot_folder() + "nmea_in";
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const std::vector<uint8_t> huge(s_platform::mailslot_max_message + 1, 'h');
  ASSERT_EQ(::sendto(fd, huge.data(), huge.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr),
            ssize_t(huge.size()));
  ::close(fd);
  // The link must drop the oversize message with one warning and still deliver this one after it.
  ASSERT_TRUE(other.send("after", 5));

  // "after" went last: once it is in, nothing else is on its way.
  ASSERT_TRUE(got.wait_events(3));
  const auto items = got.events();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(std::string(items[0].data.begin(), items[0].data.end()), big);
  EXPECT_EQ(std::string(items[1].data.begin(), items[1].data.end()), "$GPZDA");
  EXPECT_EQ(std::string(items[2].data.begin(), items[2].data.end()), "after");
  // The link fires every message with source 0.
  EXPECT_EQ(items[0].source, 0u);
  EXPECT_EQ(log.count("Mailslot message over 65536 bytes dropped 'nmea_in'"), 1u)
      << testing::PrintToString(log.messages());

  // Once closed, the slot is gone and nothing more is delivered.
  link->close();
  // After close the slot no longer exists and the recorder can still unsubscribe.
  EXPECT_FALSE(s_platform::mailslot_exists(L"nmea_in"));
  EXPECT_TRUE(got.unsubscribe(link));
}

TEST_F(postwire_link, the_transmit_queue_is_bounded_and_says_so_once) {
  s_test::s_log_capture log;
  auto* link = static_cast<s_postwire*>(make(L"own", L"tx:peer;"));
  // Never opened: nothing drains, as with a target that never reads.
  const std::string block = counted(1000, 'q');
  for (int i = 0; i < 600; ++i)
    write(link, block);
  // queue_capacity is 250000, so 250 blocks of 1000 fit exactly (the check is over capacity, not
  // at it) and the other 350 writes are dropped.
  EXPECT_EQ(link->queued(), s_postwire::queue_capacity / 1000 * 1000);
  // All 350 drops form one run, so the warning appears once.
  EXPECT_EQ(log.count("Mailslot 'own': transmit queue full, writes are dropped"), 1u)
      << testing::PrintToString(log.messages());

  // What was kept goes out once the link sends, oldest first; a write that
  // fits again is taken.
  s_mailslot target;
  ASSERT_TRUE(target.create(L"peer"));
  ASSERT_TRUE(link->open(3));
  std::vector<uint8_t> m;
  size_t pieces = 0;
  std::string last;
  bool written = false;
  ASSERT_TRUE(s_test::poll_until(
      [&] {
        while (target.read(m) == s_mailslot::e_read::message) {
          ++pieces;
          last.assign(m.begin(), m.end());
        }
        // "fits" is written only once the kept blocks have left, which also clears the overflow
        // flag.
        if (!written && link->queued() == 0) {
          write(link, "fits");
          written = true;
        }
        return last == "fits";
      },
      10000));
  // Each kept block leaves as three pieces, so 250 blocks give 750, plus one for "fits": 751.
  EXPECT_EQ(pieces, s_postwire::queue_capacity / 1000 * 3 + 1); // 424 + 424 + 152 each
}

TEST_F(postwire_link, close_does_not_wait_for_a_target_that_does_not_read) {
  s_mailslot target; // never read: its queue fills and sends wait
  ASSERT_TRUE(target.create(L"stuck"));
  auto* link = static_cast<s_postwire*>(make(L"own", L"tx:stuck;"));
  ASSERT_TRUE(link->open(3));
  // 424 * 100 bytes make exactly 100 pieces, enough to fill a target that is never read.
  const std::string block = counted(424 * 100, 's');
  write(link, block);
  // queued() under size - 424 means at least two pieces left the queue, so the transmit thread has
  // already sent and may be waiting inside a send.
  ASSERT_TRUE(s_test::poll_until([&] { return link->queued() < block.size() - 424; }));
  const auto start = std::chrono::steady_clock::now();
  link->close();
  // The send is given the thread's stop descriptor, so close must return well before a send would
  // give up on its own.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(s_platform::s_mailslot_writer::send_wait_ms / 2));
}

TEST_F(postwire_link, a_name_in_use_or_unsafe_does_not_open) {
  s_test::s_log_capture log;
  s_mailslot holder;
  // The holder takes "busy" first, so the link's create fails with the error number the log check
  // expects.
  ASSERT_TRUE(holder.create(L"busy"));
  i_link* link = make(L"busy", L"");
  EXPECT_FALSE(link->open(3));
  EXPECT_FALSE(link->is_open());
  EXPECT_EQ(log.count("Cannot create mailslot 'busy', err:'98'"), 1u)
      << testing::PrintToString(log.messages());
  // Empty, parent-escaping, backslash and space names are each refused by the slot's create, never
  // reaching the folder.
  for (const wchar_t* bad : {L"", L"../x", L"a\\b", L"with space"})
    EXPECT_FALSE(make(bad, L"")->open(3));
  // Each of the four refused names logs the same error number once; the busy case logs a different
  // one, so the count is exactly 4.
  EXPECT_EQ(log.count("', err:'22'"), 4u) << testing::PrintToString(log.messages());

  i_link* ok = make(L"free", L"");
  ASSERT_TRUE(ok->open(3));
  // A second open of an open link returns false and leaves the slot in place.
  EXPECT_FALSE(ok->open(3));
  EXPECT_TRUE(s_platform::mailslot_exists(L"free"));
}

TEST_F(postwire_link, the_module_makes_mailslot_links) {
  s_test::s_log_capture log;
  i_wirehub* hub = create_wirehub();
  const wchar_t* path = L"links/postwire.lci";
  // The module is loaded from its path; on failure the captured log explains why.
  ASSERT_TRUE(hub->load_module(path)) << testing::PrintToString(log.messages());
  i_link_enumerator* e = hub->get_enumerator(path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::wstring(e->get_name()), L"MSL");
  i_link* link = e->create_link();
  ASSERT_NE(link, nullptr);
  s_guid guid{};
  link->get_type_guid(&guid);
  // The type id a created link reports must match the one its code fills in.
  EXPECT_EQ(guid, (s_guid{0xD83EFB7A, 0x0809, 0x4BA4, {0xA2, 0xBD, 0x68, 0x88, 0x00, 0x64, 0xFA, 0xC8}}));
  link->release();
  e->release();
  hub->release();
  // Releasing link, enumerator and hub in that order must leave no leak report.
  EXPECT_EQ(log.count("Leak"), 0u) << testing::PrintToString(log.messages());
}
