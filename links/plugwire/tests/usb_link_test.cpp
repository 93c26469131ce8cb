/*
 * Drives an s_plugwire link over the fake converter to check its open sequence, both data
 * directions, the latest-write-only rule, receive-only and transmit-only opens, failed reads, the
 * close order and recovery from a lost converter. Each test gets a fresh link and shared state
 * from the fixture, with a recorder subscribed to what the link hands on. Tests wait on the fake's
 * state or poll rather than sleep, and thread counts show which workers an open starts and that
 * close stops them.
 */
#include <gtest/gtest.h>

#include "links/plugwire/s_plugwire.h"
#include "links/plugwire/tests/fake_usb_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "tests/support/recieve_recorder.h"
#include "tests/support/thread_count.h"

using namespace s_core;
using namespace s_core::s_io;
using s_test::s_fake_usb_state;
using s_test::thread_count;

namespace {

// Byte i is i*13+seed cut to 8 bits, so seed 1 gives 1, 14, 27, and so on; distinct seeds keep the
// blocks of one test apart.
std::vector<uint8_t> pattern(size_t size, unsigned seed) {
  std::vector<uint8_t> out(size);
  for (size_t i = 0; i < size; ++i)
    out[i] = static_cast<uint8_t>(i * 13 + seed);
  return out;
}

// A USB link on a fake converter described as "NMEA USB".
struct usb_link : ::testing::Test {
  // The entry's port text, "NMEA USB", is the description the link passes to the converter's open.
  void SetUp() override {
    const s_link_entry entry{L"gps", L"NMEA USB", L"speed:9600;"};
    link->configure(&entry);
    recorder.subscribe(link);
  }
  // Releasing the hold first lets a transmit thread held in the fake's write finish during
  // teardown.
  void TearDown() override {
    fake->set_hold(false);
    recorder.unsubscribe(link);
    link->release();
  }
  size_t sent_count() {
    std::lock_guard<std::mutex> l(fake->lock);
    return fake->sent.size();
  }

  std::shared_ptr<s_fake_usb_state> fake = std::make_shared<s_fake_usb_state>();
  s_plugwire* link = new s_plugwire(nullptr, std::make_unique<s_test::s_fake_usb_port>(fake));
  s_test::s_recieve_recorder recorder;
};

} // namespace

TEST_F(usb_link, opens_the_described_converter_and_carries_bytes_both_ways) {
  ASSERT_TRUE(link->open(3));
  // A second open fails while the first one holds.
  EXPECT_FALSE(link->open(3));
  {
    std::lock_guard<std::mutex> l(fake->lock);
    // The open sequence in order: the described converter, a reset, 3000 ms time-outs, 16384-byte
    // transfers, and a purge of both sides (1 | 2) after the workers start.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"open:NMEA USB", "reset", "timeouts:3000,3000",
                                                     "transfer:16384", "purge:3"}));
  }
  const auto out = pattern(64, 1);
  link->write(out.data(), unsigned(out.size()));
  ASSERT_TRUE(fake->wait([&] { return fake->sent.size() == 1; }));
  EXPECT_EQ(fake->sent[0], out);

  // 3000 bytes waiting come as reads of at most 2048.
  const auto in = pattern(3000, 2);
  fake->push(in);
  ASSERT_TRUE(recorder.wait_bytes(in.size()));
  EXPECT_EQ(recorder.bytes(), in);
  // No event may exceed receive_capacity, so 3000 bytes need at least two events; the source is 0
  // on each.
  for (const auto& e : recorder.events()) {
    EXPECT_LE(e.data.size(), s_plugwire::receive_capacity);
    EXPECT_EQ(e.source, 0u);
  }
}

TEST_F(usb_link, only_the_latest_write_is_sent) {
  ASSERT_TRUE(link->open(3));
  // Holding keeps the transmit thread inside its first write, so the next writes pile up in the
  // block.
  fake->set_hold(true);
  const auto first = pattern(5, 0);
  link->write(first.data(), 5);
  ASSERT_TRUE(fake->wait([&] { return fake->writes_started == 1; }));

  // While the converter is busy with the first block, two more writes come.
  const auto ten = pattern(10, 1), twenty = pattern(20, 2);
  link->write(ten.data(), 10);
  // The 20-byte write replaces the unsent 10-byte one, so only two writes ever reach the
  // converter.
  link->write(twenty.data(), 20);
  fake->set_hold(false);
  ASSERT_TRUE(fake->wait([&] { return fake->sent.size() == 2; }));
  // No third write within 200 ms shows the 10-byte block was dropped.
  EXPECT_FALSE(fake->wait([&] { return fake->sent.size() > 2; }, 200));
  EXPECT_EQ(fake->sent[1], twenty);

  const auto big = pattern(3000, 3);
  link->write(big.data(), 3000);
  ASSERT_TRUE(fake->wait([&] { return fake->sent.size() == 3; }));
  // A 3000-byte write is cut to the block's 2048-byte capacity.
  EXPECT_EQ(fake->sent[2], std::vector<uint8_t>(big.begin(), big.begin() + 2048));
}

TEST_F(usb_link, receive_only_never_sends) {
  // Counted before opening, so the single extra thread is the receive worker alone.
  const size_t before = s_test::settled_thread_count();
  ASSERT_TRUE(link->open(1));
  EXPECT_EQ(thread_count(), before + 1);
  const auto out = pattern(10, 4);
  link->write(out.data(), 10);
  const auto in = pattern(7, 5);
  fake->push(in);
  ASSERT_TRUE(recorder.wait_bytes(in.size()));
  link->close();
  EXPECT_EQ(sent_count(), 0u);
  // No write was even started: no transmit thread ran.
  EXPECT_EQ(fake->writes_started, 0);
}

TEST_F(usb_link, transmit_only_purges_what_arrives) {
  ASSERT_TRUE(link->open(2));
  // Baseline of receive purges, so only those made after the push count.
  const size_t purges = fake->count("purge:1");
  fake->push(pattern(100, 6));
  // The pushed bytes must vanish through a receive purge rather than reach the recorder.
  ASSERT_TRUE(fake->wait([&] {
    return fake->incoming.empty() &&
           size_t(std::count(fake->calls.begin(), fake->calls.end(), "purge:1")) > purges;
  }));
  EXPECT_FALSE(recorder.wait_bytes(1, 200));
}

TEST_F(usb_link, a_failed_read_purges_and_receiving_goes_on) {
  ASSERT_TRUE(link->open(3));
  const size_t purges = fake->count("purge:1");
  {
    std::lock_guard<std::mutex> l(fake->lock);
    // One failure is below errors_until_lost, so the loop purges and pauses instead of treating
    // the converter as lost.
    fake->read_errors = 1;
    fake->changed.notify_all();
  }
  ASSERT_TRUE(fake->wait([&] {
    return fake->read_errors == 0 &&
           size_t(std::count(fake->calls.begin(), fake->calls.end(), "purge:1")) > purges;
  }));
  const auto in = pattern(12, 7);
  fake->push(in);
  ASSERT_TRUE(recorder.wait_bytes(in.size()));
  EXPECT_EQ(recorder.bytes(), in);
}

TEST_F(usb_link, a_converter_that_cannot_be_opened_fails_the_open) {
  // Set before open, so the fake's open fails and the link neither resets the converter nor starts
  // threads.
  fake->open_succeeds = false;
  const size_t before = s_test::settled_thread_count();
  EXPECT_FALSE(link->open(3));
  EXPECT_FALSE(link->is_open());
  EXPECT_EQ(thread_count(), before);
  EXPECT_EQ(fake->count("reset"), 0u);
}

TEST_F(usb_link, close_purges_stops_both_threads_and_closes_the_converter) {
  const size_t before = s_test::settled_thread_count();
  ASSERT_TRUE(link->open(3));
  EXPECT_EQ(thread_count(), before + 2);
  link->close();
  EXPECT_FALSE(link->is_open());
  EXPECT_TRUE(s_test::wait_thread_count(before));
  {
    std::lock_guard<std::mutex> l(fake->lock);
    ASSERT_GE(fake->calls.size(), 3u);
    const auto tail = std::vector<std::string>(fake->calls.end() - 3, fake->calls.end());
    // Close empties the receive side before stopping its thread and the transmit side before
    // stopping that one, then closes the converter last.
    EXPECT_EQ(tail, (std::vector<std::string>{"purge:1", "purge:2", "close"}));
    EXPECT_FALSE(fake->is_open);
  }
  // A second close does nothing, so the converter is still closed only once.
  link->close();
  EXPECT_EQ(fake->count("close"), 1u);

  // The same link opens again after a close and still sends.
  ASSERT_TRUE(link->open(3));
  const auto out = pattern(3, 8);
  link->write(out.data(), 3);
  ASSERT_TRUE(fake->wait([&] { return fake->sent.size() == 1; }));
}

TEST_F(usb_link, an_unplugged_converter_reports_closed_and_is_opened_again_when_plugged_back) {
  s_test::s_log_capture log;
  const size_t before = s_test::settled_thread_count();
  ASSERT_TRUE(link->open(3));
  // Unplugged makes the next read answer gone, so a single read is enough to lose the converter.
  fake->set_unplugged(true);
  ASSERT_TRUE(s_test::poll_until([&] { return !link->is_open(); }));
  // Closed, so the system's driver has the converter back meanwhile.
  {
    std::lock_guard<std::mutex> l(fake->lock);
    EXPECT_FALSE(fake->is_open);
  }
  EXPECT_EQ(log.count("USB converter 'NMEA USB' lost"), 1u) << log.text();
  // The link is still opened while it waits for the converter, so another open fails.
  EXPECT_FALSE(link->open(3)); // still opened: it comes back by itself

  const size_t opens = fake->count("open:NMEA USB");
  fake->set_unplugged(false);
  ASSERT_TRUE(s_test::poll_until([&] { return link->is_open(); }, 5000));
  // One reopen brings it back, and each of the two messages is logged once.
  EXPECT_EQ(fake->count("open:NMEA USB"), opens + 1);
  EXPECT_EQ(log.count("USB converter 'NMEA USB' is back"), 1u) << log.text();
  EXPECT_EQ(log.count("USB converter 'NMEA USB' lost"), 1u) << log.text();
  const auto in = pattern(9, 3);
  fake->push(in);
  ASSERT_TRUE(recorder.wait_bytes(in.size()));
  EXPECT_EQ(recorder.bytes(), in);
  const auto out = pattern(4, 4);
  link->write(out.data(), 4);
  ASSERT_TRUE(fake->wait([&] { return !fake->sent.empty() && fake->sent.back() == out; }));

  link->close();
  EXPECT_TRUE(s_test::wait_thread_count(before));
}

TEST_F(usb_link, reads_failing_for_a_second_count_as_a_lost_converter) {
  s_test::s_log_capture log;
  ASSERT_TRUE(link->open(3));
  const size_t closes = fake->count("close");
  {
    std::lock_guard<std::mutex> l(fake->lock);
    // Each of these reads fails at once; after nine 100 ms pauses the tenth failure marks the
    // converter lost, and since it is not unplugged the next search reopens it.
    fake->read_errors = s_plugwire::errors_until_lost;
    fake->changed.notify_all();
  }
  // A stale converter is closed and opened afresh rather than read forever.
  ASSERT_TRUE(s_test::poll_until([&] { return log.count("USB converter 'NMEA USB' is back") == 1; }, 5000))
      << log.text();
  EXPECT_GT(fake->count("close"), closes);
  EXPECT_EQ(log.count("USB converter 'NMEA USB' lost"), 1u) << log.text();
  EXPECT_TRUE(s_test::poll_until([&] { return link->is_open(); }));
  link->close(); // before the log goes
}
