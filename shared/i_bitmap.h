#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/i_ref.h"

namespace s_core::s_graph {

// Layout of the pixels handed to i_bitmap::upload; every component is an
// unsigned byte.
enum e_pixel_format : int32_t {
  pf_color_index = 0,
  pf_red = 1,
  pf_green = 2,
  pf_blue = 3,
  pf_alpha = 4,
  pf_rgb = 5,
  pf_rgba = 6,
  pf_luminance = 7,
  pf_luminance_alpha = 8,
  pf_bgr = 9,
  pf_bgra = 10,
};

// A GL texture holding a picture of a logical size inside its power-of-two
// texture size. Every operation needs a current GL context on the calling
// thread (the UI thread's or the picture loader's shared one).
class i_bitmap : public i_ref {
public:
  // Makes (or keeps, when it still fits) a texture for width x height; RGBA
  // (BGRA in memory) or, with luminance, one byte a texel.
  virtual bool create(bool clear, int width, int height, bool linear, bool reuse_larger, bool luminance) = 0;
  virtual void release_texture() = 0;
  virtual void free_staging() = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  virtual int texture_width() = 0;
  virtual int texture_height() = 0;
  virtual double u_scale() = 0;
  virtual double v_scale() = 0;
  virtual unsigned texture_id() = 0;
  virtual void fill_test_pattern() = 0;
  virtual void clear(int, int, int, int) = 0;
  virtual void set_unpack_alignment(int alignment) = 0;
  virtual void upload(int x, int y, int width, int height, const void* pixels, e_pixel_format format) = 0;
};

// One tile of a bitmap union, placed at (x, y) in the union's logical pixels.
struct s_bitmap_piece {
  i_bitmap* bitmap = nullptr;
  int x = 0;
  int y = 0;
};

// A large picture held as several bitmap tiles; it holds one reference to
// each tile's bitmap. Tiles may be added on another thread (one with a GL
// context sharing textures) while the union is drawn: add, count, piece and
// take_tiles each take the union's own lock, and a piece keeps its place
// while tiles are added. clear runs only on the thread that draws.
class i_bitmap_union : public i_ref {
public:
  virtual void clear() = 0;
  // Takes over the caller's reference to the piece's bitmap.
  virtual void add(const s_bitmap_piece* piece) = 0;
  virtual unsigned count() = 0;
  virtual const s_bitmap_piece* piece(unsigned index) = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  // Moves every tile of `from` (a union nobody else uses) to the end of this
  // one in one step, so a drawing sees none or all of them.
  virtual void take_tiles(i_bitmap_union* from) = 0;
};

// A bitmap with no texture yet; null when memory runs out.
KVR_EXPORT i_bitmap* create_bitmap();
// The same, whose texture is made exactly its logical size where the GL
// takes textures of any size (a large picture then costs no more than its
// pixels), and of power-of-two sides elsewhere.
KVR_EXPORT i_bitmap* create_exact_bitmap();
KVR_EXPORT i_bitmap_union* create_union_bitmap(int width, int height);

} // namespace s_core::s_graph
