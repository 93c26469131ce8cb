#pragma once
#include <cstdint>
#include <vector>

// JPEG files made with libjpeg for the picture tests and the fuzz seeds.
namespace s_core::s_test {

enum class e_jpeg_kind { colour, progressive, grayscale, cmyk };

// A width x height picture whose quadrants are red (upper left), green
// (upper right), blue (lower left) and white (lower right), at quality 90;
// grayscale and CMYK files carry the same picture in their own components.
std::vector<uint8_t> make_jpeg(int width, int height, e_jpeg_kind kind = e_jpeg_kind::colour);

// Writes another size into the file's frame header (the first SOF marker);
// false when the file has none.
bool set_jpeg_size(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height);

} // namespace s_core::s_test
