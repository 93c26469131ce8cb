/*
 * Carries out s_frame_scroll's left moves. resolve settles once which blit entry point exists and,
 * through moves_in_place, whether an overlapping blit may be used. move_left then blits within the
 * window's frame or goes through the scratch texture kept by ensure_scratch. The scratch texture
 * and frame buffer serve both the test and the two-blit path, and live until release().
 */
#include "graphics/frame_scroll.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/fbo_probe.h"
#include "shared/s_logger.h"

namespace s_core::s_graph {
using namespace s_logger;
namespace {

// Only the leading integer of the GL_VERSION text counts: "3.3 Mesa" gives 3, and a null text
// counts as below 3.
bool gl_version_at_least_3() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::atoi(version) >= 3;
}

} // namespace

bool s_frame_scroll::resolve(i_gl_target* target) {
  if (m_resolved)
    return m_blit != nullptr;
  // Without render-to-texture nothing is settled: the frame buffer probe may
  // answer otherwise later (tests refuse it on purpose).
  if (!target || !fbo_probe().answer(target))
    return false;
  // From here on the answer is fixed, also when no blit entry point is found.
  m_resolved = true;
  const char* extensions = target->extensions();
  // The core name is tried first, and the extension's name only when the core one did not resolve.
  if (gl_version_at_least_3() || has_extension(extensions, "GL_ARB_framebuffer_object"))
    resolve_proc(target, "glBlitFramebuffer", m_blit);
  if (!m_blit && has_extension(extensions, "GL_EXT_framebuffer_blit"))
    resolve_proc(target, "glBlitFramebufferEXT", m_blit);
  if (!m_blit) {
    log_s(L"Echograms are repainted whole: the driver cannot copy a frame's pixels", L"", 0, INFO);
    return false;
  }
  m_in_place = moves_in_place();
  return true;
}

bool s_frame_scroll::moves_in_place() {
  constexpr int width = 1024, height = 2;
  if (!ensure_scratch(width, height))
    return false;
  // Both rows are filled with texels computed from their index, so the read-back can show where
  // each one went.
  std::vector<uint32_t> texels(size_t(width) * height);
  for (size_t i = 0; i < texels.size(); ++i)
    texels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
  // The caller's texture binding is saved here and restored after the upload.
  GLint bound_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, GLuint(bound_texture));
  const s_fbo_api& api = fbo_probe().api();
  api.bind_framebuffer(GL_FRAMEBUFFER_EXT, m_frame);
  // Copies columns 1 to width-1 onto columns 0 to width-2 of the same buffer, so source and
  // destination overlap in all but the end columns.
  m_blit(1, 0, width, height, 0, 0, width - 1, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  std::vector<uint32_t> read(texels.size());
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
  api.bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
  // Any GL error counts as not moved. Otherwise each read texel must equal the texel to its right;
  // the last column must equal its own, since the blit leaves it alone.
  bool moved = take_gl_errors() == GL_NO_ERROR;
  for (int y = 0; y < height && moved; ++y)
    for (int x = 0; x < width && moved; ++x)
      moved = read[size_t(y) * width + x] == texels[size_t(y) * width + std::min(x + 1, width - 1)];
  return moved;
}

// The scratch only grows. A smaller request reuses the existing objects, and a larger one releases
// them and makes new ones at exactly the size asked. Example: after 800x600, a request for 700x600
// reuses it, while 900x600 rebuilds at 900x600.
bool s_frame_scroll::ensure_scratch(int width, int height) {
  if (m_frame && width <= m_width && height <= m_height)
    return true;
  release();
  const s_fbo_api& api = fbo_probe().api();
  GLint bound_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
  // Clears errors left by earlier calls, so the check after setup sees only this setup's errors.
  take_gl_errors();
  glGenTextures(1, &m_texture);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Null data reserves the storage only; its contents stay undefined until drawn.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, GLuint(bound_texture));
  api.gen_framebuffers(1, &m_frame);
  api.bind_framebuffer(GL_FRAMEBUFFER_EXT, m_frame);
  api.framebuffer_texture_2d(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_texture, 0);
  const bool complete = api.check_framebuffer_status(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  api.bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
  // On an incomplete frame buffer or any error, both objects are deleted and the size is zeroed,
  // so the next call tries again.
  if (!complete || take_gl_errors() != GL_NO_ERROR) {
    release();
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

bool s_frame_scroll::move_left(i_gl_target* target, int x, int y, int width, int height, int dx) {
  // Example: width 100 and dx 10 move 90 columns from x+10..x+100 to x..x+90.
  const int moved = width - dx;
  if (dx <= 0 || moved <= 0 || height <= 0 || !resolve(target))
    return false;
  if (m_in_place) {
    m_blit(x + dx, y, x + width, y + height, x, y, x + moved, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return true;
  }
  // Only the moved part is copied. The first blit writes it into the scratch and the second reads
  // it back, with the window's frame buffer at the other end each time.
  if (!ensure_scratch(moved, height))
    return false;
  const s_fbo_api& api = fbo_probe().api();
  api.bind_framebuffer(GL_DRAW_FRAMEBUFFER_EXT, m_frame);
  m_blit(x + dx, y, x + width, y + height, 0, 0, moved, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  api.bind_framebuffer(GL_DRAW_FRAMEBUFFER_EXT, 0);
  api.bind_framebuffer(GL_READ_FRAMEBUFFER_EXT, m_frame);
  m_blit(0, 0, moved, height, x, y, x + moved, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  api.bind_framebuffer(GL_READ_FRAMEBUFFER_EXT, 0);
  return true;
}

// The frame buffer is deleted through the probe's stored entry points.
void s_frame_scroll::release() {
  if (m_frame)
    fbo_probe().api().delete_framebuffers(1, &m_frame);
  if (m_texture)
    glDeleteTextures(1, &m_texture);
  // Zero names and size make the next ensure_scratch build anew.
  m_frame = m_texture = 0;
  m_width = m_height = 0;
}

} // namespace s_core::s_graph
