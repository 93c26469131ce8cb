#pragma once
#include "shared/export.h"
#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// Render-to-texture. Every object draws through one frame buffer shared by
// the process; attach puts a bitmap's texture into it. UI thread only.
class i_frame_buffer_object : public i_ref {
public:
  // True when the bitmap's texture is attached and the frame buffer complete.
  virtual bool attach(i_bitmap* bitmap) = 0;
  virtual void bind() = 0;
  virtual void unbind() = 0;
  // The texture size of the bitmap this object attached (0 before).
  virtual int width() = 0;
  virtual int height() = 0;
};

// Null unless the frame-buffer extension is usable.
KVR_EXPORT i_frame_buffer_object* create_frame_buffer();
// Probes the extension once (needs a current GL context the first time).
KVR_EXPORT bool is_frame_buffer_supported();
// true: probe again at the next question; false: answer unsupported from now on.
KVR_EXPORT void try_use_fbo(bool allow);

} // namespace s_core::s_graph
