#include "devices/recorder/format/record_packing.h"

#include <zlib.h>

namespace s_core::s_recorder {

uint32_t pack_bytes(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
  uLongf size = capacity;
  if (n == 0 || compress(out, &size, in, n) != Z_OK)
    return 0;
  return static_cast<uint32_t>(size);
}

bool unpack_bytes(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t raw_size) {
  uLongf size = raw_size;
  return uncompress(out, &size, in, n) == Z_OK && size == raw_size;
}

} // namespace s_core::s_recorder
