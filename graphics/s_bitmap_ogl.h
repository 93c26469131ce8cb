#pragma once
#include <atomic>
#include <mutex>
#include <vector>

#include "graphics/alpha_map.h"
#include "graphics/gl_api.h"
#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// A GL texture with a logical size inside a power-of-two texture size, or
// of exactly that size (an exact bitmap where the GL takes any size).
class s_bitmap_ogl final : public i_bitmap {
public:
  explicit s_bitmap_ogl(bool exact = false) : m_exact(exact) {}
  ~s_bitmap_ogl() override;

  bool create(bool clear, int width, int height, bool linear, bool reuse_larger, bool luminance) override;
  void release_texture() override;
  void free_staging() override;
  int width() override { return m_width; }
  int height() override { return m_height; }
  int texture_width() override { return m_texture_width; }
  int texture_height() override { return m_texture_height; }
  double u_scale() override { return m_u_scale; }
  double v_scale() override { return m_v_scale; }
  unsigned texture_id() override { return m_texture; }
  void fill_test_pattern() override;
  void clear(int, int, int, int) override;
  void set_unpack_alignment(int alignment) override;
  void upload(int x, int y, int width, int height, const void* pixels, e_pixel_format format) override;

  // Every texel of the logical size has been given full alpha by uploads
  // (an upload of the whole size decides, partial ones can only spoil it).
  // Drawing into the texture through a frame buffer is not seen here.
  bool is_opaque() const { return m_opaque.load(std::memory_order_relaxed); }
  // Every texel of the logical part `src` has full alpha, and so have the
  // neighbours a linear filter reads at its edges: known for the whole of
  // any bitmap, and per texel for small ones (see s_alpha_map).
  bool is_opaque_in(const s_rect& src) const;

private:
  void update_scales();
  // The texels changed without an upload: nothing is known opaque.
  void forget_alpha();
  // The texture side for a logical side.
  int extent(int logical) const;
  // The staging buffer holding a whole texture's bytes set to 0; null when
  // memory runs out.
  unsigned char* zeroed_staging();
  // Replaces the whole texture with the staging bytes, then frees them.
  GLenum upload_staging();

  GLuint m_texture = 0;
  int m_width = 0;
  int m_height = 0;
  int m_texture_width = 0;
  int m_texture_height = 0;
  double m_u_scale = 0;
  double m_v_scale = 0;
  std::vector<unsigned char> m_staging; // whole-texture images, freed after use
  bool m_luminance = false;
  std::atomic<bool> m_opaque{false}; // uploads may come from the picture loader's thread
  mutable std::mutex m_alpha_lock;   // guards m_linear and m_alpha
  bool m_linear = false;             // m_alpha_lock
  s_alpha_map m_alpha;               // m_alpha_lock
  const bool m_exact;
};

} // namespace s_core::s_graph
