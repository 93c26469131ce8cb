#pragma once
#include "graphics/gl_api.h"
#include "shared/i_gpu_programm.h"

namespace s_core::s_graph {

// A fragment program of the ARB extension. Only "palette" is known.
class s_gpu_programm_arbf final : public i_gpu_programm {
public:
  s_gpu_programm_arbf() = default;
  ~s_gpu_programm_arbf() override;

  bool load(const wchar_t* name) override;
  bool enable() override;
  void bind_texture(i_bitmap* bitmap, uint8_t unit) override;
  bool set_env(int index, float x, float y, float z, float w) override;
  void disable() override;

  // Enabled, it draws its palette's texels (unit 1), which it may read
  // anywhere in the texture: opaque when every one of them is.
  bool draws_opaque() const { return m_enabled && m_palette_opaque; }
  bool is_enabled() const { return m_enabled; }

private:
  GLuint m_program = 0;
  bool m_enabled = false;
  bool m_palette_opaque = false;
};

} // namespace s_core::s_graph
