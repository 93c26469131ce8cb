/*
 * Stages pixels on the CPU as 4-byte BGRA. `init` sizes the memory, `lock` hands out its start for
 * a rectangle's tightly packed rows, and `unlock` uploads those rows into a target texture at the
 * rectangle's position.
 */
#include "graphics/s_pixel_buffer_ogl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <new>

namespace s_core::s_graph {

i_pixel_buffer* create_pixel_buffer() {
  return new (std::nothrow) s_pixel_buffer_ogl();
}

bool s_pixel_buffer_ogl::init(int width, int height) {
  release_buffer();
  if (width < 0 || height < 0)
    return false;
  // For example, 100x50 gives 20000 bytes; a zero size still allocates 1 byte, and then only
  // zero-area rectangles can be locked.
  const size_t bytes = size_t(width) * size_t(height) * 4;
  m_pixels.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
  if (!m_pixels)
    return false;
  m_size = bytes;
  m_width = width;
  m_height = height;
  return true;
}

void s_pixel_buffer_ogl::release_buffer() {
  m_pixels.reset();
  m_locked = nullptr;
  m_size = 0;
  m_width = 0;
  m_height = 0;
}

void* s_pixel_buffer_ogl::lock(const s_rect* rect, int* pitch) {
  // The caller writes the rectangle's rows here: it must fit in the memory.
  if (!rect || !m_pixels || rect->width < 0 || rect->height < 0 ||
      uint64_t(rect->width) * uint64_t(rect->height) * 4 > m_size)
    return nullptr;
  m_locked_rect = *rect;
  if (pitch)
    *pitch = rect->width * 4;
  // Rows always start at the beginning of the memory, whatever the rectangle's x and y.
  m_locked = m_pixels.get();
  return m_locked;
}

void s_pixel_buffer_ogl::unlock(void*, i_bitmap* target) {
  if (m_locked && target) {
    glBindTexture(GL_TEXTURE_2D, target->texture_id());
    glTexSubImage2D(GL_TEXTURE_2D, 0, m_locked_rect.x, m_locked_rect.y, m_locked_rect.width,
                    m_locked_rect.height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, m_locked);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Without a target the lock still ends and no texture changes.
  m_locked = nullptr;
}

} // namespace s_core::s_graph
