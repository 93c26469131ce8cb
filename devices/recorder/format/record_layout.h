#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "shared/fourcc.h"

// The fixed blocks of a record file, shared by the recorder that writes them
// and the players that read them. All numbers are little-endian; every block
// is encoded field by field.
//
// File order: header (40 bytes) | records from offset 40 | initial-packet
// records | index block | end block (29 bytes) | mark table. While a file is
// written only the header and the records exist, and the header's offsets
// are 0.
namespace s_core::s_recorder {

constexpr uint32_t file_header_size = 40;
constexpr uint32_t record_head_size = 24;
constexpr uint32_t end_block_size = 29;
constexpr uint32_t index_block_head_size = 8;
constexpr uint8_t format_version = 100;
constexpr uint8_t record_marker = 1;
// The largest payload a record holds: the writer records nothing bigger and
// readers refuse bigger heads before allocating for them. Twice the largest
// echo line a sounder sends (500,000 bytes of samples, a restore table of at
// most 3,061 bytes, texts and settings), so every line is recorded and played.
constexpr uint32_t max_record_payload = 1048576;
// The header counts initial-packet records in one byte; readers take six.
constexpr uint32_t max_initial_records = 6;

// Result codes of the file operations (0 = success).
constexpr uint32_t code_end_of_file = fourcc("FSFO");
constexpr uint32_t code_short_read = fourcc("FSCR");
constexpr uint32_t code_short_write = fourcc("FSCW");

using t_group_name = std::array<uint8_t, 12>;

// The first six UTF-16 units of a group name, padded with zero units.
t_group_name encode_group_name(const std::wstring& name);

struct s_file_header {
  t_group_name name{};
  uint32_t reserved = 0;
  uint32_t end_offset = 0; // end block; 0 while unfinished
  uint16_t year = 0;       // local time of the start
  uint8_t day = 0;
  uint8_t month = 0;
  uint8_t version = format_version;
  uint8_t start_hour = 0;
  uint8_t start_minute = 0;
  uint8_t start_second = 0;
  uint8_t stop_hour = 0; // 0 while unfinished
  uint8_t stop_minute = 0;
  uint8_t stop_second = 0;
  uint8_t initial_count = 0;
  uint32_t initial_offset = 0; // first initial-packet record; 0 when the group keeps none
  uint32_t index_offset = 0;   // index block; 0 when there is none
};

using t_file_header_bytes = std::array<uint8_t, file_header_size>;
t_file_header_bytes encode_file_header(const s_file_header& h);
s_file_header decode_file_header(const uint8_t* bytes);

// The 24 bytes in front of every record's payload.
struct s_record_head {
  uint8_t marker = record_marker;
  uint8_t zero = 0;
  // +id opens an index entry of tracked sample id, -id continues it, 0 for
  // untracked packets and initial-packet records.
  int8_t sample = 0;
  uint8_t packed = 0; // 1: the payload is zlib-compressed
  uint32_t type = 0;
  uint32_t raw_size = 0;    // size of the payload's archive form
  uint32_t packed_size = 0; // compressed size; 0 when not packed
  uint64_t timestamp = 0;

  // Bytes of payload that follow the head in the file.
  uint32_t stored_size() const { return packed ? packed_size : raw_size; }
};

void encode_record_head(const s_record_head& h, uint8_t* out);
s_record_head decode_record_head(const uint8_t* bytes);

// What a reader accepts: the marker and the zero byte, a payload that is
// not empty and within bounds, and a packed payload no larger than its raw
// form.
bool record_head_valid(const s_record_head& h);

// Byte 1, the mark table's offset (0 without marks) and 24 bytes that are
// written as zero and kept as read.
struct s_end_block {
  uint8_t flag = 1;
  uint32_t mark_offset = 0;
  std::array<uint8_t, 24> rest{};
};

using t_end_block_bytes = std::array<uint8_t, end_block_size>;
t_end_block_bytes encode_end_block(const s_end_block& b);
s_end_block decode_end_block(const uint8_t* bytes);

// Little-endian stores and loads at a byte position.
inline void put_u16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}
inline void put_u64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i)
    p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t get_u16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t get_u64(const uint8_t* p) {
  return uint64_t(get_u32(p)) | (uint64_t(get_u32(p + 4)) << 32);
}

} // namespace s_core::s_recorder
