/*
 * Loads a PNG file through the platform file layer and decodes it with libpng's simplified API as
 * 8-bit RGBA. Every failure leaves `out` empty and sets `error`.
 */
#include "tools/picture/png_reader.h"

#include <png.h>

#include "platform/file_io.h"
#include "platform/utf16.h"

namespace s_core::s_picture {

bool read_png(const std::wstring& path, s_png_image& out, std::wstring& error) {
  out = {};
  std::vector<uint8_t> bytes;
  // The cap is 64 << 20 = 67108864 bytes; `read_file` sets `error` when it fails.
  if (s_platform::read_file(path, uint64_t(64) << 20, bytes, error) != s_platform::e_read_file::ok)
    return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
      out.width = int(image.width);
      out.height = int(image.height);
      return true;
    }
  }
  // libpng's own message, after the path, explains a refused or broken file.
  error = path + L": " + s_platform::from_utf8(image.message);
  png_image_free(&image);
  out = {};
  return false;
}

} // namespace s_core::s_picture
