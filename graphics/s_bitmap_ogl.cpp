/*
 * Keeps a GL 2D texture behind an i_bitmap, with a logical size inside a texture size from
 * texture_extent, or equal to the logical size for exact bitmaps when the GL takes any size.
 * create allocates the texture or reuses a fitting one; upload writes regions with glTexSubImage2D
 * and records whether uploaded texels have full alpha, in an atomic flag and in an alpha map
 * guarded by a mutex. clear and the test pattern replace the whole texture from a zeroed staging
 * buffer that is freed right after. Every GL call is bracketed by taking GL errors, and every
 * binding is undone before returning.
 */
#include "graphics/s_bitmap_ogl.h"

#include <exception>
#include <new>

#include "graphics/frame_buffer_state.h"
#include "graphics/pixel_format.h"
#include "graphics/texture_size.h"
#include "shared/s_logger.h"

namespace s_core::s_graph {
using namespace s_logger;

namespace {

// The current target's GL takes textures whose sides are not powers of two.
bool any_size_textures() {
  i_gl_target* target = gl_target();
  // With no current target the answer is false, so extent falls back to texture_extent.
  return target && has_extension(target->extensions(), "GL_ARB_texture_non_power_of_two");
}

} // namespace

i_bitmap* create_bitmap() {
  return new (std::nothrow) s_bitmap_ogl();
}

namespace {

// The rows of an upload are padded to the unpack alignment, as GL reads them.
int unpack_alignment() {
  GLint alignment = 4;
  // Init sets this to 1, so uploads are normally read with tightly packed rows.
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  return alignment;
}

// Whether every texel of an upload has full alpha; formats without alpha
// give it.
bool upload_opaque(e_pixel_format format, const void* pixels, int width, int height, int row_alignment) {
  // Null pixels, empty sizes and formats with no byte size count as not opaque, so they never make
  // the bitmap opaque.
  if (!pixels || width <= 0 || height <= 0 || texel_bytes(format) == 0)
    return false;
  const auto* bytes = static_cast<const uint8_t*>(pixels);
  // Each row starts at a multiple of row_bytes, which includes the alignment padding GL skips; a
  // texel is at row * row_bytes + column * step.
  const size_t row_bytes = upload_row_bytes(format, width, row_alignment);
  const int step = texel_bytes(format);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      if (!texel_opaque(format, bytes + size_t(row) * row_bytes + size_t(column) * step))
        return false;
  return true;
}

} // namespace

i_bitmap* create_exact_bitmap() {
  return new (std::nothrow) s_bitmap_ogl(true);
}

s_bitmap_ogl::~s_bitmap_ogl() {
  release_texture();
}

void s_bitmap_ogl::update_scales() {
  // The fraction of the texture the logical size covers: a 300-wide bitmap in a 512-wide texture
  // gives 300 / 512 = 0.5859375. A zero texture side gives 0 rather than dividing by zero.
  m_u_scale = m_texture_width ? double(m_width) / m_texture_width : 0;
  m_v_scale = m_texture_height ? double(m_height) / m_texture_height : 0;
}

bool s_bitmap_ogl::create(bool clear, int width, int height, bool linear, bool reuse_larger, bool luminance) {
  // Any new size starts not opaque; the luminance alpha map gets width 0, since luminance bitmaps
  // are never taken as opaque.
  m_opaque = false;
  m_luminance = luminance;
  m_width = width;
  m_height = height;
  {
    std::lock_guard<std::mutex> hold(m_alpha_lock);
    m_linear = linear;
    m_alpha.reset(luminance ? 0 : width, height);
  }
  // Scales are set here with the old texture sizes, for the early return when the texture is
  // reused, and again below for a new texture.
  update_scales();
  if (m_texture) {
    // An exact bitmap not asked to reuse larger textures keeps one only at exactly the wanted
    // sides; otherwise texture_fits decides.
    const bool fits = m_exact && !reuse_larger
                          ? m_texture_width == extent(width) && m_texture_height == extent(height)
                          : texture_fits(m_texture_width, m_texture_height, width, height, reuse_larger);
    if (fits)
      return true;
    release_texture();
  }
  m_texture_width = extent(width);
  m_texture_height = extent(height);
  update_scales();
  // An extent of 0 means no texture side fits this logical size; no GL name is generated.
  if (!m_texture_width || !m_texture_height) {
    log_f(L"Cannot create Bitmap : err '%d', width:'%d', height:'%d'", L"", 0, ERROR, int(GL_INVALID_VALUE),
          width, height);
    return false;
  }

  // Errors pending from earlier calls are taken first, so the one taken after glGenTextures
  // belongs to it.
  take_gl_errors();
  glGenTextures(1, &m_texture);
  if (const GLenum error = take_gl_errors(); error != GL_NO_ERROR) {
    log_f(L"Cannot gener Texture: err '%d'", L"", 0, ERROR, int(error));
    m_texture = 0;
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, m_texture);
  // Clamping keeps linear filtering at the edges from reading the opposite side of the texture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Storage is allocated with no data; BGRA matches the byte order the staging buffer and the test
  // pattern write.
  glTexImage2D(GL_TEXTURE_2D, 0, luminance ? GL_LUMINANCE : GL_RGBA8, m_texture_width, m_texture_height, 0,
               luminance ? GL_LUMINANCE : GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
  const GLenum error = take_gl_errors();
  glBindTexture(GL_TEXTURE_2D, 0);
  if (error != GL_NO_ERROR) {
    log_f(L"Cannot create Bitmap : err '%d', width:'%d', height:'%d'", L"", 0, ERROR, int(error),
          m_texture_width, m_texture_height);
    // A texture without storage must not pass for a fitting one next time.
    release_texture();
    return false;
  }
  if (clear)
    this->clear(0, 0, 0, 0);
  return true;
}

int s_bitmap_ogl::extent(int logical) const {
  // Exact sizes need a positive side within max_texture_extent and a GL taking any size; otherwise
  // the side comes from texture_extent.
  if (m_exact && logical > 0 && logical <= max_texture_extent && any_size_textures())
    return logical;
  return texture_extent(logical);
}

void s_bitmap_ogl::release_texture() {
  if (!m_texture)
    return;
  // The name is also zeroed, so a second call does nothing and create sees that there is no
  // texture.
  forget_attached_texture(m_texture);
  glDeleteTextures(1, &m_texture);
  m_texture = 0;
}

void s_bitmap_ogl::free_staging() {
  // Swapping with an empty vector gives back its capacity, which clear() alone would keep.
  std::vector<unsigned char>().swap(m_staging);
}

unsigned char* s_bitmap_ogl::zeroed_staging() {
  // One byte a texel for luminance, four otherwise: a 256 by 128 RGBA texture needs 131072 bytes.
  // 64-bit to keep the product from overflowing int.
  const uint64_t bytes = uint64_t(m_texture_width) * uint64_t(m_texture_height) * (m_luminance ? 1 : 4);
  try {
    m_staging.assign(bytes, 0);
  } catch (const std::exception&) {
    // A failed allocation leaves no partial buffer; null then makes callers report
    // GL_OUT_OF_MEMORY.
    free_staging();
    return nullptr;
  }
  return m_staging.empty() ? nullptr : m_staging.data();
}

GLenum s_bitmap_ogl::upload_staging() {
  take_gl_errors();
  glBindTexture(GL_TEXTURE_2D, m_texture);
  // Covers the whole texture, padding included, not only the logical size.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_texture_width, m_texture_height,
                  m_luminance ? GL_LUMINANCE : GL_BGRA_EXT, GL_UNSIGNED_BYTE, m_staging.data());
  const GLenum error = take_gl_errors();
  glBindTexture(GL_TEXTURE_2D, 0);
  free_staging();
  return error;
}

void s_bitmap_ogl::fill_test_pattern() {
  if (m_luminance || !m_texture)
    return;
  // The texels change without upload(), so earlier opacity knowledge no longer holds.
  forget_alpha();
  unsigned char* bytes = zeroed_staging();
  // Stays GL_OUT_OF_MEMORY when no staging buffer could be had, so that case is logged too.
  GLenum error = GL_OUT_OF_MEMORY;
  if (bytes) {
    // The right-most texel of every row opaque magenta (BGRA).
    for (int row = 0; row < m_texture_height; ++row) {
      // The last texel of each row: in a texture 4 wide, row 2 starts at byte (2 * 4 + 3) * 4 =
      // 44.
      unsigned char* last = bytes + (size_t(row) * m_texture_width + m_texture_width - 1) * 4;
      last[0] = 0xFF;
      last[1] = 0x00;
      last[2] = 0xFF;
      last[3] = 0xFF;
    }
    error = upload_staging();
  }
  if (error != GL_NO_ERROR)
    log_f(L"Cannot noise : err '%d'", L"", 0, ERROR, int(error));
}

// The colour arguments are ignored: the whole texture becomes zero bytes, that is, fully
// transparent.
void s_bitmap_ogl::clear(int, int, int, int) {
  if (!m_texture)
    return;
  forget_alpha();
  const GLenum error = zeroed_staging() ? upload_staging() : GL_OUT_OF_MEMORY;
  if (error != GL_NO_ERROR)
    log_f(L"Cannot clear bits : err '%d'", L"", 0, ERROR, int(error));
}

void s_bitmap_ogl::set_unpack_alignment(int alignment) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void s_bitmap_ogl::upload(int x, int y, int width, int height, const void* pixels, e_pixel_format format) {
  GLenum gl_format = 0;
  // A format outside the table returns before any GL call and leaves the opacity flag unchanged.
  if (!gl_pixel_format(format, &gl_format))
    return;
  // A luminance texture is always written as luminance, whatever format the caller named.
  if (m_luminance)
    gl_format = GL_LUMINANCE;
  take_gl_errors();
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, gl_format, GL_UNSIGNED_BYTE, pixels);
  const GLenum error = take_gl_errors();
  glBindTexture(GL_TEXTURE_2D, 0);
  if (error != GL_NO_ERROR) {
    log_f(L"Cannot glTexSubImage2D : err '%d'", L"", 0, ERROR, int(error));
    // A failed upload may have left texels in an unknown state, so the bitmap is no longer taken
    // as opaque.
    m_opaque = false;
    return;
  }
  // A luminance texture holds indices a palette program colours, and the
  // palette may make some of them transparent: never taken as opaque.
  if (m_luminance) {
    m_opaque = false;
    return;
  }
  const int alignment = unpack_alignment();
  const bool region_opaque = upload_opaque(format, pixels, width, height, alignment);
  // A region covering the whole logical size: for a 100 by 50 bitmap, an upload at (0, 0) of 100
  // by 50. Only such an upload can make the bitmap opaque; partial ones keep or spoil the earlier
  // answer.
  const bool whole = x <= 0 && y <= 0 && x + width >= m_width && y + height >= m_height;
  std::lock_guard<std::mutex> hold(m_alpha_lock);
  m_opaque = region_opaque && (whole || m_opaque);
  m_alpha.note(x, y, width, height, format, pixels, alignment);
}

void s_bitmap_ogl::forget_alpha() {
  std::lock_guard<std::mutex> hold(m_alpha_lock);
  m_opaque = false;
  m_alpha.clear();
}

bool s_bitmap_ogl::is_opaque_in(const s_rect& src) const {
  if (is_opaque())
    return true;
  std::lock_guard<std::mutex> hold(m_alpha_lock);
  // The whole-bitmap flag is checked first without the lock; the map is asked with a margin of 1
  // texel when filtering is linear, since that filter reads neighbours.
  return m_alpha.opaque_in(src, m_linear ? 1 : 0);
}

} // namespace s_core::s_graph
