#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace s_core::s_picture {

// An 8-bit RGBA picture, rows top-down, tightly packed.
struct s_png_image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Reads a PNG file of any colour type as 8-bit RGBA (reference pictures of
// pixel tests); false with `error` set when the file cannot be read or is no
// PNG. Files over 64 MiB are refused.
bool read_png(const std::wstring& path, s_png_image& out, std::wstring& error);

} // namespace s_core::s_picture
