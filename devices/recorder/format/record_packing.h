#pragma once
#include <cstdint>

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

} // namespace s_core::s_recorder
