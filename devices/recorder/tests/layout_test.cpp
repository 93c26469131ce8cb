/*
 * Pins the byte layout of the fixed parts of a record file: the 12-byte group name, the 40-byte
 * file header, the 24-byte record head and the end block, all little-endian. Each is checked by
 * encoding known fields and decoding them back. The file also fixes which record heads a reader
 * accepts and how payload packing behaves, both for a single call and for a packer reused across
 * payloads.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/recorder/format/record_layout.h"
#include "devices/recorder/format/record_packing.h"

using namespace s_core;
using namespace s_core::s_recorder;

namespace {

std::vector<uint8_t> bytes(const uint8_t* p, size_t n) {
  return std::vector<uint8_t>(p, p + n);
}

} // namespace

TEST(record_layout, group_names_take_six_utf16_units_padded_with_zeros) {
  struct s_case {
    const wchar_t* name;
    std::vector<uint8_t> want;
  };
  // Names longer than six units are cut, and shorter ones are padded with zero units. Each
  // character here takes one UTF-16 unit, written low byte first.
  const s_case cases[] = {
      {L"NAV_T", {'N', 0, 'A', 0, 'V', 0, '_', 0, 'T', 0, 0, 0}},
      {L"ECHO_T", {'E', 0, 'C', 0, 'H', 0, 'O', 0, '_', 0, 'T', 0}},
      {L"ECHO_TRAWL", {'E', 0, 'C', 0, 'H', 0, 'O', 0, '_', 0, 'T', 0}},
      {L"", std::vector<uint8_t>(12, 0)},
      {L"Эхо", {0x2D, 0x04, 0x45, 0x04, 0x3E, 0x04, 0, 0, 0, 0, 0, 0}},
  };
  for (const s_case& c : cases) {
    const t_group_name got = encode_group_name(c.name);
    EXPECT_EQ(bytes(got.data(), got.size()), c.want) << testing::PrintToString(std::wstring(c.name));
  }
}

TEST(record_layout, header_fields_sit_at_their_offsets) {
  s_file_header h;
  h.name = encode_group_name(L"ECHO_T");
  h.reserved = 0x0D0C0B0A;
  h.end_offset = 0x11223344;
  h.year = 2026;
  h.day = 13;
  h.month = 12;
  h.start_hour = 9;
  h.start_minute = 5;
  h.start_second = 7;
  h.stop_hour = 10;
  h.stop_minute = 11;
  h.stop_second = 12;
  h.initial_count = 3;
  h.initial_offset = 0x55667788;
  h.index_offset = 0x99AABBCC;
  const t_file_header_bytes b = encode_file_header(h);
  // Day comes before month. The byte 100 after them comes from the encoder, since the test never
  // sets it. The initial count is a single byte, so 3 takes one byte.
  const std::vector<uint8_t> want = {
      'E',  0,    'C',  0,    'H',  0,    'O',  0,    '_', 0,  'T', 0, // name
      0x0A, 0x0B, 0x0C, 0x0D, 0x44, 0x33, 0x22, 0x11,                  // reserved, end block
      0xEA, 0x07, 13,   12,   100,  9,    5,    7,    10,  11, 12,  3, // date, version, times, count
      0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB, 0xAA, 0x99};                 // initial, index
  EXPECT_EQ(bytes(b.data(), b.size()), want);
  // Decoding and re-encoding must give back the very same 40 bytes.
  EXPECT_EQ(encode_file_header(decode_file_header(b.data())), b);
}

TEST(record_layout, record_head_and_end_block_round_trip) {
  s_record_head h;
  h.sample = -100;
  h.packed = 1;
  h.type = fourcc('S', 'C', '1', 2);
  h.raw_size = 0x01020304;
  h.packed_size = 0x0A0B0C0D;
  h.timestamp = 0x1122334455667788ull;
  uint8_t b[record_head_size];
  encode_record_head(h, b);
  // The sample sits in one signed byte (0x9C is -100) and the packed flag in the next. The type's
  // first letter lands in its last byte. The marker byte reads 1 though the test leaves it unset.
  const std::vector<uint8_t> want = {1,    0,    0x9C, 1,    0x02, '1',  'C',  'S',  0x04, 0x03, 0x02, 0x01,
                                     0x0D, 0x0C, 0x0B, 0x0A, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(bytes(b, sizeof b), want);
  const s_record_head back = decode_record_head(b);
  EXPECT_EQ(back.sample, -100);
  EXPECT_EQ(back.type, h.type);
  EXPECT_EQ(back.timestamp, h.timestamp);
  // For a packed head, the stored size is the packed size.
  EXPECT_EQ(back.stored_size(), h.packed_size);

  // The 24 bytes after the mark offset are kept as read, for a rewrite.
  t_end_block_bytes e{};
  for (size_t i = 0; i < e.size(); ++i)
    e[i] = uint8_t(i + 1);
  const s_end_block end = decode_end_block(e.data());
  // The flag is the first byte and the mark offset the four after it, so bytes 2 to 5 give
  // 0x05040302. Every other byte must survive re-encoding unchanged.
  EXPECT_EQ(end.flag, 1);
  EXPECT_EQ(end.mark_offset, 0x05040302u);
  EXPECT_EQ(encode_end_block(end), e);
}

TEST(record_layout, record_heads_a_reader_accepts) {
  struct s_case {
    uint8_t marker;
    uint8_t packed;
    uint32_t raw;
    uint32_t squeezed;
    bool valid;
    uint8_t zero = 0;
  };
  // The cases bear out these rules: the marker is 1, the zero byte is 0, and the raw size runs
  // from 1 to max_record_payload. When packed, the packed size runs from 1 up to the raw size; a
  // raw head's packed size is not looked at.
  const s_case cases[] = {
      {1, 0, max_record_payload, 0, true},
      {1, 0, max_record_payload + 1, 0, false},
      {2, 0, 10, 0, false},
      {1, 1, 10, 10, true},
      {1, 1, 10, 11, false},
      {1, 0, 10, 11, true}, // size ignored when raw
      {0, 0, 0, 0, false},
      {1, 0, 0, 0, false},     // an empty payload: an end block without marks reads so
      {1, 1, 10, 0, false},    // packed into nothing
      {1, 0, 10, 0, false, 1}, // the second byte is always 0
  };
  for (const s_case& c : cases) {
    s_record_head h;
    h.marker = c.marker;
    h.zero = c.zero;
    h.packed = c.packed;
    h.raw_size = c.raw;
    h.packed_size = c.squeezed;
    EXPECT_EQ(record_head_valid(h), c.valid)
        << int(c.marker) << " " << int(c.packed) << " " << c.raw << " " << c.squeezed;
  }
}

TEST(record_layout, packing_keeps_raw_what_would_not_shrink) {
  std::vector<uint8_t> smooth(1000, 7), out(1000), back(1000);
  // A thousand equal bytes must shrink below 100.
  const uint32_t n = pack_bytes(smooth.data(), 1000, out.data(), 1000);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, 100u);
  EXPECT_TRUE(unpack_bytes(out.data(), n, back.data(), 1000));
  EXPECT_EQ(back, smooth);
  // Unpacking must produce exactly the stated raw size: asking for 999 fails, and so does a
  // flipped byte in the middle.
  EXPECT_FALSE(unpack_bytes(out.data(), n, back.data(), 999)); // another size is a damaged record
  out[n / 2] ^= 0xFF;
  EXPECT_FALSE(unpack_bytes(out.data(), n, back.data(), 1000));

  std::vector<uint8_t> noise(64);
  uint32_t x = 1;
  for (uint8_t& b : noise)
    b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
  // Pseudo-random bytes do not shrink, and pack_bytes answers 0, which leaves the record raw.
  EXPECT_EQ(pack_bytes(noise.data(), 64, out.data(), 64), 0u);

  // A writer's packer gives the same bytes, payload after payload.
  s_packer packer;
  std::vector<uint8_t> again(1000);
  // One packer reused across payloads, including one that does not shrink, must keep matching a
  // fresh pack_bytes, so nothing carries over from one payload to the next.
  for (const std::vector<uint8_t>* payload : {&smooth, &noise, &smooth}) {
    const auto size = uint32_t(payload->size());
    const uint32_t want = pack_bytes(payload->data(), size, out.data(), size);
    ASSERT_EQ(packer.pack(payload->data(), size, again.data(), size), want);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + want, again.begin()));
  }
}
