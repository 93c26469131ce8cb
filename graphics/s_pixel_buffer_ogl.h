#pragma once
#include <memory>

#include "shared/i_pixel_buffer.h"

namespace s_core::s_graph {

// BGRA pixels in memory, filled a locked rectangle at a time and uploaded
// into a bitmap when unlocked.
class s_pixel_buffer_ogl final : public i_pixel_buffer {
public:
  bool init(int width, int height) override;
  void release_buffer() override;
  int width() override { return m_width; }
  int height() override { return m_height; }
  void* lock(const s_rect* rect, int* pitch) override;
  void unlock(void* unused, i_bitmap* target) override;

private:
  s_rect m_locked_rect;
  unsigned char* m_locked = nullptr;
  std::unique_ptr<unsigned char[]> m_pixels;
  size_t m_size = 0; // bytes of m_pixels
  int m_width = 0;
  int m_height = 0;
};

} // namespace s_core::s_graph
