/*
 * Packs and checks the 16-byte ridivi header. encode and decode move its fields to and from
 * little-endian bytes. The checks below use these fields to tell three kinds of datagram from
 * anything else: a whole frame, the first piece of an echo line cut for the group, and the
 * server's announce.
 */
#include "devices/fleetcast/ridivi_frame.h"

#include <cstring>

#include "shared/fourcc.h"

namespace s_core::s_devices {
namespace {

void put_u32(uint8_t* out, uint32_t value) {
  // Little-endian: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i)
    out[i] = uint8_t(value >> (8 * i));
}

uint32_t get_u32(const uint8_t* in) {
  return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

} // namespace

void encode_ridivi_header(const s_ridivi_header& header, uint8_t* out) {
  // Clearing first leaves every reserved byte 0, as ridivi_reserved_clear demands of what is read.
  std::memset(out, 0, ridivi_header_size);
  out[0] = header.version;
  out[1] = header.checksum;
  put_u32(out + 4, header.type);
  put_u32(out + 8, header.size);
}

s_ridivi_header decode_ridivi_header(const uint8_t* in) {
  return {in[0], in[1], get_u32(in + 4), get_u32(in + 8)};
}

uint8_t ridivi_checksum(std::span<const uint8_t> payload) {
  uint8_t sum = 0;
  // An empty payload sums to 0; {0x0F, 0xF0} gives 0xFF.
  for (uint8_t b : payload)
    sum ^= b;
  return sum;
}

e_ridivi_fault ridivi_header_fault(const s_ridivi_header& header) {
  if (header.version != ridivi_version)
    return e_ridivi_fault::version;
  if (header.size == 0)
    return e_ridivi_fault::empty;
  if (header.size > ridivi_max_payload)
    return e_ridivi_fault::too_large;
  return e_ridivi_fault::none;
}

bool ridivi_reserved_clear(const uint8_t* header) {
  return header[2] == 0 && header[3] == 0 && header[12] == 0 && header[13] == 0 && header[14] == 0 &&
         header[15] == 0;
}

bool is_whole_ridivi_frame(std::span<const uint8_t> datagram, uint32_t& type) {
  // Strictly more than a header, so a datagram holding only a header is refused before it is
  // decoded.
  if (datagram.size() <= ridivi_header_size || !ridivi_reserved_clear(datagram.data()))
    return false;
  const s_ridivi_header header = decode_ridivi_header(datagram.data());
  const std::span<const uint8_t> payload = datagram.subspan(ridivi_header_size);
  if (ridivi_header_fault(header) != e_ridivi_fault::none || header.size != payload.size() ||
      ridivi_checksum(payload) != header.checksum)
    return false;
  type = header.type;
  return true;
}

bool begins_ridivi_echo_line(std::span<const uint8_t> datagram) {
  if (datagram.size() <= ridivi_header_size || !ridivi_reserved_clear(datagram.data()))
    return false;
  const s_ridivi_header header = decode_ridivi_header(datagram.data());
  // The size must exceed what this datagram carries: a 1416-byte datagram holds 1400 payload
  // bytes, so a header claiming 5000 begins a line and one claiming 1400 does not.
  return ridivi_header_fault(header) == e_ridivi_fault::none && is_echo_line_type(header.type) &&
         header.size > datagram.size() - ridivi_header_size;
}

bool is_ridivi_announce(const uint8_t* data, size_t size) {
  return size == ridivi_announce.size() && std::memcmp(data, ridivi_announce.data(), size) == 0;
}

bool is_echo_line_type(uint32_t type) {
  const uint32_t family = type & 0xFFFFFF00u;
  return family == fourcc('S', 'C', '1', 0) || family == fourcc('T', 'C', '1', 0);
}

} // namespace s_core::s_devices
