#pragma once
#include "graphics/gl_api.h"
#include "shared/export.h"

namespace s_core::s_graph {

// Entry points of the frame-buffer extension, in the order they are resolved.
struct s_fbo_api {
  PFNGLGENFRAMEBUFFERSEXTPROC gen_framebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSEXTPROC delete_framebuffers = nullptr;
  PFNGLBINDFRAMEBUFFEREXTPROC bind_framebuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC check_framebuffer_status = nullptr;
  PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC get_framebuffer_attachment_parameteriv = nullptr;
  PFNGLGENERATEMIPMAPEXTPROC generate_mipmap = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebuffer_texture_2d = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebuffer_renderbuffer = nullptr;
  PFNGLGENRENDERBUFFERSEXTPROC gen_renderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSEXTPROC delete_renderbuffers = nullptr;
  PFNGLBINDRENDERBUFFEREXTPROC bind_renderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEEXTPROC renderbuffer_storage = nullptr;
  PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC get_renderbuffer_parameteriv = nullptr;
  PFNGLISRENDERBUFFEREXTPROC is_renderbuffer = nullptr;
};

// The one-time decision whether render-to-texture may be used: the extension
// text must name it and all fourteen entry points must resolve.
class KVR_EXPORT s_fbo_probe {
public:
  // The stored answer, probing the target first when not yet probed.
  bool answer(i_gl_target* target);
  // The next answer probes again.
  void reset() { m_probed = false; }
  // Unsupported from now on, without touching GL.
  void refuse() {
    m_probed = true;
    m_supported = false;
  }
  // The entry points of the last successful probe (kept when a later probe
  // fails, so frame buffers made before can still be let go).
  const s_fbo_api& api() const { return m_api; }

private:
  bool m_probed = false;
  bool m_supported = false;
  s_fbo_api m_api;
};

// The process's probe.
s_fbo_probe& fbo_probe();

} // namespace s_core::s_graph
