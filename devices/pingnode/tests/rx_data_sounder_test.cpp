/*
 * Tests how s_rx_data_sounder builds echo frames from datagrams: it needs a whole header to start,
 * collects L + 8 bytes for the header's length L, checks the end marker and then holds the frame.
 * A table of splits, restarts, stray data and bad lengths runs through a fresh receiver each,
 * compared with the frame the fake writer built; further tests cover the buffer limit, holding
 * until reset, one log line a loss and a full two-channel frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/pingnode/s_rx_data_sounder.h"
#include "tests/support/echo_frame_writer.h"
#include "tests/support/log_capture.h"

using namespace s_core::s_devices::s_ktrb_network;
using namespace s_core::s_test;

namespace {

using bytes = std::vector<uint8_t>;

// A ramp of sample values kept to 10 bits, so a byte out of place shows in the comparison.
bytes frame_with(size_t samples, uint16_t first, uint8_t sequence) {
  s_fake_echo_line line;
  for (size_t i = 0; i < samples; ++i)
    line.channel0.push_back(uint16_t((first + i) & 0x3FF));
  line.trailer.sequence = sequence;
  return write_echo_frame(line);
}

// The 0x11 filler means the last two bytes are no end marker unless a test writes one.
bytes header_only(uint32_t length, size_t total) {
  bytes b(total, 0x11);
  write_echo_header(b.data(), length);
  return b;
}

bytes concat(const bytes& a, const bytes& b) {
  bytes r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

// The end is clamped to the buffer, so a slice past the end just comes out short.
bytes part(const bytes& b, size_t from, size_t n) {
  return bytes(b.begin() + ptrdiff_t(from), b.begin() + ptrdiff_t(std::min(b.size(), from + n)));
}

struct assembly_case {
  std::string name;
  std::vector<bytes> datagrams;
  bool complete;
  bytes expected;  // the whole frame held when complete
  const char* log; // a message that must appear once, or null for none
};

std::vector<assembly_case> assembly_cases() {
  // Each frame is 24 bytes of header and trailer plus two a sample: 300 × 2 + 24 = 624 and 40 × 2
  // + 24 = 104, the sizes the hand-cut parts below add up to.
  const bytes a = frame_with(300, 1, 7);  // 624 bytes
  const bytes b = frame_with(40, 500, 9); // 104 bytes
  std::vector<assembly_case> cases;
  for (size_t size : {8, 9, 63, 64, 100, 623, 624, 1400})
    cases.push_back({"split " + std::to_string(size), split_datagrams(a, size), true, a, nullptr});
  // A frame is only collected from a datagram holding the whole header.
  for (size_t size : {1, 7})
    cases.push_back({"split " + std::to_string(size),
                     split_datagrams(a, size),
                     false,
                     {},
                     "Echo data without a frame start dropped"});
  // The parts 8 + 1 + 500 + 115 add up to a's 624 bytes.
  cases.push_back({"split unevenly",
                   {part(a, 0, 8), part(a, 8, 1), part(a, 9, 500), part(a, 509, 115)},
                   true,
                   a,
                   nullptr});
  // A new header in the middle of a drops the bytes collected so far and starts b.
  cases.push_back({"restart mid-frame", {part(a, 0, 300), b}, true, b, nullptr});
  cases.push_back(
      {"restart after a lone header", {part(a, 0, 8), part(b, 0, 50), part(b, 50, 54)}, true, b, nullptr});
  // b completes inside the datagram; the 200 bytes of a after it are thrown away, not kept as a
  // next start.
  cases.push_back({"bytes past the end are dropped", {concat(b, part(a, 0, 200))}, true, b, nullptr});
  // The second datagram ends b (50 + 54 = 104) and then holds a's header, which is lost, so a's
  // other 616 bytes have no start.
  cases.push_back({"the next frame's start in the last datagram is lost",
                   {part(b, 0, 50), concat(part(b, 50, 54), part(a, 0, 8)), part(a, 8, 616)},
                   true,
                   b,
                   nullptr});
  bytes bad_end = b;
  bad_end[bad_end.size() - 1] = 0xFE;
  cases.push_back({"bad end marker", {bad_end}, false, {}, "Echo frame dropped: bad end marker"});
  // After a dropped frame the receiver waits for a header, so a's body without its first 8 bytes
  // is never collected.
  cases.push_back(
      {"data after a bad frame waits for a start", {bad_end, part(a, 8, 616)}, false, {}, nullptr});
  cases.push_back({"smallest frame", {header_only(16, 24)}, false, {}, nullptr}); // no end marker
  bytes smallest = header_only(16, 24);
  smallest[22] = 0xFC;
  smallest[23] = 0xFD;
  // With 0xFC 0xFD as its last two bytes the 24-byte buffer is the smallest whole frame: a 16-byte
  // trailer and (24 − 24) / 2 = 0 samples.
  cases.push_back({"sixteen-byte frame without samples", {smallest}, true, smallest, nullptr});
  // Lengths under 16 leave no room for the trailer.
  for (uint32_t length : {0u, 1u, 15u})
    cases.push_back({"L = " + std::to_string(length),
                     {header_only(length, 24)},
                     false,
                     {},
                     "Echo frame dropped: length"});
  // 0xFFFFFFFF + 8 wraps to 7 in 32 bits; the expected length line shows it is refused rather than
  // taken as a tiny frame.
  cases.push_back({"L + 8 wraps in 32 bits",
                   {header_only(0xFFFFFFFFu, 64), part(a, 8, 600)},
                   false,
                   {},
                   "Echo frame dropped: length"});
  // L + 8 = 2041 + 8 = 2049, one byte more than the 2048-byte buffer each table receiver has.
  cases.push_back({"L larger than the buffer",
                   {header_only(2048 - 7, 1400), bytes(1400, 0)},
                   false,
                   {},
                   "Echo frame dropped: length"});
  cases.push_back({"continuation without a start",
                   {part(a, 8, 400), part(a, 408, 216)},
                   false,
                   {},
                   "Echo data without a frame start dropped"});
  cases.push_back({"header cut short", {part(a, 0, 7), part(a, 7, 617)}, false, {}, nullptr});
  cases.push_back({"empty datagrams", {bytes{}, part(b, 0, 104), bytes{}}, true, b, nullptr});
  return cases;
}

} // namespace

TEST(rx_data_sounder, assembly_table) {
  for (const auto& c : assembly_cases()) {
    SCOPED_TRACE(c.name);
    s_log_capture log;
    s_rx_data_sounder rx(2048);
    bool done = false;
    for (const auto& d : c.datagrams)
      done = rx.append(d.data(), d.size()) || done;
    EXPECT_EQ(done, c.complete);
    EXPECT_EQ(rx.complete(), c.complete);
    if (c.complete) {
      // Samples start after the 8-byte header and the trailer takes the last 16 bytes: 624 bytes
      // give (624 − 24) / 2 = 300 samples.
      ASSERT_EQ(size_t(rx.echo_length()) + 8, c.expected.size());
      EXPECT_EQ(0, std::memcmp(rx.samples(), c.expected.data() + 8, c.expected.size() - 8));
      EXPECT_EQ(rx.sample_count(), (c.expected.size() - 24) / 2);
      EXPECT_EQ(rx.trailer(), rx.samples() + (c.expected.size() - 24));
    }
    if (c.log) {
      EXPECT_EQ(log.count(c.log), 1u);
    }
  }
}

// In a 1024-byte buffer L = 1016 makes exactly 1024 bytes and completes; L = 1017 needs 1025 and
// is refused.
TEST(rx_data_sounder, largest_frame_that_fits) {
  s_rx_data_sounder rx(1024);
  bytes f = header_only(1024 - 8, 1024);
  f[1022] = 0xFC;
  f[1023] = 0xFD;
  EXPECT_TRUE(rx.append(f.data(), f.size()));
  rx.reset();
  bytes g = header_only(1024 - 7, 1024);
  EXPECT_FALSE(rx.append(g.data(), g.size()));
}

// A completed frame is kept and further appends return false until reset; then b is taken and its
// trailer shows sequence 2.
TEST(rx_data_sounder, holds_a_frame_until_reset) {
  s_rx_data_sounder rx;
  const bytes a = frame_with(10, 3, 1), b = frame_with(20, 5, 2);
  ASSERT_TRUE(rx.append(a.data(), a.size()));
  EXPECT_FALSE(rx.append(b.data(), b.size()));
  EXPECT_EQ(rx.echo_length() + 8u, a.size());
  rx.reset();
  EXPECT_FALSE(rx.complete());
  EXPECT_TRUE(rx.append(b.data(), b.size()));
  EXPECT_EQ(rx.trailer()[trailer_sequence], 2);
}

// Without the first part every datagram lacks a start, yet one drop line covers the whole run;
// sent again from its header, the frame completes.
TEST(rx_data_sounder, stray_data_is_reported_once_per_loss) {
  s_log_capture log;
  s_rx_data_sounder rx;
  const bytes a = frame_with(2000, 0, 1);
  const auto parts = split_datagrams(a, 500);
  for (size_t i = 1; i < parts.size(); ++i)
    rx.append(parts[i].data(), parts[i].size());
  EXPECT_EQ(log.count("Echo data without a frame start dropped"), 1u);
  for (const auto& p : parts)
    rx.append(p.data(), p.size());
  EXPECT_TRUE(rx.complete());
}

// 33346 samples on each of two channels make 33346 × 4 + 24 bytes, which the default buffer holds;
// the last 1480-byte datagram completes it, and sample_count counts both channels, 66692.
TEST(rx_data_sounder, full_two_channel_frame_in_default_buffer) {
  s_fake_echo_line line;
  line.channel0.assign(33346, 100);
  line.channel1.assign(33346, 200);
  const bytes f = write_echo_frame(line);
  ASSERT_EQ(f.size(), 33346u * 4 + 24);
  s_rx_data_sounder rx;
  bool done = false;
  for (const auto& p : split_datagrams(f, 1480))
    done = rx.append(p.data(), p.size());
  EXPECT_TRUE(done);
  EXPECT_EQ(rx.sample_count(), 66692u);
}
