/*
 * Tests the ring's message logic on a plain in-memory block, reading and writing its little-endian
 * header directly: order, wrapping, pieces, dropping the oldest messages for room, refusal of an
 * over-long text, and recovery from headers or bytes that cannot be right.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "links/tapwire/vport_ring.h"

using namespace s_core::s_io;

namespace {

struct s_head {
  int32_t read, used, count;
  bool operator==(const s_head&) const = default;
};

void PrintTo(const s_head& h, std::ostream* os) {
  *os << "{" << h.read << "," << h.used << "," << h.count << "}";
}

class ring : public testing::Test {
protected:
  // Writes each number low byte first, as the ring stores it.
  void set_header(s_head h) {
    const int32_t v[3] = {h.read, h.used, h.count};
    for (int i = 0; i < 3; ++i)
      for (int b = 0; b < 4; ++b)
        m_block[size_t(i * 4 + b)] = uint8_t(uint32_t(v[i]) >> (8 * b));
  }
  s_head header() const {
    int32_t v[3];
    for (int i = 0; i < 3; ++i)
      v[i] = int32_t(uint32_t(m_block[size_t(i * 4)]) | uint32_t(m_block[size_t(i * 4 + 1)]) << 8 |
                     uint32_t(m_block[size_t(i * 4 + 2)]) << 16 | uint32_t(m_block[size_t(i * 4 + 3)]) << 24);
    return {v[0], v[1], v[2]};
  }
  bool put(const std::string& text) { return m_ring.put_message(text.data(), text.size()); }
  // The next piece as text, its zero byte included as '\0'.
  std::string get(size_t size = 4096) {
    uint8_t buf[4096];
    return std::string(reinterpret_cast<char*>(buf), m_ring.get_message(buf, size));
  }
  static std::string z(const std::string& s) { return s + '\0'; }

  std::array<uint8_t, vport_block_size> m_block{};
  s_vport_ring m_ring{m_block.data()};
};

} // namespace

TEST_F(ring, messages_come_out_one_at_a_time_in_order) {
  EXPECT_EQ(get(), "");
  ASSERT_TRUE(put("$GPRMC,1"));
  ASSERT_TRUE(put(""));
  ASSERT_TRUE(put("third"));
  // Each message takes its text plus a zero byte, so 9, 1 and 6 bytes make 16.
  EXPECT_EQ(header(), (s_head{0, 9 + 1 + 6, 3}));
  EXPECT_EQ(get(), z("$GPRMC,1"));
  EXPECT_EQ(get(), z(""));
  EXPECT_EQ(get(), z("third"));
  EXPECT_EQ(get(), "");
  EXPECT_EQ(header(), (s_head{16, 0, 0}));
}

TEST_F(ring, a_message_wraps_from_the_end_to_the_start) {
  // The ring holds 4084 bytes, so from 4080 "hell" fills the end, and "o" and the zero byte wrap
  // to 0 and 1.
  set_header({4080, 0, 0});
  ASSERT_TRUE(put("hello"));
  EXPECT_EQ(m_block[vport_header_size + 4080], 'h');
  EXPECT_EQ(m_block[vport_header_size + 0], 'o');
  EXPECT_EQ(m_block[vport_header_size + 1], 0);
  EXPECT_EQ(header(), (s_head{4080, 6, 1}));
  EXPECT_EQ(get(), z("hello"));
  EXPECT_EQ(header(), (s_head{2, 0, 0}));
}

TEST_F(ring, a_long_message_comes_out_in_pieces) {
  const std::string text(600, 'x');
  ASSERT_TRUE(put(text));
  // A piece without a zero byte leaves the count at 1; 254 + 254 + 93 bytes then bring read to
  // 601.
  EXPECT_EQ(get(254), std::string(254, 'x'));
  EXPECT_EQ(header().count, 1);
  EXPECT_EQ(get(254), std::string(254, 'x'));
  EXPECT_EQ(get(254), z(std::string(92, 'x')));
  EXPECT_EQ(header(), (s_head{601, 0, 0}));
}

TEST_F(ring, the_oldest_messages_make_room_for_a_new_one) {
  // 39 messages of 100 bytes and one of 84: 100 bytes stay free.
  for (int i = 0; i < 39; ++i)
    ASSERT_TRUE(put(std::to_string(100 + i) + std::string(96, '.')));
  ASSERT_TRUE(put(std::string(83, 'L')));
  ASSERT_EQ(header(), (s_head{0, 3984, 40}));

  // 99 bytes fit into 100 free ones; 100 would leave none and drop one message.
  struct row {
    size_t length;
    int dropped;
  };
  // A put drops messages while its length plus one is at least the free bytes: 98 needs 99 of 100
  // and drops none; 99 needs 100 and drops one; 250 needs 251, and it takes two drops to free 300.
  for (const row& r : {row{98, 0}, row{99, 1}, row{250, 2}}) {
    SCOPED_TRACE(r.length);
    std::array<uint8_t, vport_block_size> before = m_block;
    ASSERT_TRUE(put(std::string(r.length, 'N')));
    const s_head h = header();
    EXPECT_LT(h.used, int32_t(vport_ring_size));
    EXPECT_EQ(h.count, 41 - r.dropped);
    m_block = before;
  }

  ASSERT_TRUE(put(std::string(250, 'N')));
  // The last 250-byte put dropped messages 100 and 101, so reading starts at 102.
  for (int i = 2; i < 39; ++i)
    EXPECT_EQ(get(), z(std::to_string(100 + i) + std::string(96, '.')));
  EXPECT_EQ(get(), z(std::string(83, 'L')));
  EXPECT_EQ(get(), z(std::string(250, 'N')));
  EXPECT_EQ(get(), "");
}

TEST_F(ring, an_over_long_message_is_refused) {
  ASSERT_TRUE(put("keep"));
  EXPECT_FALSE(put(std::string(vport_max_text + 1, 'x')));
  EXPECT_EQ(header(), (s_head{0, 5, 1}));
  // The longest one fits only into an empty ring, so everything else goes.
  ASSERT_TRUE(put(std::string(vport_max_text, 'y')));
  // Putting 4082 bytes (4083 with the zero) needs more than the 4079 free, so "keep" is dropped
  // and read moves to 5.
  EXPECT_EQ(header(), (s_head{5, int32_t(vport_max_text + 1), 1}));
  EXPECT_EQ(get(), z(std::string(vport_max_text, 'y')));
}

TEST_F(ring, a_header_that_cannot_be_right_starts_the_ring_afresh) {
  const s_head bad[] = {
      {0, 0, 5},   // messages without bytes
      {0, 10, 11}, // more messages than bytes
      {-1, 10, 1},      {4084, 10, 1},
      {INT_MAX, 10, 1}, // read position outside the ring
      {0, -5, 0},       {0, 4085, 1},
      {0, INT_MIN, 0}, // used outside the ring
      {0, 10, -1},      {INT_MIN, INT_MIN, INT_MIN},
  };
  for (const s_head& h : bad) {
    SCOPED_TRACE(testing::PrintToString(h));
    m_block.fill(0xAA);
    set_header(h);
    // get gives "" rather than 0xAA bytes, because the header was reset before any byte was read.
    EXPECT_EQ(get(), "");
    EXPECT_EQ(header(), (s_head{0, 0, 0}));

    set_header(h);
    ASSERT_TRUE(put("ok"));
    EXPECT_EQ(header(), (s_head{0, 3, 1}));
    EXPECT_EQ(get(), z("ok"));
  }
}

TEST_F(ring, bytes_without_their_message_are_taken_and_reported_empty) {
  // The header counts a message, but the bytes it names hold no zero byte.
  m_block.fill('q');
  set_header({4000, 300, 1});
  // Read at 4000 plus 254 wraps to 170 with 46 bytes left; the second piece takes those, finds no
  // zero while a message is still counted, so the ring is cleared and 0 returned.
  EXPECT_EQ(get(254), std::string(254, 'q'));
  EXPECT_EQ(get(254), "");
  EXPECT_EQ(header(), (s_head{0, 0, 0}));
  // Such bytes are dropped whole to make room.
  set_header({100, 4000, 0});
  ASSERT_TRUE(put(std::string(200, 'n')));
  // The drop walks all 4000 'q' bytes without finding a zero, so count stays 0, read moves to (100
  // + 4000) % 4084 = 16, and the new message starts there.
  EXPECT_EQ(header(), (s_head{16, 201, 1}));
  EXPECT_EQ(get(), z(std::string(200, 'n')));
}
