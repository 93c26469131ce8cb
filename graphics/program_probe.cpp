/*
 * Decides once per process whether ARB fragment programs can be used: the target's extension
 * string must name the extension, and then every entry point is resolved through the target. The
 * answer and the resolved table are cached in the one probe that program_probe returns.
 */
#include "graphics/program_probe.h"

#include "shared/s_logger.h"

namespace s_core::s_graph {
using namespace s_logger;

bool s_program_probe::answer(i_gl_target* target) {
  // Later calls return the first answer without looking at the target again, even when they pass a
  // different or null one.
  if (m_probed)
    return m_supported;
  m_probed = true;
  if (!target || !has_extension(target->extensions(), "GL_ARB_fragment_program")) {
    log_s(L"Unsupported program extension: 'GL_ARB_fragment_program'", L"", 0, ERROR);
    return false;
  }
  s_program_api api;
  // The &= does not short-circuit, so every name is looked up; the table is copied into m_api only
  // when all six resolved, so api() never holds a partial set.
  bool all = resolve_proc(target, "glGenProgramsARB", api.gen_programs);
  all &= resolve_proc(target, "glDeleteProgramsARB", api.delete_programs);
  all &= resolve_proc(target, "glBindProgramARB", api.bind_program);
  all &= resolve_proc(target, "glProgramStringARB", api.program_string);
  all &= resolve_proc(target, "glActiveTextureARB", api.active_texture);
  all &= resolve_proc(target, "glProgramEnvParameter4fARB", api.program_env_parameter_4f);
  if (all)
    m_api = api;
  m_supported = all;
  return all;
}

s_program_probe& program_probe() {
  // A function-local static: one probe per process, built on the first call.
  static s_program_probe probe;
  return probe;
}

} // namespace s_core::s_graph
