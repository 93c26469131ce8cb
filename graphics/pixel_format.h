#pragma once
#include <GL/gl.h>

#include "shared/export.h"
#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// The GL pixel format of an upload format; false for a value outside the table.
KVR_EXPORT bool gl_pixel_format(e_pixel_format format, GLenum* gl_format);

} // namespace s_core::s_graph
