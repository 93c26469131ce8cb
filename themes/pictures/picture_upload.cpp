/*
 * Moves a picture's pixels into GL bitmaps. fill_bitmap fills one texture; add_picture_tiles fills
 * a union with one bitmap per rectangle from picture_tiles. Both export pixels from the picture
 * and upload them through upload_exported.
 */
#include "themes/pictures/picture_upload.h"

#include <algorithm>

namespace s_core::s_resources {

using s_graph::e_pixel_format;
using s_graph::i_bitmap;
using s_graph::s_rect;

namespace {

// Exported rows are tightly packed, so a row need not be a multiple of any
// alignment. 1 is also the surface's standing value, so it is left set.
void upload_exported(i_bitmap* bitmap, i_bitmap_resource* picture, int width, int height,
                     e_pixel_format format) {
  bitmap->set_unpack_alignment(1);
  bitmap->upload(0, 0, width, height, picture->pixels(nullptr), format);
}

} // namespace

bool fill_bitmap(i_bitmap* bitmap, i_bitmap_resource* picture, bool make_texture, bool upload_pixels) {
  // With nothing asked, the call succeeds without looking at its arguments.
  if (!make_texture && !upload_pixels)
    return true;
  if (!bitmap || !picture)
    return false;
  const int width = picture->width();
  const int height = picture->height();
  if (make_texture && !bitmap->create(false, width, height, true, false, false))
    return false;
  if (upload_pixels) {
    const e_pixel_format format = picture->has_alpha() ? s_graph::pf_rgba : s_graph::pf_rgb;
    // A failed export skips the upload but still returns true.
    if (picture->export_pixels(format, 0, 0, width, height))
      upload_exported(bitmap, picture, width, height, format);
  }
  return true;
}

std::vector<s_rect> picture_tiles(int width, int height) {
  // 2500 x 1100 gives six tiles: columns of 1024, 1024 and 452, and rows of 1024 and 76.
  if (width <= picture_tile_side && height <= picture_tile_side)
    return {s_rect{0, 0, width, height}};
  std::vector<s_rect> tiles;
  for (int y = 0; y < height; y += picture_tile_side)
    for (int x = 0; x < width; x += picture_tile_side)
      tiles.push_back(
          {x, y, std::min(picture_tile_side, width - x), std::min(picture_tile_side, height - y)});
  return tiles;
}

void add_picture_tiles(s_graph::i_bitmap_union* bitmaps, i_bitmap_resource* picture) {
  if (!bitmaps || !picture)
    return;
  for (const s_rect& tile : picture_tiles(picture->width(), picture->height())) {
    i_bitmap* bitmap = s_graph::create_bitmap();
    // A failed tile is skipped, leaving a gap in the union rather than ending the loop.
    if (!bitmap)
      continue;
    if (!bitmap->create(false, tile.width, tile.height, false, false, false) ||
        !picture->export_pixels(s_graph::pf_rgb, tile.x, tile.y, tile.width, tile.height)) {
      bitmap->release();
      continue;
    }
    upload_exported(bitmap, picture, tile.width, tile.height, s_graph::pf_rgb);
    const s_graph::s_bitmap_piece piece{bitmap, tile.x, tile.y};
    bitmaps->add(&piece);
    // Each tile's export is freed after its upload, so no exported copy remains once the loop
    // ends.
    picture->free_pixels();
  }
}

} // namespace s_core::s_resources
