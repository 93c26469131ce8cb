/*
 * A CPU-side picture: it owns a colour bitmap and holds a reference to an optional mask picture.
 * export_pixels copies a rectangle into a packed RGB or RGBA buffer. That buffer stays until
 * free_pixels, a different export or a stretch, and pixels() returns it only while an export is
 * current.
 */
#include "themes/pictures/s_bitmap_resource.h"

#include <new>

#include "shared/i_bitmap.h"

namespace s_core::s_resources {

using s_graph::pf_rgb;
using s_graph::pf_rgba;
using s_platform::s_dib;

s_bitmap_resource* s_bitmap_resource::create(s_platform::h_bitmap color, i_bitmap_resource* mask) {
  // Allocation does not throw. On failure the colour bitmap is deleted here, so the caller never
  // deletes it.
  auto* picture = new (std::nothrow) s_bitmap_resource(color, mask);
  if (!picture)
    s_platform::delete_bitmap(color);
  return picture;
}

s_bitmap_resource::s_bitmap_resource(s_platform::h_bitmap color, i_bitmap_resource* mask)
    : m_color(color), m_mask(mask) {
  if (m_mask)
    m_mask->add_ref();
  // A null colour bitmap leaves the size at 0 x 0, so every export fails.
  if (m_color) {
    m_width = m_color->width;
    m_height = m_color->height;
  }
}

s_bitmap_resource::~s_bitmap_resource() {
  s_platform::delete_bitmap(m_color);
  safe_release(m_mask);
}

const s_dib* s_bitmap_resource::usable_mask() const {
  if (!m_mask)
    return nullptr;
  const s_dib* mask = m_mask->hbitmap();
  // A mask of another size is ignored and the export gets alpha 255.
  return mask && mask->width == m_width && mask->height == m_height ? mask : nullptr;
}

bool s_bitmap_resource::export_pixels(int format, int x, int y, int width, int height) {
  // Repeating the current request returns the existing buffer without copying.
  if (m_exported && format == m_format && x == m_export_x && y == m_export_y && width == m_export_width &&
      height == m_export_height)
    return true;
  // Any other request drops the old buffer first, so a failed export leaves pixels() null.
  free_pixels();
  // The 64-bit sums keep x + width from wrapping: 2e9 + 2e9 would overflow an int.
  if ((format != pf_rgb && format != pf_rgba) || !m_color || x < 0 || y < 0 || width < 1 || height < 1 ||
      int64_t(x) + width > m_width || int64_t(y) + height > m_height)
    return false;

  const size_t channels = format == pf_rgba ? 4 : 3;
  try {
    m_pixels.resize(size_t(width) * size_t(height) * channels);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const s_dib* mask = usable_mask();
  uint8_t* out = m_pixels.data();
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const s_platform::s_rgb p = m_color->pixel(x + i, y + j);
      *out++ = p.r;
      *out++ = p.g;
      *out++ = p.b;
      if (channels == 4)
        *out++ = mask ? mask->pixel(x + i, y + j).r : 255;
    }
  m_exported = true;
  m_format = format;
  m_export_x = x;
  m_export_y = y;
  m_export_width = width;
  m_export_height = height;
  return true;
}

const uint8_t* s_bitmap_resource::pixels(int* size) {
  if (size)
    *size = m_exported ? int(m_pixels.size()) : 0;
  return m_exported ? m_pixels.data() : nullptr;
}

void s_bitmap_resource::free_pixels() {
  m_exported = false;
  // Swapping with an empty vector gives the memory back, which clear would not.
  std::vector<uint8_t>().swap(m_pixels);
}

void s_bitmap_resource::stretch(int width, int height, s_bitmap_error*) {
  if (!m_color)
    return;
  s_platform::h_bitmap stretched = s_platform::stretch_halftone(*m_color, width, height);
  // A failed stretch leaves the picture and its export unchanged.
  if (!stretched)
    return;
  s_platform::delete_bitmap(m_color);
  m_color = stretched;
  m_width = width;
  m_height = height;
  // An export of the old picture no longer shows this one.
  free_pixels();
}

} // namespace s_core::s_resources
