/*
 * Builds a PNG in memory by hand. Each row gets a filter byte of 0 followed by its raw RGBA bytes,
 * and all rows are deflated by zlib in one call. The signature, IHDR, one IDAT and IEND follow,
 * each chunk with its CRC. `write_png` passes the bytes to `replace_file`, or reports the size it
 * could not encode.
 */
#include "tools/picture/png_writer.h"

#include <zlib.h>

#include <cstring>

#include "platform/file_io.h"

namespace s_core::s_picture {
namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  // Most significant byte first, as PNG lengths, sizes and CRCs need.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(uint8_t(value >> shift));
}

// Length, type, data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  put_u32(out, uint32_t(data.size()));
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC starts at the type, so it covers type and data but not the length.
  put_u32(out, uint32_t(crc32(0, &out[type_at], uInt(out.size() - type_at))));
}

constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t filter_none = 0;
// 16384 a side keeps the raw buffer under 16384 * (65536 + 1) bytes, about 1 GiB.
constexpr int max_side = 1 << 14;

} // namespace

std::vector<uint8_t> encode_png(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || width > max_side || height > max_side || !rgba)
    return {};
  const size_t row = size_t(width) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((row + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(filter_none);
    raw.insert(raw.end(), rgba + y * row, rgba + (y + 1) * row);
  }
  // `compressBound` gives zlib's worst case; `compress2` then lowers `packed_size` to the bytes it
  // wrote.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  packed.resize(packed_size);

  std::vector<uint8_t> header;
  put_u32(header, uint32_t(width));
  put_u32(header, uint32_t(height));
  header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace

  std::vector<uint8_t> png(std::begin(signature), std::end(signature));
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", {});
  return png;
}

bool write_png(const std::wstring& path, int width, int height, const uint8_t* rgba, std::wstring& error) {
  const std::vector<uint8_t> png = encode_png(width, height, rgba);
  if (png.empty()) {
    error = L"cannot encode a " + std::to_wstring(width) + L"x" + std::to_wstring(height) + L" picture";
    return false;
  }
  return s_platform::replace_file(path, png.data(), png.size(), 0644, true, error);
}

} // namespace s_core::s_picture
