/*
 * Wraps zlib so that a return of 0 from either packer means the payload is stored raw, and
 * unpacking succeeds only at the exact expected size.
 */
#include "devices/recorder/format/record_packing.h"

#include <zlib.h>

namespace s_core::s_recorder {

uint32_t pack_bytes(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
  uLongf size = capacity;
  // An empty input returns 0 without calling zlib, and compress fails when the output would exceed
  // capacity.
  if (n == 0 || compress(out, &size, in, n) != Z_OK)
    return 0;
  return static_cast<uint32_t>(size);
}

bool unpack_bytes(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t raw_size) {
  uLongf size = raw_size;
  return uncompress(out, &size, in, n) == Z_OK && size == raw_size;
}

struct s_packer::s_stream {
  z_stream z{};
};

s_packer::s_packer() : m_stream(new s_stream) {
  // On failure the stream is dropped, so pack falls back to pack_bytes and the destructor skips
  // deflateEnd.
  if (deflateInit(&m_stream->z, Z_DEFAULT_COMPRESSION) != Z_OK)
    m_stream.reset();
}

s_packer::~s_packer() {
  if (m_stream)
    deflateEnd(&m_stream->z);
}

uint32_t s_packer::pack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
  if (!m_stream)
    return pack_bytes(in, n, out, capacity);
  z_stream& z = m_stream->z;
  // Resetting reuses the allocated state and zeroes total_out, so total_out below counts only this
  // payload.
  if (n == 0 || deflateReset(&z) != Z_OK)
    return 0;
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = n;
  z.next_out = out;
  z.avail_out = capacity;
  // Z_STREAM_END only when all of it fit.
  return deflate(&z, Z_FINISH) == Z_STREAM_END ? uint32_t(z.total_out) : 0;
}

} // namespace s_core::s_recorder
