#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// A fragment program, handed out by the drawing surface by name ("palette").
class i_gpu_programm : public i_ref {
public:
  virtual bool load(const wchar_t* name) = 0;
  virtual bool enable() = 0;
  // Selects texture unit `unit` and binds the bitmap there; the unit stays active.
  virtual void bind_texture(i_bitmap* bitmap, uint8_t unit) = 0;
  virtual bool set_env(int index, float x, float y, float z, float w) = 0;
  virtual void disable() = 0;
};

// An empty program; null when fragment programs are not supported.
KVR_EXPORT i_gpu_programm* create_mprogram();

} // namespace s_core::s_graph
