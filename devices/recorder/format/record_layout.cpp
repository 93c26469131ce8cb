/*
 * Encodes and decodes the fixed blocks of a record file at fixed little-endian byte offsets, each
 * encoder writing exactly the positions its decoder reads back.
 */
#include "devices/recorder/format/record_layout.h"

#include <algorithm>

#include "platform/utf16.h"

namespace s_core::s_recorder {

t_group_name encode_group_name(const std::wstring& name) {
  t_group_name out{};
  const std::u16string units = s_platform::to_utf16(name);
  // At most six units fit the twelve bytes: a nine-unit name keeps its first six, and a shorter
  // one stays padded with the zeros the initialiser wrote.
  const size_t n = std::min<size_t>(units.size(), out.size() / 2);
  for (size_t i = 0; i < n; ++i)
    put_u16(out.data() + 2 * i, units[i]);
  return out;
}

t_file_header_bytes encode_file_header(const s_file_header& h) {
  t_file_header_bytes b{};
  // The name takes bytes 0 to 11, reserved 12, end offset 16, year 20, the single bytes 22 to 31,
  // initial offset 32 and index offset 36, filling all 40 bytes.
  std::copy(h.name.begin(), h.name.end(), b.begin());
  put_u32(&b[12], h.reserved);
  put_u32(&b[16], h.end_offset);
  put_u16(&b[20], h.year);
  b[22] = h.day;
  b[23] = h.month;
  b[24] = h.version;
  b[25] = h.start_hour;
  b[26] = h.start_minute;
  b[27] = h.start_second;
  b[28] = h.stop_hour;
  b[29] = h.stop_minute;
  b[30] = h.stop_second;
  b[31] = h.initial_count;
  put_u32(&b[32], h.initial_offset);
  put_u32(&b[36], h.index_offset);
  return b;
}

// Reads 40 bytes from b, which the caller must hold.
s_file_header decode_file_header(const uint8_t* b) {
  s_file_header h;
  std::copy(b, b + h.name.size(), h.name.begin());
  h.reserved = get_u32(b + 12);
  h.end_offset = get_u32(b + 16);
  h.year = get_u16(b + 20);
  h.day = b[22];
  h.month = b[23];
  h.version = b[24];
  h.start_hour = b[25];
  h.start_minute = b[26];
  h.start_second = b[27];
  h.stop_hour = b[28];
  h.stop_minute = b[29];
  h.stop_second = b[30];
  h.initial_count = b[31];
  h.initial_offset = get_u32(b + 32);
  h.index_offset = get_u32(b + 36);
  return h;
}

void encode_record_head(const s_record_head& h, uint8_t* out) {
  out[0] = h.marker;
  out[1] = h.zero;
  // The sample id goes out as its byte pattern: -3 is stored as 0xFD, and decode_record_head casts
  // it back to -3.
  out[2] = uint8_t(h.sample);
  out[3] = h.packed;
  put_u32(out + 4, h.type);
  put_u32(out + 8, h.raw_size);
  put_u32(out + 12, h.packed_size);
  put_u64(out + 16, h.timestamp);
}

s_record_head decode_record_head(const uint8_t* b) {
  s_record_head h;
  h.marker = b[0];
  h.zero = b[1];
  h.sample = int8_t(b[2]);
  h.packed = b[3];
  h.type = get_u32(b + 4);
  h.raw_size = get_u32(b + 8);
  h.packed_size = get_u32(b + 12);
  h.timestamp = get_u64(b + 16);
  return h;
}

// A writer never stores an empty payload and always writes the second byte
// as 0: a head without them is where the records end (an end block reads
// as a head of nothing).
bool record_head_valid(const s_record_head& h) {
  // A packed head with raw_size 100 and packed_size 120 is refused, as is a packed head whose
  // packed_size is 0, since stored_size then reads 0.
  return h.marker == record_marker && h.zero == 0 && h.raw_size <= max_record_payload &&
         (!h.packed || h.raw_size >= h.packed_size) && h.stored_size() != 0;
}

t_end_block_bytes encode_end_block(const s_end_block& e) {
  t_end_block_bytes b{};
  b[0] = e.flag;
  // One flag byte, the four-byte offset at 1 and the 24 kept bytes from 5 make up the 29 bytes.
  put_u32(&b[1], e.mark_offset);
  std::copy(e.rest.begin(), e.rest.end(), b.begin() + 5);
  return b;
}

s_end_block decode_end_block(const uint8_t* b) {
  s_end_block e;
  e.flag = b[0];
  e.mark_offset = get_u32(b + 1);
  std::copy(b + 5, b + end_block_size, e.rest.begin());
  return e;
}

} // namespace s_core::s_recorder
