#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace s_core::s_picture {

// Encodes 8-bit RGBA pixels (rows top-down, tightly packed) as a PNG. The
// same pixels always give the same bytes: no time or text chunks, one fixed
// filter, one zlib stream at a fixed level. Empty for an empty image or one
// too large to encode.
std::vector<uint8_t> encode_png(int width, int height, const uint8_t* rgba);

// Writes the PNG to `path`, replacing the file safely; false with `error` set.
bool write_png(const std::wstring& path, int width, int height, const uint8_t* rgba, std::wstring& error);

} // namespace s_core::s_picture
