#pragma once
#include <vector>

#include "shared/export.h"
#include "shared/graph_types.h"
#include "shared/i_bitmap.h"
#include "shared/i_bitmap_resource.h"

// Pictures into GL bitmaps. Every call needs a current GL context on the
// calling thread (the UI thread's, or the picture loader's shared one).
namespace s_core::s_resources {

// With make_texture, (re)makes the bitmap's texture at the picture's size with
// linear filtering; with upload_pixels, uploads the whole picture, RGBA when
// it has an alpha mask and RGB otherwise. False when a step that is to run
// has no picture or the texture cannot be made. A picture whose pixels cannot
// be exported leaves the bitmap as it was, which still counts as done.
KVR_EXPORT bool fill_bitmap(s_graph::i_bitmap* bitmap, i_bitmap_resource* picture, bool make_texture,
                            bool upload_pixels);

// Pictures wider or higher than this are cut into tiles of at most this side.
constexpr int picture_tile_side = 1024;

// The tiles of a width x height picture, row by row: full squares, except
// that the last column and the last row reach the picture's edges.
KVR_EXPORT std::vector<s_graph::s_rect> picture_tiles(int width, int height);

// Adds one bitmap per tile (nearest filtering, RGB) to the union at the tile's
// place; tiles whose bitmap or pixels cannot be made are left out.
KVR_EXPORT void add_picture_tiles(s_graph::i_bitmap_union* bitmaps, i_bitmap_resource* picture);

} // namespace s_core::s_resources
