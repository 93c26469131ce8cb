#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/export.h"
#include "shared/fourcc.h"
#include "shared/i_bitmap_resource.h"
#include "themes/pictures/jpeg_codec.h"

// JPEG files as pictures: the screenshot lists load them, screenshots are
// saved as them.
namespace s_core::s_resources {

// Codes of s_bitmap_error.
constexpr uint32_t picture_cannot_open = fourcc("FSCO");   // the file cannot be opened for reading
constexpr uint32_t picture_empty_file = fourcc("FSFE");    // the file is empty
constexpr uint32_t picture_cannot_read = fourcc("FBCO");   // detail: FSCO or FSFE
constexpr uint32_t picture_cannot_decode = fourcc("FBCD"); // also a picture over the limits
constexpr uint32_t picture_cannot_create = fourcc("EBCC"); // detail: errno
constexpr uint32_t picture_not_24_bits = fourcc("EBIB");

// A picture from JPEG data: decoded, copied into a 24-bit bitmap and, when
// width and height are both non-zero, stretched to that size. Null with
// `error` filled (when given) on failure; a zero record on success.
i_bitmap_resource* picture_from_jpeg(const uint8_t* data, size_t size, int width, int height,
                                     s_bitmap_error* error, const s_jpeg_limits& limits = {});

// picture_from_jpeg of the file's bytes; every failure is logged with the path.
KVR_EXPORT i_bitmap_resource* load_picture(const wchar_t* path, int width, int height, s_bitmap_error* error);

// Writes the whole picture as a JPEG file of quality 75. The file is replaced
// whole or not at all; a failure is logged and leaves no partial file.
KVR_EXPORT bool save_picture_jpeg(i_bitmap_resource* picture, const wchar_t* path);

} // namespace s_core::s_resources
