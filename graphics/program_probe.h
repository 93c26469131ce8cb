#pragma once
#include "graphics/gl_api.h"
#include "shared/export.h"

namespace s_core::s_graph {

// Entry points of the fragment-program extension.
struct s_program_api {
  PFNGLGENPROGRAMSARBPROC gen_programs = nullptr;
  PFNGLDELETEPROGRAMSARBPROC delete_programs = nullptr;
  PFNGLBINDPROGRAMARBPROC bind_program = nullptr;
  PFNGLPROGRAMSTRINGARBPROC program_string = nullptr;
  PFNGLACTIVETEXTUREARBPROC active_texture = nullptr;
  PFNGLPROGRAMENVPARAMETER4FARBPROC program_env_parameter_4f = nullptr;
};

// The one-time decision whether fragment programs can be used: the extension
// text must name the extension and all six entry points must resolve.
class KVR_EXPORT s_program_probe {
public:
  bool answer(i_gl_target* target);
  const s_program_api& api() const { return m_api; }

private:
  bool m_probed = false;
  bool m_supported = false;
  s_program_api m_api;
};

// The process's probe.
s_program_probe& program_probe();

} // namespace s_core::s_graph
