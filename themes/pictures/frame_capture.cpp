#include "themes/pictures/frame_capture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "shared/s_logger.h"
#include "themes/pictures/s_bitmap_resource.h"

namespace s_core::s_resources {
using namespace s_logger;

namespace {

// Reads B, G, R rows bottom-up, each padded to four bytes as a bitmap's
// are, from the buffer being drawn into, leaving the read state as the
// surface had it.
bool read_rows(int width, int height, std::vector<uint8_t>& rows) {
  GLint draw_buffer = 0;
  GLint read_buffer = 0;
  GLint alignment = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
  glGetIntegerv(GL_READ_BUFFER, &read_buffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  while (glGetError() != GL_NO_ERROR) {
  }
  glReadBuffer(GLenum(draw_buffer));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, rows.data());
  const GLenum error = glGetError();
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glReadBuffer(GLenum(read_buffer));
  if (error != GL_NO_ERROR) {
    log_f(L"Cannot read the window's pixels: err '%d'", L"", 0, ERROR, int(error));
    return false;
  }
  return true;
}

} // namespace

i_bitmap_resource* capture_frame(int width, int height) {
  s_platform::h_bitmap dib = s_platform::create_dib_section(width, height);
  if (!dib) {
    log_f(L"Cannot capture a window of %d x %d", L"", 0, ERROR, width, height);
    return nullptr;
  }
  std::vector<uint8_t> rows;
  try {
    rows.resize(dib->bits.size());
  } catch (const std::exception&) {
    s_platform::delete_bitmap(dib);
    log_f(L"Cannot capture a window of %d x %d", L"", 0, ERROR, width, height);
    return nullptr;
  }
  if (!read_rows(width, height, rows)) {
    s_platform::delete_bitmap(dib);
    return nullptr;
  }
  // What a buffer gives back where nothing was drawn, or was drawn and
  // shown already: never a frame of the program's.
  if (std::all_of(rows.begin(), rows.end(), [](uint8_t byte) { return byte == 0; })) {
    s_platform::delete_bitmap(dib);
    log_f(L"Cannot capture a window of %d x %d: the frame read back black", L"", 0, ERROR, width, height);
    return nullptr;
  }
  // GL counts rows from the bottom, the bitmap from the top.
  for (int y = 0; y < height; ++y)
    std::memcpy(dib->bits.data() + dib->stride * size_t(y),
                rows.data() + dib->stride * size_t(height - 1 - y), dib->stride);
  return s_bitmap_resource::create(dib, nullptr);
}

} // namespace s_core::s_resources
