/*
 * Draws 2D shapes and bitmaps with fixed-function GL in window pixels, y down, on a target that
 * init brings up. The object keeps its own copies of GL state (blending, line width and smoothing,
 * modelview translation, scissor) so that repeated settings skip GL calls and primitives wholly
 * outside the scissor are never sent. A clip rect and a partial-frame region combine into one
 * scissor, and region and culling are both suspended inside a frame buffer object. Named fragment
 * programs are kept in m_programs, and an enabled palette program decides blending for bitmap
 * draws.
 */
#include "graphics/s_double_buffer_ogl.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "graphics/arc_points.h"
#include "graphics/driver_check.h"
#include "graphics/program_probe.h"
#include "graphics/s_bitmap_ogl.h"
#include "graphics/s_gpu_programm_arbf.h"
#include "graphics/tile_layout.h"
#include "shared/s_logger.h"

namespace s_core::s_graph {
using namespace s_logger;
namespace {

constexpr float pi = std::numbers::pi_v<float>;

void set_color(const tpl_s_color<uint8_t>* c) {
  glColor4ub(c->r, c->g, c->b, c->a);
}

// Edges are clamped so disjoint rects give zero size: {0,0,10,10} with {5,5,10,10} gives
// {5,5,5,5}, with {20,0,5,5} gives {20,0,0,10}.
s_rect intersection(const s_rect& a, const s_rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool opaque(const tpl_s_color<uint8_t>* c) {
  return c->a == 255;
}

} // namespace

i_double_buffer* create_double_buffer() {
  return new (std::nothrow) s_double_buffer_ogl();
}

// The point buffer is sized once; add_arc fills it, and m_point_count says how much is in use.
s_double_buffer_ogl::s_double_buffer_ogl() : m_points(point_capacity) {}

s_double_buffer_ogl::~s_double_buffer_ogl() {
  release_programs();
}

bool s_double_buffer_ogl::init_failed(const wchar_t* format, uint32_t error) {
  log_f(format, L"", 0, ERROR, error);
  return false;
}

bool s_double_buffer_ogl::init(i_gl_target* window) {
  if (!window)
    return init_failed(L"Cannot Get HDC: '%d'", 0);
  // Whatever fails, the window keeps no half-made contexts.
  struct s_undo {
    i_gl_target* window;
    ~s_undo() {
      if (window)
        window->close();
    }
  } undo{window};

  // The target's steps must run in this order: drawable, format chosen and set, main and thread
  // contexts, then the main context made current.
  uint32_t error = 0;
  if (!window->open_drawable(&error))
    return init_failed(L"Cannot Get HDC: '%d'", error);
  if (!window->choose_format(&error))
    return init_failed(L"Cannot Get Pixel Format: '0x%x'", error);
  if (!window->set_format(&error))
    return init_failed(L"Cannot Setup Pixel Format: '0x%x'", error);
  if (!window->create_context(&error))
    return init_failed(L"Cannot Create context: '0x%x'", error);
  if (!window->create_thread_context(&error))
    return init_failed(L"Cannot Create Thread context: '0x%x'", error);
  if (!window->make_current(&error))
    return init_failed(L"Cannot Make current context: '0x%x'", error);
  double version = 0;
  // The driver check needs the context current, since vendor and version come from it.
  switch (check_driver(window->vendor(), window->version(), &version)) {
  case e_driver_check::software_renderer:
    log_s(L"Not installed OpenGL driver. 'Microsoft Corporation' driver installed", L"", 0, ERROR);
    return false;
  case e_driver_check::old_version:
    log_f(L"Not installed OpenGL driver. OpenGL version '%.3f' driver installed", L"", 0, ERROR, version);
    return false;
  case e_driver_check::accepted: break;
  }
  if (!window->describe_format(&error))
    return init_failed(L"Cannot Describe pixel format: '0x%x'", error);
  undo.window = nullptr;
  m_window = window;
  set_gl_target(window);

  // Every bitmap is a 2D texture, so the 2D limit is the one that counts.
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  // A zero limit falls back to 64.
  m_texture_width_max = m_texture_height_max = max_size ? max_size : 64;
  log_f(L"Renderer: OpenGL initialized: tex_width_max:'%d' tex_height_max:'%d'", L"", 0, TRACE,
        m_texture_width_max, m_texture_height_max);
  // A palette program that fails to load is not an error: init still succeeds and bitmaps draw
  // without it.
  load_program(L"palette");
  set_fixed_state();
  log_s(L"Renderer OK", L"", 0, DEBUG);
  return true;
}

void s_double_buffer_ogl::set_fixed_state() {
  glEnable(GL_BLEND);
  // m_blending mirrors GL's blend state from here on, so use_blending can skip calls that change
  // nothing.
  m_blending = true;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_NORMALIZE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDepthMask(GL_FALSE);
  glShadeModel(GL_SMOOTH);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Upload rows are read tightly packed, which upload() then reads back when checking alpha.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glClearColor(0, 0, 0, 1);
  glEnable(GL_TEXTURE_2D);
}

void s_double_buffer_ogl::release_programs() {
  // Each program's reference held by the map is released before the map is emptied.
  for (auto& [name, program] : m_programs)
    program->release();
  m_programs.clear();
}

void s_double_buffer_ogl::done(i_gl_target*) {
  release_programs();
  if (!m_window)
    return;
  m_window->close();
  // The global target is cleared only if it is still this window, so another surface's target is
  // left alone.
  if (gl_target() == m_window)
    set_gl_target(nullptr);
  m_window = nullptr;
}

bool s_double_buffer_ogl::make_thread_context_current() {
  return m_window && m_window->make_thread_context_current();
}

void s_double_buffer_ogl::release_thread_context() {
  if (m_window)
    m_window->release_thread_context();
}

// The height is kept for flipping rects between y down and GL's y up in the scissor and partial
// presents.
bool s_double_buffer_ogl::resize(int width, int height) {
  m_width = width;
  m_height = height;
  load_projection(width, height);
  glViewport(0, 0, width, height);
  return true;
}

bool s_double_buffer_ogl::clear() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

bool s_double_buffer_ogl::present() {
  // Pending commands are flushed before the swap; false when there is no window or the swap fails.
  glFlush();
  return m_window && m_window->swap_buffers();
}

void s_double_buffer_ogl::load_projection(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Top 0 and bottom height make y grow downward, so (0, 0) is the top left pixel.
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The modelview is reset, so the tracked translation goes back to zero with it.
  m_offset = {};
}

void s_double_buffer_ogl::push_matrix() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // m_offsets shadows GL's modelview stack, so culling knows the translation after a pop.
  m_offsets.push_back(m_offset);
}

void s_double_buffer_ogl::pop_matrix() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  // A pop with nothing recorded still pops GL's stack but keeps the current offset.
  if (!m_offsets.empty()) {
    m_offset = m_offsets.back();
    m_offsets.pop_back();
  }
}

void s_double_buffer_ogl::load_identity() {
  glLoadIdentity();
  m_offset = {};
}

void s_double_buffer_ogl::translate(float x, float y) {
  glTranslatef(x, y, 0);
  // Translations add up until load_identity or a projection reset; only this offset is used for
  // culling.
  m_offset.x += x;
  m_offset.y += y;
}

// A bitmap's draw leaves no texture bound, whoever bound one before it (the
// palette program binds the echo texture): a draw left out does the same,
// or the next untextured fill would be textured.
void s_double_buffer_ogl::unbind_texture() {
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The driver would set up every primitive only to find it outside the
// scissor; a partial frame's passes walk the whole tree, and a covered pass
// draws into nothing until its cover.
bool s_double_buffer_ogl::outside_scissor(float x0, float y0, float x1, float y1) const {
  if (!m_cull_on)
    return false;
  // The drawing rect is moved by the tracked translation into window coordinates and tested
  // against m_cull. Touching an edge counts as outside: with a cull of {0,0,100,100}, a rect
  // spanning x 100 to 120 is skipped.
  const float left = std::min(x0, x1) + m_offset.x, right = std::max(x0, x1) + m_offset.x;
  const float top = std::min(y0, y1) + m_offset.y, bottom = std::max(y0, y1) + m_offset.y;
  return right <= float(m_cull.x) || left >= float(m_cull.x + m_cull.width) || bottom <= float(m_cull.y) ||
         top >= float(m_cull.y + m_cull.height);
}

void s_double_buffer_ogl::set_clip(const s_rect* rect) {
  if (!rect)
    return;
  // Stored and passed to glScissor as given, so the clip rect is in GL's y-up coordinates, unlike
  // the region.
  m_clip = *rect;
  m_clip_on = true;
  apply_scissor();
}

void s_double_buffer_ogl::reset_clip() {
  m_clip_on = false;
  apply_scissor();
}

void s_double_buffer_ogl::apply_scissor() {
  // Inside a frame buffer object the window's region does not apply.
  const bool region = m_region_on && !m_in_fbo;
  m_cull_on = false;
  if (!region && !m_clip_on) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  const s_rect cut = region && m_clip_on ? intersection(m_region, m_clip) : region ? m_region : m_clip;
  // Culled only in the window, in its coordinates (y down).
  m_cull_on = !m_in_fbo;
  // The cut is flipped back to y down for culling: with a height of 600 and a region of y 100,
  // height 50, the cut has y 450, giving a cull y of 600 - 450 - 50 = 100.
  m_cull = {cut.x, m_height - cut.y - cut.height, cut.width, cut.height};
  glEnable(GL_SCISSOR_TEST);
  glScissor(cut.x, cut.y, cut.width, cut.height);
}

void s_double_buffer_ogl::begin_region(const s_rect* rect) {
  if (!rect)
    return;
  // The region comes in y down and is flipped to GL's y up: window height 600, y 100 and height 50
  // give y 450.
  m_region = {rect->x, m_height - rect->y - rect->height, rect->width, rect->height};
  m_region_on = true;
  apply_scissor();
}

void s_double_buffer_ogl::end_region() {
  m_region_on = false;
  apply_scissor();
}

bool s_double_buffer_ogl::keeps_frame() {
  return m_window && m_window->can_present_region();
}

bool s_double_buffer_ogl::present_region(const s_rect* rects, int count) {
  // Without a target that presents regions, nothing is flushed or shown and the caller must
  // present the whole frame.
  if (!keeps_frame())
    return false;
  glFlush();
  bool shown = true;
  for (int i = 0; i < count; ++i) {
    // Each rect is cut to the window and flipped to y up; empty ones are skipped. Every rect is
    // tried even after a failure, and the result is false if any failed.
    const s_rect r = intersection(rects[i], {0, 0, m_width, m_height});
    if (r.width > 0 && r.height > 0)
      shown = m_window->present_region(r.x, m_height - r.y - r.height, r.width, r.height) && shown;
  }
  return shown;
}

void s_double_buffer_ogl::use_blending(bool on) {
  if (on == m_blending)
    return;
  if (on)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  m_blending = on;
}

// Blending changes nothing where the source is opaque, and costs a read of
// every pixel drawn: it stays off for opaque colours, for the opaque parts of
// bitmaps, and for a palette program whose palette is opaque (its colour is
// the palette's alone).
void s_double_buffer_ogl::blend_for(const tpl_s_color<uint8_t>* color, i_bitmap* bitmap, const s_rect& src) {
  // The first enabled ARB program decides alone: blending is off only when its palette draws
  // opaque.
  for (const auto& [name, program] : m_programs)
    if (const auto* arbf = dynamic_cast<const s_gpu_programm_arbf*>(program); arbf && arbf->is_enabled())
      return use_blending(!arbf->draws_opaque());
  const auto* ogl = dynamic_cast<s_bitmap_ogl*>(bitmap);
  // Blending goes off only for an opaque colour on an s_bitmap_ogl opaque in src; any other bitmap
  // type keeps it on.
  use_blending(!(opaque(color) && ogl && ogl->is_opaque_in(src)));
}

void s_double_buffer_ogl::blend_for(const tpl_s_color<uint8_t>* a, const tpl_s_color<uint8_t>* b) {
  // Blending goes off only when both colours have alpha 255.
  use_blending(!(opaque(a) && opaque(b)));
}

bool s_double_buffer_ogl::load_program(const wchar_t* name) {
  // A null or already loaded name is refused, and so is any name when the probe says fragment
  // programs are unusable.
  if (!name || m_programs.count(name) || !program_probe().answer(gl_target()))
    return false;
  i_gpu_programm* program = create_mprogram();
  if (!program)
    return false;
  if (!program->load(name)) {
    // A program that fails to load is released, not kept.
    program->release();
    return false;
  }
  m_programs.emplace(name, program);
  return true;
}

i_gpu_programm* s_double_buffer_ogl::get_program(const wchar_t* name) {
  if (!name)
    return nullptr;
  const auto found = m_programs.find(name);
  if (found == m_programs.end())
    return nullptr;
  // The caller gets its own reference and must release it; the map keeps its own.
  found->second->add_ref();
  return found->second;
}

bool s_double_buffer_ogl::begin_fbo(i_frame_buffer_object* fbo, i_bitmap* target, bool set_view) {
  // Nothing is bound and the state is left unchanged if the bitmap cannot be attached.
  if (!fbo || !fbo->attach(target))
    return false;
  fbo->bind();
  m_in_fbo = true;
  // With m_in_fbo set, the region is dropped from the scissor and culling stops, since window
  // coordinates no longer apply.
  apply_scissor();
  if (set_view) {
    // Also resets the modelview and the tracked offset.
    load_projection(fbo->width(), fbo->height());
    glViewport(0, 0, fbo->width(), fbo->height());
  }
  return true;
}

void s_double_buffer_ogl::end_fbo(i_frame_buffer_object* fbo) {
  if (fbo)
    fbo->unbind();
  m_in_fbo = false;
  apply_scissor();
  // The window projection and viewport are restored even when begin_fbo did not set its own; the
  // modelview is reset either way.
  load_projection(m_width, m_height);
  glViewport(0, 0, m_width, m_height);
}

// Shapes ------------------------------------------------------------------

bool s_double_buffer_ogl::add_arc(float cx, float cy, float radius, float from, float to, float step) {
  if (append_arc(m_points.data(), m_points.size(), &m_point_count, cx, cy, radius, from, to, step))
    return true;
  // The refusal is logged once for the object's lifetime, not once for every shape.
  if (!m_arc_refusal_logged) {
    m_arc_refusal_logged = true;
    log_f(L"Shape not drawn: angle step '%f' must be positive and give at most %d arc points", L"", 0,
          WARNING, double(step), int(point_capacity));
  }
  return false;
}

void s_double_buffer_ogl::draw_points(GLenum mode) {
  glBegin(mode);
  for (size_t i = 0; i < m_point_count; ++i)
    glVertex2f(m_points[i].x, m_points[i].y);
  glEnd();
}

void s_double_buffer_ogl::apply_line_state(float line_width, bool smooth) {
  // Line width and smoothing are changed only when they differ from the values last set.
  if (line_width != m_line_width) {
    glLineWidth(line_width);
    m_line_width = line_width;
  }
  if (smooth != m_line_smooth) {
    if (smooth) {
      glEnable(GL_LINE_SMOOTH);
      glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    } else {
      glDisable(GL_LINE_SMOOTH);
    }
    m_line_smooth = smooth;
  }
}

void s_double_buffer_ogl::fill_pie(const s_point* centre, float radius, float angle_from, float angle_to,
                                   float angle_step, const tpl_s_color<uint8_t>* color) {
  if (!centre || !color)
    return;
  // The point buffer is reused for each shape, so it is emptied first.
  m_point_count = 0;
  if (!add_arc(float(centre->x), float(centre->y), radius, angle_from, angle_to, angle_step))
    return;
  // Pies are not culled against the scissor, unlike the rect fills.
  blend_for(color, color);
  set_color(color);
  // The fan starts at the centre, so the arc points and the centre make a filled slice.
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(float(centre->x), float(centre->y));
  for (size_t i = 0; i < m_point_count; ++i)
    glVertex2f(m_points[i].x, m_points[i].y);
  glEnd();
}

void s_double_buffer_ogl::fill_gradient_rect(const s_rect* rect, const tpl_s_color<uint8_t>* top,
                                             const tpl_s_color<uint8_t>* bottom) {
  if (!rect || !top || !bottom)
    return;
  const float x0 = float(rect->x), y0 = float(rect->y);
  const float x1 = x0 + rect->width, y1 = y0 + rect->height;
  if (outside_scissor(x0, y0, x1, y1))
    return;
  // Blending is decided from the two colours before glBegin, since blend state can't change inside
  // a begin/end pair.
  blend_for(top, bottom);
  glBegin(GL_QUADS);
  // Colours are given per vertex, and smooth shading blends top to bottom.
  set_color(top);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  set_color(bottom);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

void s_double_buffer_ogl::fill_rect(const s_rect& rect, const tpl_s_color<uint8_t>* color) {
  fill_gradient_rect(&rect, color, color);
}

void s_double_buffer_ogl::fill_round_rect(const s_rect* rect, float radius, float angle_step,
                                          const tpl_s_color<uint8_t>* top,
                                          const tpl_s_color<uint8_t>* bottom) {
  if (!rect || !top || !bottom)
    return;
  const int x = rect->x, y = rect->y, w = rect->width, h = rect->height;
  const auto r = static_cast<int>(radius);
  // Corner centres sit radius inside each corner: {0,0,100,40} with radius 10 puts them at
  // (10,10), (90,10), (10,30), (90,30).
  const s_point upper_left{int(x + radius), int(y + radius)};
  const s_point upper_right{int(x + w - radius), int(y + radius)};
  const s_point lower_left{int(x + radius), int(y + h - radius)};
  const s_point lower_right{int(x + w - radius), int(y + h - radius)};
  // The middle band from the upper to the lower centres takes the gradient; the strips and corners
  // above and below are flat top and bottom colours. In the example the band is y 10 to 30, the
  // strips y 0 to 10 and 30 to 40, from x 10 to 90.
  const s_rect band{x, upper_left.y, w, lower_left.y - upper_left.y};
  fill_gradient_rect(&band, top, bottom);
  fill_rect({upper_left.x, y, upper_right.x - upper_left.x, r}, top);
  fill_rect({lower_left.x, lower_left.y, lower_right.x - lower_left.x, r}, bottom);
  // With y down, angles from pi to 3 pi / 2 sweep the upper left quarter, and so on round the
  // corners.
  fill_pie(&upper_left, radius, pi, 3 * pi / 2, angle_step, top);
  fill_pie(&upper_right, radius, -pi / 2, 0, angle_step, top);
  fill_pie(&lower_left, radius, pi / 2, pi, angle_step, bottom);
  fill_pie(&lower_right, radius, 0, pi / 2, angle_step, bottom);
}

void s_double_buffer_ogl::fill_capsule(const s_rect* rect, float angle_step,
                                       const tpl_s_color<uint8_t>* first,
                                       const tpl_s_color<uint8_t>* second) {
  if (!rect || !first || !second)
    return;
  // The end caps have half the height as radius: a rect 100 by 20 gives caps of radius 10 and a
  // middle 80 wide from x + 10.
  const int r = rect->height / 2;
  const s_point left{rect->x + r, rect->y + rect->height / 2};
  const s_point right{rect->x + rect->width - r, rect->y + rect->height / 2};
  // Both caps take the first colour; the middle blends first to second from top to bottom.
  fill_pie(&left, float(r), pi / 2, 3 * pi / 2, angle_step, first);
  fill_pie(&right, float(r), -pi / 2, pi / 2, angle_step, first);
  const s_rect middle{rect->x + r, rect->y, rect->width - 2 * r, rect->height};
  fill_gradient_rect(&middle, first, second);
}

void s_double_buffer_ogl::fill_round_bottom(const s_rect* rect, float angle_step,
                                            const tpl_s_color<uint8_t>* color) {
  if (!rect || !color)
    return;
  const int h = rect->height;
  // The centres sit on the top edge, inset by the height, and the quarters sweep downward: the
  // shape is as tall as rect's height, with rounded lower corners.
  const s_point left{rect->x + h, rect->y};
  const s_point right{rect->x + rect->width - h, rect->y};
  fill_pie(&left, float(h), pi / 2, pi, angle_step, color);
  fill_pie(&right, float(h), 0, pi / 2, angle_step, color);
  fill_rect({rect->x + h, rect->y, rect->width - 2 * h, h}, color);
}

void s_double_buffer_ogl::draw_round_rect(const s_rect* rect, float radius, float angle_step,
                                          const tpl_s_color<uint8_t>* color, float line_width, bool smooth) {
  if (!rect || !color)
    return;
  // Centres are truncated to whole pixels, as in fill_round_rect.
  const float left = float(int(rect->x + radius)), right = float(int(rect->x + rect->width - radius));
  const float top = float(int(rect->y + radius)), bottom = float(int(rect->y + rect->height - radius));
  m_point_count = 0;
  // The four arcs go clockwise into one buffer, so one line loop joins them into the outline.
  if (!add_arc(left, top, radius, pi, 3 * pi / 2, angle_step) ||
      !add_arc(right, top, radius, -pi / 2, 0, angle_step) ||
      !add_arc(right, bottom, radius, 0, pi / 2, angle_step) ||
      !add_arc(left, bottom, radius, pi / 2, pi, angle_step))
    return;
  apply_line_state(line_width, smooth);
  // Smoothed lines write partial coverage in alpha, so they need blending even in an opaque
  // colour.
  use_blending(smooth || !opaque(color));
  set_color(color);
  draw_points(GL_LINE_LOOP);
}

void s_double_buffer_ogl::draw_rect(const s_rect* rect, const tpl_s_color<uint8_t>* color, float line_width,
                                    bool smooth) {
  if (!rect || !color)
    return;
  const float x0 = float(rect->x), y0 = float(rect->y);
  const float x1 = x0 + rect->width, y1 = y0 + rect->height;
  apply_line_state(line_width, smooth);
  use_blending(smooth || !opaque(color));
  set_color(color);
  glBegin(GL_LINE_LOOP);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

void s_double_buffer_ogl::draw_round_bottom(const s_rect* rect, float angle_step,
                                            const tpl_s_color<uint8_t>* color, float line_width,
                                            bool smooth) {
  if (!rect || !color)
    return;
  const int h = rect->height;
  m_point_count = 0;
  // The right quarter goes first, then the left, so the strip runs from the right end along the
  // bottom to the left end, open at the top.
  if (!add_arc(float(rect->x + rect->width - h), float(rect->y), float(h), 0, pi / 2, angle_step) ||
      !add_arc(float(rect->x + h), float(rect->y), float(h), pi / 2, pi, angle_step))
    return;
  apply_line_state(line_width, smooth);
  use_blending(smooth || !opaque(color));
  set_color(color);
  draw_points(GL_LINE_STRIP);
}

void s_double_buffer_ogl::draw_polygon(const s_pointf* points, int count, const tpl_s_color<uint8_t>* color,
                                       float line_width, bool smooth) {
  if (!points || count <= 0 || !color)
    return;
  apply_line_state(line_width, smooth);
  use_blending(smooth || !opaque(color));
  set_color(color);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < count; ++i)
    glVertex2f(points[i].x, points[i].y);
  glEnd();
}

void s_double_buffer_ogl::draw_line(const s_point* a, const s_point* b, const tpl_s_color<uint8_t>* color,
                                    float line_width, bool smooth) {
  if (!a || !b)
    return;
  const s_pointf af{float(a->x), float(a->y)}, bf{float(b->x), float(b->y)};
  draw_line_f(&af, &bf, color, line_width, smooth);
}

void s_double_buffer_ogl::draw_line_f(const s_pointf* a, const s_pointf* b, const tpl_s_color<uint8_t>* color,
                                      float line_width, bool smooth) {
  if (!a || !b || !color)
    return;
  apply_line_state(line_width, smooth);
  use_blending(smooth || !opaque(color));
  set_color(color);
  glBegin(GL_LINES);
  glVertex2f(a->x, a->y);
  glVertex2f(b->x, b->y);
  glEnd();
}

void s_double_buffer_ogl::draw_stipple_line(const s_point* a, const s_point* b,
                                            const tpl_s_color<uint8_t>* color, uint16_t pattern,
                                            float line_width, bool smooth) {
  // Stippling is on only for this line; factor 1 makes each pattern bit one pixel.
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, pattern);
  draw_line(a, b, color, line_width, smooth);
  glDisable(GL_LINE_STIPPLE);
}

// Bitmaps -----------------------------------------------------------------

void s_double_buffer_ogl::draw_tiled(i_bitmap* bitmap, const s_rect* dst, const s_rect* src,
                                     const tpl_s_color<uint8_t>* color) {
  if (!bitmap || !dst || !src || !color)
    return;
  if (outside_scissor(float(dst->x), float(dst->y), float(dst->x + dst->width), float(dst->y + dst->height)))
    return unbind_texture();
  blend_for(color, bitmap, *src);
  glBindTexture(GL_TEXTURE_2D, bitmap->texture_id());
  set_color(color);
  glBegin(GL_QUADS);
  // Each tile quad is tested on its own, so only the tiles in the scissor are sent, all within one
  // begin/end pair.
  for_each_tile(*dst, *src, bitmap->texture_width(), bitmap->texture_height(), [this](const s_tile_quad& q) {
    if (outside_scissor(q.x0, q.y0, q.x1, q.y1))
      return;
    glTexCoord2f(q.u0, q.v0);
    glVertex2f(q.x0, q.y0);
    glTexCoord2f(q.u1, q.v0);
    glVertex2f(q.x1, q.y0);
    glTexCoord2f(q.u1, q.v1);
    glVertex2f(q.x1, q.y1);
    glTexCoord2f(q.u0, q.v1);
    glVertex2f(q.x0, q.y1);
  });
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
}

void s_double_buffer_ogl::draw_cell(i_bitmap* bitmap, const s_rect* dst, const s_sprite_cell* cell,
                                    const tpl_s_color<uint8_t>* color) {
  if (!bitmap || !cell || cell->columns <= 0 || cell->rows <= 0)
    return;
  // Cells divide the logical size evenly; column and row count from 1. A 120 by 60 bitmap with 4
  // columns and 2 rows gives cells of 30 by 30, and column 2, row 2 starts at (30, 30).
  const int cell_width = bitmap->width() / cell->columns;
  const int cell_height = bitmap->height() / cell->rows;
  const s_rect src{(cell->column - 1) * cell_width, (cell->row - 1) * cell_height, cell_width, cell_height};
  draw_bitmap(bitmap, dst, &src, color);
}

void s_double_buffer_ogl::draw_quads(i_bitmap* bitmap, const s_glyph_quad* quads, int16_t count,
                                     const tpl_s_color<uint8_t>* color) {
  if (!bitmap || !quads || count <= 0 || !color)
    return;
  const float tw = float(bitmap->texture_width()), th = float(bitmap->texture_height());
  if (tw <= 0 || th <= 0)
    return;
  // The box around every corner of every quad is tested once, so the whole run is skipped when it
  // lies outside the scissor.
  if (m_cull_on) {
    float x0 = quads[0].corner[0].x, x1 = x0, y0 = quads[0].corner[0].y, y1 = y0;
    for (int i = 0; i < count; ++i)
      for (const s_pointf& p : quads[i].corner) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
      }
    if (outside_scissor(x0, y0, x1, y1))
      return unbind_texture();
  }
  // Blending is always on for these quads, whatever the colour.
  use_blending(true);
  glBindTexture(GL_TEXTURE_2D, bitmap->texture_id());
  set_color(color);
  glBegin(GL_QUADS);
  for (int i = 0; i < count; ++i)
    for (const int corner : {0, 1, 3, 2}) {
      // u and v are in texels and are divided by the texture size.
      glTexCoord2f(quads[i].u[corner] / tw, quads[i].v[corner] / th);
      glVertex2f(quads[i].corner[corner].x, quads[i].corner[corner].y);
    }
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
}

void s_double_buffer_ogl::draw_bitmap(i_bitmap* bitmap, const s_rect* dst, const s_rect* src,
                                      const tpl_s_color<uint8_t>* color) {
  if (!bitmap || !dst || !src || !color)
    return;
  const float tw = float(bitmap->texture_width()), th = float(bitmap->texture_height());
  if (tw <= 0 || th <= 0)
    return;
  // Texture coordinates come from texels over the texture size, not the logical size: src
  // {0,0,300,200} in a 512 by 256 texture gives u1 0.5859375 and v1 0.78125.
  const float u0 = src->x / tw, u1 = (src->x + src->width) / tw;
  const float v0 = src->y / th, v1 = (src->y + src->height) / th;
  const float x0 = float(dst->x), y0 = float(dst->y);
  const float x1 = x0 + dst->width, y1 = y0 + dst->height;
  if (outside_scissor(x0, y0, x1, y1))
    return unbind_texture();
  blend_for(color, bitmap, *src);
  glBindTexture(GL_TEXTURE_2D, bitmap->texture_id());
  set_color(color);
  glBegin(GL_QUADS);
  glTexCoord2f(u0, v0);
  glVertex2f(x0, y0);
  glTexCoord2f(u1, v0);
  glVertex2f(x1, y0);
  glTexCoord2f(u1, v1);
  glVertex2f(x1, y1);
  glTexCoord2f(u0, v1);
  glVertex2f(x0, y1);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
}

void s_double_buffer_ogl::draw_union(i_bitmap_union* bitmap, const s_rect* dst,
                                     const tpl_s_color<uint8_t>* color) {
  if (!bitmap || !dst || bitmap->width() <= 0 || bitmap->height() <= 0)
    return;
  // Each tile's position and size are scaled by the same ratio: a 1000 by 500 union drawn into 500
  // by 250 halves a tile at (512, 0), 488 by 500, to dst + (256, 0), 244 by 250.
  const float scale_x = float(dst->width) / bitmap->width();
  const float scale_y = float(dst->height) / bitmap->height();
  for (unsigned i = 0; i < bitmap->count(); ++i) {
    const s_bitmap_piece* piece = bitmap->piece(i);
    i_bitmap* tile = piece->bitmap;
    const s_rect src{0, 0, tile->width(), tile->height()};
    const s_rect to{dst->x + int(scale_x * piece->x), dst->y + int(scale_y * piece->y),
                    int(tile->width() * scale_x), int(tile->height() * scale_y)};
    draw_bitmap(tile, &to, &src, color);
  }
}

} // namespace s_core::s_graph
