#pragma once
#include "shared/export.h"
#include "shared/graph_types.h"
#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// A CPU buffer of BGRA pixels that a caller fills a rectangle at a time and
// uploads into a bitmap.
class i_pixel_buffer : public i_ref {
public:
  virtual bool init(int width, int height) = 0;
  // Frees the pixel memory (named apart from i_ref::release, which it would hide).
  virtual void release_buffer() = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  // Memory for the rectangle's rows, tightly packed (pitch = width x 4); null
  // when there is no memory or the rectangle does not fit in it.
  virtual void* lock(const s_rect* rect, int* pitch) = 0;
  // Uploads the locked rectangle into the target at the rectangle's position.
  virtual void unlock(void* unused, i_bitmap* target) = 0;
};

KVR_EXPORT i_pixel_buffer* create_pixel_buffer();

} // namespace s_core::s_graph
