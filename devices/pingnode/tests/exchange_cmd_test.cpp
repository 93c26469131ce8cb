#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "devices/pingnode/s_exchange_cmd.h"
#include "devices/pingnode/tests/script_random.h"
#include "tests/support/log_capture.h"

using namespace s_core::s_devices::s_ktrb_network;
using s_core::s_test::s_log_capture;

namespace {

std::string hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

std::array<uint8_t, 56> settings_body() {
  std::array<uint8_t, 56> b{};
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = uint8_t(i * 5 + 1);
  b[1] = 0x2A;
  return b;
}

struct golden_case {
  const char* name;
  std::function<bool(s_exchange_cmd&)> build;
  e_exchange_cmd_kind kind;
  const char* frame;
};

// Frames as a transceiver must see them, computed apart from this code from
// the frame layout with the scripted random source.
const std::vector<golden_case>& golden_cases() {
  static const std::vector<golden_case> cases = {
      {"settings",
       [](s_exchange_cmd& c) {
         const auto b = settings_body();
         return c.build_settings(b.data(), true, 470, true);
       },
       cmd_settings,
       "FF01654A311A1176E6B12F14191E03080D72777C61666B50555A5F44494EB3B8BDA2A7AC91969B80858A8FF4F95BA08522076"
       "CB1"
       "9633187D353A3F24AFF430DF"},
      {"connect", [](s_exchange_cmd& c) { return c.build_connect(true); }, cmd_connect,
       "FF02624D3C3716713737373737373737373737373737373737373737373737373737373737373737365CA78225006BB691341"
       "F7A"
       "45A08B2E0954BF9AA8F33757"},
      {"search", [](s_exchange_cmd& c) { return c.build_search(); }, cmd_search,
       "FF036A45746B6D7D1E7954AF8A2D0863BE993C17724DA88326015CB79235106B46A1FC1F7A55B08B2E0964BF9A3D18734EA98"
       "4"
       "27025DB89336116C47A0FB3F3F"},
      {"change",
       [](s_exchange_cmd& c) {
         s_change_request r;
         const uint8_t ip[4] = {192, 168, 0, 77};
         std::memcpy(r.ip, ip, 4);
         r.freq_sub4 = 38000;
         r.freq_sub8 = 120000;
         r.sub_command = 8;
         return c.build_change(r);
       },
       cmd_change,
       "FF04604FF59D357814735EA545A13535F5E134353D80270269B493361D7847A2892C0B56BD983F1A614CABF615705FBA81240"
       "3"
       "6EB59037127944A38EAAF1358C"},
      {"identity",
       [](s_exchange_cmd& c) {
         s_identity_request r;
         const uint8_t serial[4] = {4, 3, 2, 1}, ident[4] = {0x11, 0x22, 0x33, 0x44},
                       mac[6] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
         std::memcpy(r.serial, serial, 4);
         std::memcpy(r.identifier, ident, 4);
         std::memcpy(r.mac, mac, 6);
         r.sub_command = 4;
         return c.build_identity(r);
       },
       cmd_identity,
       "FF05153A4443424151627304E1E2E3E4E5E64461062BD0F552771CC1E643680D32D7FC597E23C8ED4A6F1439DE8360052ACFF"
       "4"
       "51761BC0E542670C31DF84403E"},
      {"calibration", [](s_exchange_cmd& c) { return c.build_calibration(true, 0x1234); }, cmd_calibration,
       "FF07644B3010775AA184052323066DB09732197C43A68D280F52B99C3B1E6548AFF211745BBE8520076AB19433167D40A78A2"
       "9"
       "0C53B69D381F6249ACAEF5318A"},
      {"keep_alive", [](s_exchange_cmd& c) { return c.build_keep_alive(); }, cmd_keep_alive,
       "FF0C6F401B7C51AA8F280D66BB9C39127748AD86230459B29730156E43A4F91A7F50B58E2B0C61BA9F381D764BAC81220758B"
       "D"
       "9633146942A7F8257EA5FE3A34"},
  };
  return cases;
}

// Reads a frame back the way the transceiver does: key at byte 62.
std::array<uint8_t, 64> unscrambled(const uint8_t* frame, bool* checksum_ok) {
  std::array<uint8_t, 64> f;
  std::memcpy(f.data(), frame, 64);
  *checksum_ok = unscramble_cmd_frame(f.data(), f[cmd_key_offset]) == f[cmd_checksum_offset];
  return f;
}

} // namespace

TEST(exchange_cmd, golden_frame_of_every_type) {
  for (const auto& c : golden_cases()) {
    SCOPED_TRACE(c.name);
    s_script_random random;
    s_exchange_cmd out(e_cmd_direction::outgoing, random);
    ASSERT_TRUE(c.build(out));
    EXPECT_EQ(out.kind(), c.kind);
    EXPECT_EQ(hex(out.frame(), 64), c.frame);
    bool ok = false;
    unscrambled(out.frame(), &ok);
    EXPECT_TRUE(ok);
  }
}

TEST(exchange_cmd, fields_the_transceiver_reads) {
  s_frame_random random;
  s_exchange_cmd out(e_cmd_direction::outgoing, random);
  bool ok = false;
  const auto body = settings_body();

  ASSERT_TRUE(out.build_settings(body.data(), false, 100, false));
  auto f = unscrambled(out.frame(), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(f[1], frame_settings_stop);
  EXPECT_EQ(get_le16(f.data() + 8), 100);                        // no synchronisation bit
  EXPECT_EQ(f[5], 0x2A);                                         // sequence number travels as given
  EXPECT_EQ(0, std::memcmp(f.data() + 12, body.data() + 8, 33)); // channel blocks up to filler
  EXPECT_EQ(0, std::memcmp(f.data() + 56, body.data() + 52, 4));

  const uint8_t position = out.new_reply_key_pos();
  ASSERT_LT(position, cmd_reply_key_positions);
  ASSERT_TRUE(out.build_connect(false));
  f = unscrambled(out.frame(), &ok);
  EXPECT_EQ(f[4], position);
  EXPECT_EQ(f[40], 0);
  for (size_t i : {5, 8, 9, 20, 39})
    EXPECT_EQ(f[i], 0) << i;

  ASSERT_TRUE(out.build_calibration(false, 0x1234));
  f = unscrambled(out.frame(), &ok);
  EXPECT_EQ(f[4], 0);
  EXPECT_EQ(get_le16(f.data() + 10), 0);
}

TEST(exchange_cmd, parse_reads_back_every_built_frame) {
  // A reply carries its key at byte 62 like every PC frame, so the incoming
  // side can read a built frame once its type is a reply type.
  for (const auto& c : golden_cases()) {
    SCOPED_TRACE(c.name);
    s_script_random random;
    s_exchange_cmd out(e_cmd_direction::outgoing, random);
    s_exchange_cmd in(e_cmd_direction::incoming, random);
    ASSERT_TRUE(c.build(out));
    const uint8_t type = out.frame()[1];
    if (type == frame_connect || type == frame_settings_ping || type == frame_keep_alive)
      continue; // connect keys differ; settings and keep-alive are not replies
    ASSERT_TRUE(in.parse(out.frame(), 64));
    bool ok = false;
    const auto plain = unscrambled(out.frame(), &ok);
    EXPECT_EQ(0, std::memcmp(in.frame() + 2, plain.data() + 2, 60));
    EXPECT_EQ(in.kind(), e_exchange_cmd_kind(c.kind - 1));
  }
}

TEST(exchange_cmd, every_single_bit_flip_is_caught) {
  s_log_capture log;
  s_script_random random;
  s_exchange_cmd out(e_cmd_direction::outgoing, random);
  s_exchange_cmd in(e_cmd_direction::incoming, random);
  ASSERT_TRUE(out.build_search());
  ASSERT_TRUE(in.parse(out.frame(), 64));
  for (size_t byte = 2; byte < 64; ++byte) {
    if (byte == cmd_key_offset)
      continue; // the key itself is not checksummed
    for (int bit = 0; bit < 8; ++bit) {
      uint8_t f[64];
      std::memcpy(f, out.frame(), 64);
      f[byte] ^= uint8_t(1 << bit);
      EXPECT_FALSE(in.parse(f, 64)) << byte << ":" << bit;
      EXPECT_EQ(in.kind(), cmd_invalid);
    }
  }
  // One line for the lot: the rest wait for the minute to be counted.
  EXPECT_EQ(log.count("Not corrected checksumm: recv: '"), 1u);
  // Nothing is left over: the next good frame parses.
  EXPECT_TRUE(in.parse(out.frame(), 64));
}

TEST(exchange_cmd, checksum_message_names_received_and_computed) {
  s_log_capture log;
  s_script_random random;
  s_exchange_cmd in(e_cmd_direction::incoming, random);
  uint8_t f[64] = {0xFF, frame_search};
  f[cmd_key_offset] = 0;         // key 0: plain bytes as they stand
  f[cmd_checksum_offset] = 0x5A; // all-zero plain bytes sum to 0
  f[10] = 0x0F;
  EXPECT_FALSE(in.parse(f, 64));
  EXPECT_EQ(log.count("Not corrected checksumm: recv: '5A' calc: '0F'"), 1u);
  f[10] = 0;
  f[cmd_checksum_offset] = 0;
  EXPECT_TRUE(in.parse(f, 64));
}

TEST(exchange_cmd, datagrams_that_are_not_frames) {
  s_log_capture log;
  s_script_random random;
  s_core::s_devices::s_stepped_ms_clock clock;
  s_exchange_cmd out(e_cmd_direction::outgoing, random);
  s_exchange_cmd in(e_cmd_direction::incoming, random, clock);
  ASSERT_TRUE(out.build_search());
  std::vector<uint8_t> f(out.frame(), out.frame() + 64);

  auto longer = f;
  longer.push_back(0);
  EXPECT_FALSE(in.parse(f.data(), 63));
  EXPECT_FALSE(in.parse(longer.data(), 65));
  auto wrong_start = f;
  wrong_start[0] = 0xFE;
  EXPECT_FALSE(in.parse(wrong_start.data(), 64));
  EXPECT_FALSE(in.parse(nullptr, 64));
  EXPECT_TRUE(log.messages().empty());

  for (uint8_t type : {6, 12, 0, 1}) {
    auto t = f;
    t[1] = type;
    EXPECT_FALSE(in.parse(t.data(), 64));
    EXPECT_FALSE(in.parse(t.data(), 64)); // left out until the minute is over
    EXPECT_EQ(log.count("Unknown type command: recv: '" + std::to_string(type) + "'"), 1u);
    clock.advance(60000);
  }
  // Each line but the first stood for the one left out before it as well.
  EXPECT_EQ(log.count("(2 times since the last line)"), 3u);
}

TEST(exchange_cmd, connect_reply_key_hides_at_the_reply_key_position) {
  s_script_random random;
  s_exchange_cmd in(e_cmd_direction::incoming, random);
  for (uint8_t position : {0, 17, 35}) {
    SCOPED_TRACE(int(position));
    in.set_reply_key_pos(position);
    uint8_t f[64] = {0xFF, frame_connect};
    put_le32(f + 4, 0xA1B2C3D4);    // serial number
    f[8] = 196;                     // type code
    for (size_t i = 0; i < 36; ++i) // bytes a wrong position would take for the key
      f[cmd_reply_key_base + i] = i == position ? 0 : uint8_t(i + 1);
    const uint8_t key = 0x3C;
    f[cmd_checksum_offset] = scramble_cmd_frame(f, key);
    // Byte 24 + position was 0 before scrambling, so now it holds the key.
    ASSERT_EQ(f[cmd_reply_key_base + position], key);
    f[cmd_key_offset] = 0x77; // byte 62 must not be used
    ASSERT_TRUE(in.parse(f, 64));
    EXPECT_EQ(in.kind(), cmd_connect_reply);
    EXPECT_EQ(get_le32(in.body()), 0xA1B2C3D4u);
    EXPECT_EQ(in.body()[4], 196);

    // Read with another position the key changes for all 60 bytes alike,
    // which the checksum cannot see: the body comes out wrong.
    in.set_reply_key_pos(uint8_t((position + 1) % 36));
    if (in.parse(f, 64)) {
      EXPECT_NE(get_le32(in.body()), 0xA1B2C3D4u);
    }
  }
  in.set_reply_key_pos(200); // out of range is folded into the frame
  EXPECT_LT(in.reply_key_pos(), cmd_reply_key_positions);
}

TEST(exchange_cmd, directions_are_kept_apart) {
  s_script_random random;
  s_exchange_cmd in(e_cmd_direction::incoming, random);
  s_exchange_cmd out(e_cmd_direction::outgoing, random);
  EXPECT_FALSE(in.build_keep_alive());
  EXPECT_EQ(in.kind(), cmd_invalid);
  ASSERT_TRUE(out.build_search());
  EXPECT_FALSE(out.parse(out.frame(), 64));
}

TEST(exchange_cmd, rolling_key_moves_and_stays_in_range) {
  s_frame_random random;
  s_exchange_cmd out(e_cmd_direction::outgoing, random);
  uint8_t previous = out.key();
  int repeats = 0;
  for (int i = 0; i < 5000; ++i) {
    ASSERT_TRUE(out.build_keep_alive());
    const uint8_t key = out.frame()[cmd_key_offset];
    EXPECT_EQ(key, out.key());
    EXPECT_LE(key, 200);
    // Only a zero step repeats a key; with 17 possible steps that is rare.
    repeats += key == previous;
    previous = key;
    for (size_t b : {2, 3, 60, 61})
      EXPECT_LT(uint8_t(out.frame()[b] ^ key), 200) << b;
  }
  EXPECT_LT(repeats, 5000 / 8);
}

TEST(exchange_cmd, all_zero_plain_bytes_give_checksum_zero) {
  uint8_t f[64] = {};
  EXPECT_EQ(scramble_cmd_frame(f, 0x42), 0);
  EXPECT_EQ(unscramble_cmd_frame(f, 0x42), 0);
  EXPECT_EQ(f[10], 0);
}
