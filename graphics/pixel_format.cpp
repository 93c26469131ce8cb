/*
 * Maps an upload format to its GL format by using the enum's integer value as an index into a
 * fixed table of eleven entries.
 */
#include "graphics/pixel_format.h"

#include <GL/glext.h>

#include <iterator>

namespace s_core::s_graph {

bool gl_pixel_format(e_pixel_format format, GLenum* gl_format) {
  static constexpr GLenum table[] = {
      GL_COLOR_INDEX, GL_RED,       GL_GREEN,           GL_BLUE,    GL_ALPHA,    GL_RGB,
      GL_RGBA,        GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_BGR_EXT, GL_BGRA_EXT,
  };
  const auto index = static_cast<int>(format);
  // Values below 0 or from 11 up would read past the table, so they are refused before *gl_format
  // is written.
  if (index < 0 || index >= static_cast<int>(std::size(table)))
    return false;
  *gl_format = table[index];
  return true;
}

} // namespace s_core::s_graph
