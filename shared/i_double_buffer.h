#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/graph_types.h"
#include "shared/i_bitmap.h"
#include "shared/i_frame_buffer_object.h"
#include "shared/i_gl_target.h"
#include "shared/i_gpu_programm.h"
#include "shared/i_ref.h"

namespace s_core::s_graph {

// The drawing surface of the display window: frames, a modelview stack,
// scissor clipping, filled and outlined primitives and textured bitmaps in
// window pixels with y pointing down. Every operation but
// make_thread_context_current runs on the UI thread with the main context
// current. Colours are given with their alpha; blending is on. Angles are in
// radians (with y down, pi/2 points down); angle steps must be positive and a
// shape needs at most 1000 arc points, or it is not drawn.
class i_double_buffer : public i_ref {
public:
  // Binds the surface to the window: contexts, driver check, fixed GL state,
  // the "palette" program. False when the renderer is not available.
  virtual bool init(i_gl_target* window) = 0;
  virtual void done(i_gl_target* window) = 0;
  // The shared context current on the calling thread (the picture loader).
  virtual bool make_thread_context_current() = 0;
  virtual void reserved_a() = 0;
  virtual bool resize(int width, int height) = 0;
  virtual void reserved_b() = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  // Begins a frame: the colour buffer cleared to opaque black.
  virtual bool clear() = 0;
  // Ends a frame and shows it; false when the swap fails.
  virtual bool present() = 0;

  virtual void push_matrix() = 0;
  virtual void pop_matrix() = 0;
  virtual void load_identity() = 0;
  virtual void translate(float x, float y) = 0;
  // The rectangle in GL window coordinates (origin bottom-left): callers convert.
  virtual void set_clip(const s_rect* rect) = 0;
  virtual void reset_clip() = 0;

  virtual bool load_program(const wchar_t* name) = 0;
  // The program of that name with a reference for the caller, or null.
  virtual i_gpu_programm* get_program(const wchar_t* name) = 0;
  // Draws into the target's texture until end_fbo; with set_view the
  // projection and viewport become the texture's size.
  virtual bool begin_fbo(i_frame_buffer_object* fbo, i_bitmap* target, bool set_view) = 0;
  virtual void end_fbo(i_frame_buffer_object* fbo) = 0;

  virtual void fill_pie(const s_point* centre, float radius, float angle_from, float angle_to,
                        float angle_step, const tpl_s_color<uint8_t>* color) = 0;
  virtual void fill_gradient_rect(const s_rect* rect, const tpl_s_color<uint8_t>* top,
                                  const tpl_s_color<uint8_t>* bottom) = 0;
  virtual void fill_round_rect(const s_rect* rect, float radius, float angle_step,
                               const tpl_s_color<uint8_t>* top, const tpl_s_color<uint8_t>* bottom) = 0;
  virtual void fill_capsule(const s_rect* rect, float angle_step, const tpl_s_color<uint8_t>* first,
                            const tpl_s_color<uint8_t>* second) = 0;
  virtual void fill_round_bottom(const s_rect* rect, float angle_step, const tpl_s_color<uint8_t>* color) = 0;

  virtual void draw_round_rect(const s_rect* rect, float radius, float angle_step,
                               const tpl_s_color<uint8_t>* color, float line_width, bool smooth) = 0;
  virtual void draw_rect(const s_rect* rect, const tpl_s_color<uint8_t>* color, float line_width,
                         bool smooth) = 0;
  virtual void draw_round_bottom(const s_rect* rect, float angle_step, const tpl_s_color<uint8_t>* color,
                                 float line_width, bool smooth) = 0;
  virtual void draw_polygon(const s_pointf* points, int count, const tpl_s_color<uint8_t>* color,
                            float line_width, bool smooth) = 0;
  virtual void draw_line(const s_point* a, const s_point* b, const tpl_s_color<uint8_t>* color,
                         float line_width, bool smooth) = 0;
  virtual void draw_line_f(const s_pointf* a, const s_pointf* b, const tpl_s_color<uint8_t>* color,
                           float line_width, bool smooth) = 0;
  virtual void draw_stipple_line(const s_point* a, const s_point* b, const tpl_s_color<uint8_t>* color,
                                 uint16_t pattern, float line_width, bool smooth) = 0;

  // Bitmaps: the colour modulates the texels (opaque white draws them unchanged).
  virtual void draw_tiled(i_bitmap* bitmap, const s_rect* dst, const s_rect* src,
                          const tpl_s_color<uint8_t>* color) = 0;
  virtual void draw_cell(i_bitmap* bitmap, const s_rect* dst, const s_sprite_cell* cell,
                         const tpl_s_color<uint8_t>* color) = 0;
  // Text: one quad per glyph from the atlas bitmap, corners in texels.
  virtual void draw_quads(i_bitmap* bitmap, const s_glyph_quad* quads, int16_t count,
                          const tpl_s_color<uint8_t>* color) = 0;
  // The source rectangle (logical pixels of the bitmap) stretched over dst,
  // its top row at the top of dst (a negative dst height flips it).
  virtual void draw_bitmap(i_bitmap* bitmap, const s_rect* dst, const s_rect* src,
                           const tpl_s_color<uint8_t>* color) = 0;
  virtual void draw_union(i_bitmap_union* bitmap, const s_rect* dst, const tpl_s_color<uint8_t>* color) = 0;

  // The thread context let go on the calling thread (the picture loader,
  // before it ends).
  virtual void release_thread_context() = 0;

  // Partial frames. Between begin_region and end_region every drawing on the
  // window is cut to the rectangle (window pixels, y down): set_clip cuts
  // within it and reset_clip goes back to it. Drawing into a texture
  // (begin_fbo) is never cut by the region.
  virtual void begin_region(const s_rect* rect) = 0;
  virtual void end_region() = 0;
  // Whether frames are shown by present_region, which leaves the frame drawn
  // in place: then a frame may repaint only what changed. Otherwise every
  // frame is drawn whole and shown by present.
  virtual bool keeps_frame() = 0;
  // Ends a frame by showing only these rectangles (window pixels, y down);
  // false when the window cannot show a part of a frame.
  virtual bool present_region(const s_rect* rects, int count) = 0;
};

// A surface with reference count 1 that has not touched GL yet; null when
// memory runs out.
KVR_EXPORT i_double_buffer* create_double_buffer();

} // namespace s_core::s_graph
