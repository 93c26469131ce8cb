/*
 * Turns JPEG data and files into pictures, and pictures into JPEG files. load_picture reads the
 * file, capped at the decoder's byte budget, and hands the bytes to picture_from_jpeg. That
 * function decodes them, scaled down when a size is asked for, copies them into a new 24-bit
 * bitmap with R and B swapped, and stretches the result to the exact size. Each failure is
 * recorded as a code and a detail in s_bitmap_error. save_picture_jpeg goes the other way: it
 * exports the RGB pixels, encodes them, frees the export and replaces the file.
 */
#include "themes/pictures/picture_file.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/gdi_bitmap.h"
#include "shared/i_bitmap.h"
#include "shared/s_logger.h"
#include "themes/pictures/s_bitmap_resource.h"

namespace s_core::s_resources {
namespace {
using namespace s_logger;

void set_error(s_bitmap_error* error, uint32_t code, int32_t detail) {
  if (error)
    *error = {code, detail};
}

// The decoded rows, R G B top-down, as the bitmap's B G R rows.
void copy_rows(const s_jpeg_image& image, s_platform::s_dib& dib) {
  // Source rows are tightly packed: a width of 5 gives 15 bytes. The destination advances by the
  // bitmap's stride instead, which may be longer.
  const size_t row_bytes = size_t(image.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* from = image.rows.data() + row_bytes * size_t(y);
    uint8_t* to = dib.bits.data() + dib.stride * size_t(y);
    for (size_t i = 0; i < row_bytes; i += 3) {
      // Reverses the byte order inside each pixel: R G B in, B G R out.
      to[i] = from[i + 2];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i];
    }
  }
}

} // namespace

i_bitmap_resource* picture_from_jpeg(const uint8_t* data, size_t size, int width, int height,
                                     s_bitmap_error* error, const s_jpeg_limits& limits) {
  // Cleared first, so a success leaves a zero record.
  set_error(error, 0, 0);
  s_jpeg_image image;
  // A picture made smaller is decoded small: only what the stretch needs.
  const bool stretched = width != 0 && height != 0;
  if (!decode_jpeg(data, size, image, limits, stretched ? width : 0, stretched ? height : 0)) {
    set_error(error, picture_cannot_decode, 0);
    return nullptr;
  }
  s_platform::h_bitmap dib = s_platform::create_dib_section(image.width, image.height);
  // create takes over the bitmap and deletes it itself when it fails; a null dib gives no picture.
  s_bitmap_resource* picture = dib ? s_bitmap_resource::create(dib, nullptr) : nullptr;
  if (!picture) {
    // The decoder's limits keep the size valid: only memory can be missing.
    set_error(error, picture_cannot_create, ENOMEM);
    return nullptr;
  }
  // Grayscale (8) and CMYK (32) files are rejected here.
  if (image.bits_per_pixel != 24) {
    picture->release();
    set_error(error, picture_not_24_bits, 0);
    return nullptr;
  }
  copy_rows(image, *dib);
  // Decoding reaches the size only by eighths. For 4000 x 3000 asked at 300 x 200, 1/8 already
  // gives 500 x 375, which is then stretched. If the stretch fails, the picture keeps the decoded
  // size.
  if (stretched && (image.width != width || image.height != height))
    picture->stretch(width, height, nullptr);
  return picture;
}

i_bitmap_resource* load_picture(const wchar_t* path, int width, int height, s_bitmap_error* error) {
  s_bitmap_error result;
  i_bitmap_resource* picture = nullptr;
  const s_jpeg_limits limits;
  std::vector<uint8_t> bytes;
  std::wstring why;
  // The file cap equals the decode budget, so an oversized file is reported as cannot_decode, like
  // a picture over the limits.
  switch (s_platform::read_file(path ? path : L"", limits.max_bytes, bytes, why)) {
  case s_platform::e_read_file::ok:
    if (bytes.empty())
      result = {picture_cannot_read, int32_t(picture_empty_file)};
    else
      picture = picture_from_jpeg(bytes.data(), bytes.size(), width, height, &result, limits);
    break;
  case s_platform::e_read_file::too_large: result = {picture_cannot_decode, 0}; break;
  case s_platform::e_read_file::cannot_open:
  case s_platform::e_read_file::read_error:
    result = {picture_cannot_read, int32_t(picture_cannot_open)};
    break;
  }
  // Every failure path leaves picture null, so each one is logged here with its code and detail.
  if (!picture)
    log_f(L"Error load bitmap: '%s' '%d' (%d)", L"", 0, ERROR, path ? path : L"", int(result.code),
          int(result.detail));
  if (error)
    *error = result;
  return picture;
}

bool save_picture_jpeg(i_bitmap_resource* picture, const wchar_t* path) {
  const wchar_t* target = path ? path : L"";
  const auto fail = [&](const wchar_t* why) {
    log_f(L"Cannot save picture: '%s' (%s)", L"", 0, ERROR, target, why);
    return false;
  };
  // The whole picture, exported as RGB; a null picture and a failed export fail alike.
  if (!picture || !picture->export_pixels(s_graph::pf_rgb, 0, 0, picture->width(), picture->height()))
    return fail(L"no pixels");
  std::vector<uint8_t> jpeg;
  const bool encoded = encode_jpeg(picture->pixels(nullptr), picture->width(), picture->height(), jpeg);
  // The export is dropped as soon as the encoder has read it, whether or not encoding worked.
  picture->free_pixels();
  if (!encoded)
    return fail(L"cannot encode");
  std::wstring why;
  // A new file gets the permissions fopen would give it; a replaced one keeps its own.
  if (!s_platform::replace_file(target, jpeg.data(), jpeg.size(), 0666, true, why))
    return fail(why.c_str());
  return true;
}

} // namespace s_core::s_resources
