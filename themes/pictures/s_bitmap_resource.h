#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "shared/i_bitmap_resource.h"

namespace s_core::s_resources {

// A picture on the CPU side. It owns its colour bitmap; its alpha mask is
// another picture of which it holds a reference, so the mask lives as long
// as any picture that uses it.
class s_bitmap_resource final : public i_bitmap_resource {
public:
  // Takes over `color` (deleted with the picture, or at once when the
  // picture cannot be made); `mask` may be null. Null when memory runs out.
  static s_bitmap_resource* create(s_platform::h_bitmap color, i_bitmap_resource* mask);

  bool export_pixels(int format, int x, int y, int width, int height) override;
  const uint8_t* pixels(int* size) override;
  void free_pixels() override;
  s_platform::h_bitmap hbitmap() override { return m_color; }
  void stretch(int width, int height, s_bitmap_error* error) override;
  int width() override { return m_width; }
  int height() override { return m_height; }
  bool has_alpha() override { return m_mask != nullptr; }

private:
  s_bitmap_resource(s_platform::h_bitmap color, i_bitmap_resource* mask);
  ~s_bitmap_resource() override;

  // The mask's bitmap when it can give this picture its alpha: one of the same size.
  const s_platform::s_dib* usable_mask() const;

  s_platform::h_bitmap m_color = nullptr;
  i_bitmap_resource* m_mask = nullptr;
  // The exported bytes, with the format and rectangle they were made for.
  std::vector<uint8_t> m_pixels;
  bool m_exported = false;
  int m_width = 0;
  int m_height = 0;
  int m_format = 6;
  int m_export_x = 0;
  int m_export_y = 0;
  int m_export_width = 0;
  int m_export_height = 0;
};

} // namespace s_core::s_resources
