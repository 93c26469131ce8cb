/*
 * Drives s_comwire against a pseudo-terminal. s_fake_serial_system maps port "5" to the pty and
 * records the settings, modem-line calls and custom speeds the link asks for, because the pty
 * drops parity and has no modem lines. The open flags are 3 for both directions, 1 for receive
 * only and 2 for transmit only. s_recieve_recorder collects the receive events that reach a
 * subscriber. The tests cover data in both directions, settings applied at open, the direction
 * flags, holding the port exclusively, thread lifetime, and the loss and return of a port.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "links/comwire/custom_speed.h"
#include "links/comwire/s_comwire.h"
#include "tests/support/fake_serial_system.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recieve_recorder.h"
#include "tests/support/thread_count.h"

using namespace s_core;
using namespace s_core::s_io;
using s_test::poll_until;
using s_test::s_fake_serial_system;
using s_test::s_pty_pair;
using s_test::s_recieve_recorder;
using s_test::thread_count;

namespace {

// Byte i is i*7+seed taken mod 256, so seed 1 gives 1, 8, 15, …. Because 7 is coprime with 256 the
// bytes repeat only every 256, so a reordering within that span shows.
std::vector<unsigned char> pattern(size_t size, unsigned seed) {
  std::vector<unsigned char> out(size);
  for (size_t i = 0; i < size; ++i)
    out[i] = static_cast<unsigned char>(i * 7 + seed);
  return out;
}

// A serial link on port 5, which the fake system points at a pseudo-terminal.
struct serial_link : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    system.map(L"5", pty.path());
  }
  void TearDown() override {
    // Unsubscribes before releasing, the reverse of configure's order.
    recorder.unsubscribe(link);
    link->release();
  }
  void configure(const wchar_t* param) {
    const s_link_entry entry{L"gps", L"5", param};
    link->configure(&entry);
    recorder.subscribe(link);
  }

  s_pty_pair pty;
  s_fake_serial_system system;
  // Created with new and ended by release in TearDown, never deleted directly.
  s_comwire* link = new s_comwire(nullptr, system);
  s_recieve_recorder recorder;
};

} // namespace

TEST_F(serial_link, carries_bytes_both_ways) {
  configure(L"");
  ASSERT_TRUE(link->open(3));
  EXPECT_TRUE(link->is_open());
  // Opening a link that is already open fails.
  EXPECT_FALSE(link->open(3));

  const auto out = pattern(300, 1);
  // write returns 0 on success, and two writes reach the device as one run of 300 bytes.
  EXPECT_EQ(link->write(out.data(), 100), 0);
  EXPECT_EQ(link->write(out.data() + 100, 200), 0);
  EXPECT_EQ(pty.receive(out.size()), out);

  // More than one receive buffer's worth arrives whole, in order.
  const auto in = pattern(20000, 3);
  // The sender runs on its own thread so the link can read while 20000 bytes are being pushed in.
  std::thread sender([&] { pty.send(in); });
  EXPECT_TRUE(recorder.wait_bytes(in.size(), 5000));
  sender.join();
  EXPECT_EQ(recorder.bytes(), in);
  for (const auto& e : recorder.events()) {
    // Each delivered block is at most receive_capacity bytes and carries source 0.
    EXPECT_LE(e.data.size(), s_comwire::receive_capacity);
    EXPECT_EQ(e.source, 0u);
  }
}

TEST_F(serial_link, opens_with_the_line_and_modem_lines_its_parameters_give) {
  configure(L"speed:9600;parity:2;stopbits:0;dtr:1;");
  ASSERT_TRUE(link->open(3));
  const auto t = system.settings();
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(cfgetospeed(&*t), speed_t(B9600));
  EXPECT_EQ(cfgetispeed(&*t), speed_t(B9600));
  // Parity code 2 sets PARENB alone (even parity), and stop-bit code 0 leaves CSTOPB clear. The
  // values are read from the fake system, because the pty would not keep parity.
  EXPECT_EQ(t->c_cflag & (PARENB | PARODD | CMSPAR | CSTOPB), tcflag_t(PARENB));
  EXPECT_NE(t->c_iflag & INPCK, 0u);
  EXPECT_EQ(t->c_cflag & CSIZE, tcflag_t(CS8));
  // RTS first, then DTR; the pseudo-terminal refuses both and the link stays open.
  const auto lines = system.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line, e_modem_line::rts);
  // With no rts parameter, RTS is dropped while dtr:1 raises DTR. Refusal of either line by the
  // pty does not fail the open.
  EXPECT_FALSE(lines[0].raised);
  EXPECT_EQ(lines[1].line, e_modem_line::dtr);
  EXPECT_TRUE(lines[1].raised);
  EXPECT_TRUE(link->is_open());
}

TEST_F(serial_link, one_and_a_half_stop_bits_open_with_two_and_say_so_once) {
  s_test::s_log_capture log;
  configure(L"stopbits:1;databits:7;");
  ASSERT_TRUE(link->open(3));
  const auto t = system.settings();
  ASSERT_TRUE(t.has_value());
  EXPECT_NE(t->c_cflag & CSTOPB, 0u);
  // The substitution of two stop bits is logged once per open.
  EXPECT_EQ(log.count("one and a half stop bits"), 1u) << log.text();
}

TEST_F(serial_link, receive_only_collects_writes_up_to_the_buffer_and_sends_nothing) {
  configure(L"");
  ASSERT_TRUE(link->open(1));
  const auto block = pattern(5000, 2);
  // Traced: 5000 + 3000 = 8000 bytes buffered. 193 more would make 8193, over the 8192 capacity,
  // so that block is dropped whole. 192 then fills the buffer exactly, and the final single byte
  // is dropped.
  link->write(block.data(), 5000);
  link->write(block.data(), 3000); // 8000
  link->write(block.data(), 193);  // would make 8193: dropped
  link->write(block.data(), 192);  // exactly 8192
  link->write(block.data(), 1);    // full
  EXPECT_EQ(link->transmit_pending(), 8192u);
  // A receive-only link hands nothing to the device.
  EXPECT_TRUE(pty.receive(1, 200).empty());

  const auto in = pattern(40, 9);
  ASSERT_TRUE(pty.send(in));
  ASSERT_TRUE(recorder.wait_bytes(in.size()));
  EXPECT_EQ(recorder.bytes(), in);
}

TEST_F(serial_link, transmit_only_throws_away_what_arrives) {
  configure(L"");
  ASSERT_TRUE(link->open(2));
  ASSERT_TRUE(pty.send(pattern(64, 4)));
  const auto out = pattern(10, 5);
  link->write(out.data(), unsigned(out.size()));
  EXPECT_EQ(pty.receive(out.size()), out);
  // discarded counts the bytes read and thrown away while receiving is off. No receive event is
  // fired for them.
  ASSERT_TRUE(poll_until([&] { return link->discarded() == 64; })) << link->discarded();
  EXPECT_EQ(recorder.event_count(), 0u);

  // Once receiving is asked for, only what arrives from then on is delivered:
  // the earlier bytes were purged, not kept back.
  link->set_flags(3);
  const auto later = pattern(16, 6);
  ASSERT_TRUE(pty.send(later));
  ASSERT_TRUE(recorder.wait_bytes(later.size()));
  EXPECT_EQ(recorder.bytes(), later);
}

TEST_F(serial_link, the_line_is_raw_whatever_else_is_refused_and_any_rate_is_taken) {
  s_test::s_log_capture log;
  // 14400 has no speed code; 9 data bits have no form at all.
  configure(L"speed:14400;databits:9;");
  ASSERT_TRUE(link->open(3));
  // The master reads the far end's settings.
  termios t{};
  // tcgetattr on the master reports the settings the link gave the slave side.
  ASSERT_EQ(::tcgetattr(pty.master(), &t), 0);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  uint32_t baud = 0;
  ASSERT_TRUE(read_speed(pty.master(), baud));
  EXPECT_EQ(baud, 14400u);
  EXPECT_EQ(system.custom_speeds(), std::vector<uint32_t>{14400});
  EXPECT_EQ(log.count("Serial port '5': databits 9 refused, the port keeps its own"), 1u) << log.text();
  EXPECT_EQ(log.count("refused"), 1u) << log.text();

  // Bytes arrive as sent, and nothing is echoed to the instrument.
  const std::vector<unsigned char> sentence{'$', 'G', 'P', '\r', '\n', 0x11, 0x13, 0x03};
  ASSERT_TRUE(pty.send(sentence));
  ASSERT_TRUE(recorder.wait_bytes(sentence.size()));
  EXPECT_EQ(recorder.bytes(), sentence);
  // Nothing comes back to the sender, so echo is off.
  EXPECT_TRUE(pty.receive(1, 100).empty());
}

TEST_F(serial_link, a_held_port_cannot_be_opened_a_second_time) {
  configure(L"");
  ASSERT_TRUE(link->open(3));
  // A second link on the same fake system and port "5" competes for the same device.
  s_comwire* second = new s_comwire(nullptr, system);
  const s_link_entry entry{L"gps2", L"5", L""};
  second->configure(&entry);
  // Root passes the terminal's exclusive flag; the device lock still holds.
  EXPECT_FALSE(second->open(3));
  link->close();
  // Closing the first link frees the device for the second.
  EXPECT_TRUE(second->open(3));
  second->release();
}

TEST_F(serial_link, close_ends_both_threads_and_the_port_opens_again) {
  configure(L"");
  const size_t before = s_test::settled_thread_count();
  ASSERT_TRUE(link->open(3));
  EXPECT_EQ(thread_count(), before + 2);
  link->close();
  EXPECT_FALSE(link->is_open());
  EXPECT_TRUE(s_test::wait_thread_count(before));
  // A second close on a closed link is harmless.
  link->close();

  ASSERT_TRUE(link->open(1));
  EXPECT_EQ(thread_count(), before + 1);
  const auto in = pattern(8, 7);
  ASSERT_TRUE(pty.send(in));
  ASSERT_TRUE(recorder.wait_bytes(in.size()));
  link->close();
  EXPECT_TRUE(s_test::wait_thread_count(before));
}

TEST_F(serial_link, open_fails_for_ports_that_do_not_exist) {
  // Port "6" maps to a node that does not exist and "7" is unmapped, while "COM5" and "" are not
  // port numbers. Every one of them fails to open.
  system.map(L"6", "/dev/ttyS-none");
  for (const wchar_t* port : {L"6", L"7", L"COM5", L""}) {
    const s_link_entry entry{L"gps", port, L""};
    link->configure(&entry);
    EXPECT_FALSE(link->open(3));
    EXPECT_FALSE(link->is_open());
  }
}

TEST_F(serial_link, a_hung_up_port_reports_closed_and_is_reopened_when_a_device_takes_its_place) {
  s_test::s_log_capture log;
  configure(L"speed:9600;");
  const size_t before = s_test::settled_thread_count();
  ASSERT_TRUE(link->open(3));
  pty.hang_up();
  ASSERT_TRUE(poll_until([&] { return !link->is_open(); }, 1000)) << "the hang-up is seen within a second";
  EXPECT_EQ(log.count("Serial port '5' lost"), 1u) << log.text();
  // Still opened by its user: a second open is refused, writes go nowhere.
  EXPECT_FALSE(link->open(3));
  const auto dropped = pattern(10, 1);
  EXPECT_EQ(link->write(dropped.data(), unsigned(dropped.size())), 0);

  // A new pseudo-terminal takes the port's place.
  s_pty_pair replacement;
  ASSERT_TRUE(replacement.ok());
  // Remapping port "5" lets the link find the new device by itself. It reapplies 9600 baud and the
  // raw line, and logs the return once.
  system.map(L"5", replacement.path());
  ASSERT_TRUE(poll_until([&] { return link->is_open(); }, 5000));
  EXPECT_EQ(log.count("Serial port '5' is back"), 1u) << log.text();
  EXPECT_EQ(log.count("Serial port '5' lost"), 1u) << log.text();
  termios t{};
  ASSERT_EQ(::tcgetattr(replacement.master(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
  EXPECT_EQ(t.c_lflag & ECHO, 0u);

  const auto in = pattern(32, 2), out = pattern(12, 3);
  ASSERT_TRUE(replacement.send(in));
  ASSERT_TRUE(recorder.wait_bytes(in.size()));
  EXPECT_EQ(recorder.bytes(), in);
  link->write(out.data(), unsigned(out.size()));
  EXPECT_EQ(replacement.receive(out.size()), out);

  link->close();
  EXPECT_FALSE(link->is_open());
  EXPECT_TRUE(s_test::wait_thread_count(before));
}

TEST_F(serial_link, close_ends_the_search_for_a_lost_port) {
  configure(L"");
  const size_t before = s_test::settled_thread_count();
  ASSERT_TRUE(link->open(1));
  pty.hang_up();
  ASSERT_TRUE(poll_until([&] { return !link->is_open(); }));
  // Closing while the port is lost stops the search, and its thread ends.
  link->close();
  EXPECT_TRUE(s_test::wait_thread_count(before));
  // Closed for good: a device appearing now is not taken.
  s_pty_pair replacement;
  system.map(L"5", replacement.path());
  EXPECT_FALSE(link->is_open());
  // After that close only an explicit open takes the new device.
  ASSERT_TRUE(link->open(3));
  EXPECT_TRUE(link->is_open());
}
