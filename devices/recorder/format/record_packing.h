#pragma once
#include <cstdint>
#include <memory>

// zlib at its default level, as record payloads and the index block are
// stored. The packed copy must fit a buffer the size of the raw bytes, so a
// payload that would grow is kept raw.
namespace s_core::s_recorder {

// Compresses n bytes into at most `capacity` bytes at `out`; the packed size,
// or 0 when it does not fit or zlib fails.
uint32_t pack_bytes(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity);

// Uncompresses into exactly `raw_size` bytes at `out`; false for anything
// else (damaged data, another size).
bool unpack_bytes(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t raw_size);

// pack_bytes for a writer that packs record after record: the same bytes,
// from one zlib stream that is reset for each payload instead of made anew
// (zlib's state is a quarter of a megabyte, allocated and cleared per call).
// Not thread-safe: one per writer.
class s_packer {
public:
  s_packer();
  ~s_packer();
  s_packer(const s_packer&) = delete;
  s_packer& operator=(const s_packer&) = delete;

  uint32_t pack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity);

private:
  struct s_stream;
  std::unique_ptr<s_stream> m_stream; // null when zlib could not be set up
};

} // namespace s_core::s_recorder
