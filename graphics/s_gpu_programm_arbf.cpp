/*
 * Wraps one ARB fragment program, the palette program, behind `i_gpu_programm`. `load` compiles
 * its text into a GL program name kept for the object's life. `enable` turns fragment programs on
 * and binds that name. `bind_texture` binds bitmaps to texture units and notes whether the palette
 * on unit 1 is fully opaque. `disable` clears the enabled flag. Each call asks the probe first, so
 * all of them do nothing once the extension is unsupported.
 */
#include "graphics/s_gpu_programm_arbf.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "graphics/opaque_palette.h"
#include "graphics/palette_program.h"
#include "graphics/program_probe.h"
#include "shared/s_logger.h"

namespace s_core::s_graph {
using namespace s_logger;
namespace {

bool supported() {
  return program_probe().answer(gl_target());
}

// The program colours echo texels with the texels of this unit.
constexpr uint8_t palette_unit = 1;

} // namespace

i_gpu_programm* create_mprogram() {
  if (!supported())
    return nullptr;
  return new (std::nothrow) s_gpu_programm_arbf();
}

s_gpu_programm_arbf::~s_gpu_programm_arbf() {
  // The function pointer is checked because the probe may not have loaded it.
  if (m_program && program_probe().api().delete_programs)
    program_probe().api().delete_programs(1, &m_program);
}

bool s_gpu_programm_arbf::load(const wchar_t* name) {
  if (!supported() || !name || std::wcscmp(name, L"palette") != 0)
    return false;
  const s_program_api& gl = program_probe().api();
  // An error left by someone else must not decide this load.
  take_gl_errors();
  // A second load recompiles into the same program name.
  if (!m_program)
    gl.gen_programs(1, &m_program);
  gl.bind_program(GL_FRAGMENT_PROGRAM_ARB, m_program);
  gl.program_string(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                    static_cast<GLsizei>(std::strlen(palette_program_text)), palette_program_text);
  // Any error raised since the flush is taken as a failed compile; GL then gives the failing
  // character position in the text.
  if (take_gl_errors() == GL_NO_ERROR)
    return true;
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  log_f(L"Microproggram error: '%s', line: '%d'", L"", 0, ERROR, name, position);
  return false;
}

bool s_gpu_programm_arbf::enable() {
  if (!supported())
    return false;
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  program_probe().api().bind_program(GL_FRAGMENT_PROGRAM_ARB, m_program);
  m_enabled = true;
  return true;
}

void s_gpu_programm_arbf::bind_texture(i_bitmap* bitmap, uint8_t unit) {
  if (!supported() || !bitmap)
    return;
  // Unit 1 selects `GL_TEXTURE0_ARB + 1`. The active unit stays switched after return.
  program_probe().api().active_texture(GL_TEXTURE0_ARB + unit);
  glBindTexture(GL_TEXTURE_2D, bitmap->texture_id());
  // Binding any other unit leaves the palette's opacity as it was.
  if (unit == palette_unit)
    m_palette_opaque = opaque_palette(bitmap);
}

bool s_gpu_programm_arbf::set_env(int index, float x, float y, float z, float w) {
  if (!supported())
    return false;
  program_probe().api().program_env_parameter_4f(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(index), x, y, z,
                                                 w);
  return true;
}

void s_gpu_programm_arbf::disable() {
  if (supported())
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
  // This is cleared even when unsupported, so `draws_opaque` turns false.
  m_enabled = false;
}

} // namespace s_core::s_graph
