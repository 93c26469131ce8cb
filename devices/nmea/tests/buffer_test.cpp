#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "devices/nmea/s_buffer_nmea.h"
#include "devices/nmea/tests/nmea_test_data.h"

using s_core::s_nmea::s_buffer_nmea;

namespace {

constexpr uint32_t work_size = 1024; // the input device's work buffer

const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

void put(s_buffer_nmea& b, const std::string& bytes) {
  ASSERT_EQ(b.append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), bytes.size());
}

std::string next(s_buffer_nmea& b, uint32_t capacity = work_size) {
  std::vector<uint8_t> work(capacity);
  const int n = b.next_sentence(work.data(), capacity);
  return std::string(work.begin(), work.begin() + n);
}

std::vector<std::string> consume_all(s_buffer_nmea& b, const std::string& bytes) {
  std::vector<std::string> out;
  uint8_t work[work_size];
  b.consume(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), work, work_size,
            [&](const uint8_t* s, int n) { out.emplace_back(s, s + n); });
  return out;
}

} // namespace

TEST(buffer, sentence_in_three_blocks_comes_out_whole_after_the_line_feed) {
  s_buffer_nmea b;
  put(b, "noise,12*3\r\n" + gga.substr(0, 20));
  EXPECT_EQ(next(b), "");
  put(b, gga.substr(20, 30));
  EXPECT_EQ(next(b), "");
  put(b, gga.substr(50) + "$GPZ");
  EXPECT_EQ(next(b), gga); // "$" through the line feed, the CR kept, the noise gone
  EXPECT_EQ(next(b), "");
  EXPECT_EQ(b.fill(), 4u); // the start of the next sentence waits
}

TEST(buffer, two_sentences_in_one_block_come_out_one_per_call) {
  s_buffer_nmea b;
  const std::string zda = "$GPZDA,172809.45,12,07,1996,00,00*61\r\n";
  put(b, gga + zda);
  EXPECT_EQ(next(b), gga);
  EXPECT_EQ(next(b), zda);
  EXPECT_EQ(next(b), "");
  EXPECT_EQ(b.fill(), 0u);
}

TEST(buffer, real_capture_in_random_blocks_gives_the_same_sentences) {
  const std::string capture = nmea_test_capture();
  const std::vector<std::string> expected = nmea_test_lines(capture);
  ASSERT_GT(expected.size(), 300u);
  for (unsigned seed : {1u, 7u, 2024u, 65535u}) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<size_t> block_size(1, 300);
    s_buffer_nmea b;
    std::vector<std::string> got;
    for (size_t pos = 0; pos < capture.size();) {
      const size_t n = std::min(block_size(rng), capture.size() - pos);
      const auto part = consume_all(b, capture.substr(pos, n));
      got.insert(got.end(), part.begin(), part.end());
      pos += n;
    }
    EXPECT_EQ(got, expected) << "seed " << seed;
  }
}

TEST(buffer, block_larger_than_the_buffer_loses_nothing) {
  std::string block;
  while (block.size() < 5 * s_buffer_nmea::capacity)
    block += gga;
  s_buffer_nmea b;
  const auto got = consume_all(b, block);
  EXPECT_EQ(got.size(), block.size() / gga.size());
  EXPECT_EQ(b.fill(), 0u);
}

TEST(buffer, over_long_candidate_is_dropped_and_the_next_sentence_still_comes) {
  // Longer than the work buffer but short enough to fit the input buffer.
  const std::string long_one = "$GPXXX," + std::string(1500, '7') + "\r\n";
  s_buffer_nmea b;
  EXPECT_EQ(consume_all(b, long_one + gga + long_one), std::vector<std::string>{gga});
  const s_core::s_nmea::s_buffer_losses losses = b.take_losses();
  EXPECT_EQ(losses.too_long, 2u);
  EXPECT_EQ(losses.longest, 1509u);
  EXPECT_EQ(losses.overflows, 0u);
  EXPECT_FALSE(b.take_losses().any()); // told once
  // A destination exactly as long as the sentence still takes it.
  put(b, gga);
  EXPECT_EQ(next(b, static_cast<uint32_t>(gga.size())), gga);
}

TEST(buffer, full_buffer_without_line_end_recovers) {
  struct row {
    const char* name;
    std::string junk; // fills the buffer, never holds a line end
    bool discards;    // noise before a "$" goes without a word
  };
  const row rows[] = {
      {"no dollar at all", std::string(3000, 'x'), false},
      {"one endless sentence", "$" + std::string(3000, 'x'), true},
      {"a late start", std::string(2040, 'x') + "$GPGGA,1", false},
      {"many starts",
       [] {
         std::string s;
         while (s.size() < 3000)
           s += "$GPGGA,12";
         return s;
       }(),
       true},
  };
  for (const auto& r : rows) {
    s_buffer_nmea b;
    const auto got = consume_all(b, r.junk + "\n" + gga);
    EXPECT_EQ(b.take_losses().overflows > 0, r.discards) << r.name;
    ASSERT_FALSE(got.empty()) << r.name;
    EXPECT_EQ(got.back(), gga) << r.name;
    EXPECT_LE(got.size(), 2u) << r.name; // at most a cut fragment before the good sentence
  }
}

// A start that never reached its line end is cut off, whatever follows it.
TEST(buffer, candidate_begins_at_the_last_start_before_its_line_end) {
  const std::string zda = "$GPZDA,172809.45,12,07,1996,00,00*61\r\n";
  struct row {
    const char* name;
    std::string bytes;
    std::vector<std::string> sentences;
  };
  const row rows[] = {
      {"a receiver restarting mid-sentence", "$GPRMC,1235" + zda + gga, {zda, gga}},
      {"doubled starts", "$" + zda + "$$" + gga, {zda, gga}},
      {"a port opened late", gga.substr(30) + zda, {zda}},
      {"starts in the noise", "$$x$\x81$" + zda, {zda}},
  };
  for (const auto& r : rows) {
    s_buffer_nmea b;
    EXPECT_EQ(consume_all(b, r.bytes), r.sentences) << r.name;
    EXPECT_FALSE(b.take_losses().any()) << r.name;
  }
}

TEST(buffer, line_ends_cr_lf_lf_and_cr_alone) {
  const std::string body = "$GPZDA,172809.45,12,07,1996,00,00*61";
  struct row {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::vector<std::string>> after_each; // candidates cut after each block
  };
  const row rows[] = {
      {"CR LF in one block", {body + "\r\n"}, {{body + "\r\n"}}},
      {"LF alone", {body + "\n" + body + "\n"}, {{body + "\n", body + "\n"}}},
      {"CR alone", {body + "\r" + body + "\r" + body + "\r"}, {{body + "\r", body + "\r", body + "\r"}}},
      // A CR at the end of what arrived waits for its LF...
      {"CR LF split between blocks",
       {body + "\r", "\n" + body + "\r", "\n"},
       {{}, {body + "\r\n"}, {body + "\r\n"}}},
      // ...until the source has shown that its lines end in CR alone.
      {"CR alone in blocks",
       {body + "\r", body + "\r", body + "\r"},
       {{}, {body + "\r", body + "\r"}, {body + "\r"}}},
      {"LF CR", {body + "\n\r" + body + "\n\r"}, {{body + "\n", body + "\n"}}},
  };
  for (const auto& r : rows) {
    s_buffer_nmea b;
    ASSERT_EQ(r.blocks.size(), r.after_each.size());
    for (size_t i = 0; i < r.blocks.size(); ++i)
      EXPECT_EQ(consume_all(b, r.blocks[i]), r.after_each[i]) << r.name << ", block " << i;
  }
}

TEST(buffer, clear_forgets_the_bytes_and_the_line_end_style) {
  const std::string body = "$GPZDA,172809.45,12,07,1996,00,00*61";
  s_buffer_nmea b;
  EXPECT_EQ(consume_all(b, body + "\r" + body + "\r").size(), 2u); // CR alone learnt
  put(b, "$GPRMC,12");
  b.clear();
  EXPECT_EQ(b.fill(), 0u);
  EXPECT_EQ(consume_all(b, body + "\r"), std::vector<std::string>{}); // waits for a possible LF again
  EXPECT_EQ(consume_all(b, "\n"), std::vector<std::string>{body + "\r\n"});
}

// Only a start doubled once is told to the owner; more "$" or other bytes
// before the start are the noise they always were.
TEST(buffer, a_doubled_start_is_told_with_its_candidate) {
  const std::string zda = "$GPZDA,172809.45,12,07,1996,00,00*61\r\n";
  struct row {
    const char* name;
    std::string bytes;
    std::vector<bool> doubled; // per candidate
  };
  const row rows[] = {
      {"plain", zda + zda, {false, false}},
      {"doubled every time", "$" + zda + "$" + zda, {true, true}},
      {"doubled after a plain one", zda + "$" + zda, {false, true}},
      {"tripled", "$$" + zda, {false}},
      {"garbage then a start", "x" + zda + "\x81" + zda, {false, false}},
      {"a cut-off start before it", "$GPRMC,12" + zda, {false}},
  };
  for (const auto& r : rows) {
    s_buffer_nmea b;
    std::vector<bool> got;
    uint8_t work[work_size];
    b.consume(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size(), work, work_size,
              [&](const uint8_t*, int) { got.push_back(b.doubled_start()); });
    EXPECT_EQ(got, r.doubled) << r.name;
  }
}
