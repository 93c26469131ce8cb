/*
 * Decides whether the frame-buffer extension can be used and caches the answer and the resolved
 * entry points in the object until reset() asks for a new probe. The process shares one probe
 * through fbo_probe().
 */
#include "graphics/fbo_probe.h"

#include "shared/s_logger.h"

namespace s_core::s_graph {
using namespace s_logger;

bool s_fbo_probe::answer(i_gl_target* target) {
  if (m_probed)
    return m_supported;
  // Marked as probed before probing, so a failed probe is remembered too and logged only once
  // until reset.
  m_probed = true;
  m_supported = false;
  const auto unsupported = [] {
    log_s(L"Unsupported GL extension: GL_EXT_framebuffer_object", L"", 0, ERROR);
    return false;
  };
  if (!target || !has_extension(target->extensions(), "GL_EXT_framebuffer_object"))
    return unsupported();
  // Resolved into a local struct and copied to m_api only on success. Every resolve runs even
  // after one fails, since &= does not short-circuit.
  s_fbo_api api;
  bool all = resolve_proc(target, "glGenFramebuffersEXT", api.gen_framebuffers);
  all &= resolve_proc(target, "glDeleteFramebuffersEXT", api.delete_framebuffers);
  all &= resolve_proc(target, "glBindFramebufferEXT", api.bind_framebuffer);
  all &= resolve_proc(target, "glCheckFramebufferStatusEXT", api.check_framebuffer_status);
  all &= resolve_proc(target, "glGetFramebufferAttachmentParameterivEXT",
                      api.get_framebuffer_attachment_parameteriv);
  all &= resolve_proc(target, "glGenerateMipmapEXT", api.generate_mipmap);
  all &= resolve_proc(target, "glFramebufferTexture2DEXT", api.framebuffer_texture_2d);
  all &= resolve_proc(target, "glFramebufferRenderbufferEXT", api.framebuffer_renderbuffer);
  all &= resolve_proc(target, "glGenRenderbuffersEXT", api.gen_renderbuffers);
  all &= resolve_proc(target, "glDeleteRenderbuffersEXT", api.delete_renderbuffers);
  all &= resolve_proc(target, "glBindRenderbufferEXT", api.bind_renderbuffer);
  all &= resolve_proc(target, "glRenderbufferStorageEXT", api.renderbuffer_storage);
  all &= resolve_proc(target, "glGetRenderbufferParameterivEXT", api.get_renderbuffer_parameteriv);
  all &= resolve_proc(target, "glIsRenderbufferEXT", api.is_renderbuffer);
  if (!all)
    return unsupported();
  m_api = api;
  m_supported = true;
  return true;
}

s_fbo_probe& fbo_probe() {
  // A function-local static, created on the first call.
  static s_fbo_probe probe;
  return probe;
}

} // namespace s_core::s_graph
