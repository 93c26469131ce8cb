#pragma once
#include "graphics/gl_api.h"
#include "shared/i_frame_buffer_object.h"

namespace s_core::s_graph {

// Render-to-texture through the one frame buffer the process shares: the
// first object creates its GL name, the last one to go deletes it. Which
// texture is attached is recorded once for the process, not per object, so an
// object never skips attaching while another object's texture is in place.
// UI thread only, no locking.
class s_frame_buffer_object_ogl final : public i_frame_buffer_object {
public:
  s_frame_buffer_object_ogl();
  ~s_frame_buffer_object_ogl() override;

  bool attach(i_bitmap* bitmap) override;
  void bind() override;
  void unbind() override;
  int width() override { return m_width; }
  int height() override { return m_height; }

private:
  // Texture size of the bitmap this object attached last.
  int m_width = 0;
  int m_height = 0;
};

} // namespace s_core::s_graph
