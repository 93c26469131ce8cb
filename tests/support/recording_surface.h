#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "shared/i_double_buffer.h"

namespace s_core::s_test {

using s_graph::tpl_s_color;

// Every operation of the drawing surface, in slot order.
enum class e_surface_op : uint8_t {
  init,
  done,
  make_thread_context_current,
  reserved_a,
  resize,
  reserved_b,
  width,
  height,
  clear,
  present,
  push_matrix,
  pop_matrix,
  load_identity,
  translate,
  set_clip,
  reset_clip,
  load_program,
  get_program,
  begin_fbo,
  end_fbo,
  fill_pie,
  fill_gradient_rect,
  fill_round_rect,
  fill_capsule,
  fill_round_bottom,
  draw_round_rect,
  draw_rect,
  draw_round_bottom,
  draw_polygon,
  draw_line,
  draw_line_f,
  draw_stipple_line,
  draw_tiled,
  draw_cell,
  draw_quads,
  draw_bitmap,
  draw_union,
  release_thread_context,
  begin_region,
  end_region,
  keeps_frame,
  present_region,
  // The calls of the surface's program (set_programs).
  program_enable,
  program_bind_texture,
  program_set_env,
  program_disable,
};

const char* op_name(e_surface_op op);

// One argument of a recorded call, as the caller passed it. Pointers to
// records are copied (null stays null); arrays (quads, polygon points, a
// program name) are copied into the surface's pools and named by their run.
enum class e_arg_kind : uint8_t { null, number, flag, rect, point, color, cell, object, quads, points, text };

struct s_surface_arg {
  e_arg_kind kind = e_arg_kind::null;
  double number = 0; // also a flag (0 or 1) and the stipple pattern
  s_graph::s_rect rect;
  s_graph::s_pointf point; // s_point arguments converted
  tpl_s_color<uint8_t> color;
  s_graph::s_sprite_cell cell;
  const void* object = nullptr; // bitmap, union, frame buffer object, window
  uint32_t first = 0;           // quads, points, text: their run in the pool
  uint32_t count = 0;
};

struct s_surface_call {
  static constexpr size_t max_args = 6;
  e_surface_op op{};
  uint8_t arg_count = 0;
  std::array<s_surface_arg, max_args> args;
};

// A drawing surface without GL that records every call with its arguments,
// for tests of whatever draws (text, controls, panels). Read the record as
// typed calls or as formatted lines such as
//   draw_quads(atlas, 3 quads, rgba 255 0 0 255)
//   draw_rect(rect 10 20 30 40, rgba 0 0 0 255, 1, false)
// Objects print by the name given with name(), others as #1, #2, ... in the
// order they first appear. Recording keeps its storage across forget(), so
// a warm surface records without allocating.
// Answers: init, clear, present, begin_fbo and the thread context succeed;
// resize sets width and height; there are no programs unless set_programs
// gives it a "palette" program, whose calls are recorded with the surface's:
//   program_set_env(0, 1.5, 1.5, 1.5, 1.5)
//   program_bind_texture(palette, 1)
class s_recording_surface : public s_graph::i_double_buffer {
public:
  explicit s_recording_surface(int width = 0, int height = 0);
  ~s_recording_surface() override;

  // The record.
  const std::vector<s_surface_call>& calls() const { return m_calls; }
  std::vector<std::string> lines() const;
  // Only the calls of these operations.
  std::vector<std::string> lines(std::initializer_list<e_surface_op> only) const;
  size_t count(e_surface_op op) const;
  std::span<const s_graph::s_glyph_quad> quads(const s_surface_arg& arg) const;
  std::span<const s_graph::s_pointf> points(const s_surface_arg& arg) const;
  void name(const void* object, std::string name) { m_names[object] = std::move(name); }
  // Empties the record, keeping names and storage.
  void forget();
  // Whether get_program(L"palette") hands out the recording program.
  void set_programs(bool on) { m_programs_on = on; }
  // References to the program that callers still hold (0 once each released
  // what get_program gave).
  int program_refs() const;

  // i_double_buffer
  bool init(s_graph::i_gl_target* window) override;
  void done(s_graph::i_gl_target* window) override;
  bool make_thread_context_current() override;
  void reserved_a() override;
  bool resize(int width, int height) override;
  void reserved_b() override;
  int width() override;
  int height() override;
  bool clear() override;
  bool present() override;
  void push_matrix() override;
  void pop_matrix() override;
  void load_identity() override;
  void translate(float x, float y) override;
  void set_clip(const s_graph::s_rect* rect) override;
  void reset_clip() override;
  bool load_program(const wchar_t* name) override;
  s_graph::i_gpu_programm* get_program(const wchar_t* name) override;
  bool begin_fbo(s_graph::i_frame_buffer_object* fbo, s_graph::i_bitmap* target, bool set_view) override;
  void end_fbo(s_graph::i_frame_buffer_object* fbo) override;
  void fill_pie(const s_graph::s_point* centre, float radius, float angle_from, float angle_to,
                float angle_step, const tpl_s_color<uint8_t>* color) override;
  void fill_gradient_rect(const s_graph::s_rect* rect, const tpl_s_color<uint8_t>* top,
                          const tpl_s_color<uint8_t>* bottom) override;
  void fill_round_rect(const s_graph::s_rect* rect, float radius, float angle_step,
                       const tpl_s_color<uint8_t>* top, const tpl_s_color<uint8_t>* bottom) override;
  void fill_capsule(const s_graph::s_rect* rect, float angle_step, const tpl_s_color<uint8_t>* first,
                    const tpl_s_color<uint8_t>* second) override;
  void fill_round_bottom(const s_graph::s_rect* rect, float angle_step,
                         const tpl_s_color<uint8_t>* color) override;
  void draw_round_rect(const s_graph::s_rect* rect, float radius, float angle_step,
                       const tpl_s_color<uint8_t>* color, float line_width, bool smooth) override;
  void draw_rect(const s_graph::s_rect* rect, const tpl_s_color<uint8_t>* color, float line_width,
                 bool smooth) override;
  void draw_round_bottom(const s_graph::s_rect* rect, float angle_step, const tpl_s_color<uint8_t>* color,
                         float line_width, bool smooth) override;
  void draw_polygon(const s_graph::s_pointf* points, int count, const tpl_s_color<uint8_t>* color,
                    float line_width, bool smooth) override;
  void draw_line(const s_graph::s_point* a, const s_graph::s_point* b, const tpl_s_color<uint8_t>* color,
                 float line_width, bool smooth) override;
  void draw_line_f(const s_graph::s_pointf* a, const s_graph::s_pointf* b, const tpl_s_color<uint8_t>* color,
                   float line_width, bool smooth) override;
  void draw_stipple_line(const s_graph::s_point* a, const s_graph::s_point* b,
                         const tpl_s_color<uint8_t>* color, uint16_t pattern, float line_width,
                         bool smooth) override;
  void draw_tiled(s_graph::i_bitmap* bitmap, const s_graph::s_rect* dst, const s_graph::s_rect* src,
                  const tpl_s_color<uint8_t>* color) override;
  void draw_cell(s_graph::i_bitmap* bitmap, const s_graph::s_rect* dst, const s_graph::s_sprite_cell* cell,
                 const tpl_s_color<uint8_t>* color) override;
  void draw_quads(s_graph::i_bitmap* bitmap, const s_graph::s_glyph_quad* quads, int16_t count,
                  const tpl_s_color<uint8_t>* color) override;
  void draw_bitmap(s_graph::i_bitmap* bitmap, const s_graph::s_rect* dst, const s_graph::s_rect* src,
                   const tpl_s_color<uint8_t>* color) override;
  void release_thread_context() override;
  void begin_region(const s_graph::s_rect* rect) override;
  void end_region() override;
  bool keeps_frame() override;
  bool present_region(const s_graph::s_rect* rects, int count) override;
  // What keeps_frame answers (false at first: every frame whole).
  void set_keeps_frame(bool keeps) { m_keeps_frame = keeps; }
  void draw_union(s_graph::i_bitmap_union* bitmap, const s_graph::s_rect* dst,
                  const tpl_s_color<uint8_t>* color) override;

private:
  class s_recording_program;

  // A call being recorded: each argument appended in order.
  class s_recorder {
  public:
    s_recorder(s_recording_surface& surface, s_surface_call& call) : m_surface(surface), m_call(call) {}
    s_recorder& number(double value);
    s_recorder& flag(bool value);
    s_recorder& rect(const s_graph::s_rect* value);
    s_recorder& point(const s_graph::s_point* value);
    s_recorder& point(const s_graph::s_pointf* value);
    s_recorder& color(const tpl_s_color<uint8_t>* value);
    s_recorder& cell(const s_graph::s_sprite_cell* value);
    s_recorder& object(const void* value);
    s_recorder& quads(const s_graph::s_glyph_quad* value, int count);
    s_recorder& points(const s_graph::s_pointf* value, int count);
    s_recorder& text(const wchar_t* value);

  private:
    s_surface_arg& next();
    // The next argument: a copy of *value into `field`, or null.
    template <class T> s_recorder& copy(e_arg_kind kind, T s_surface_arg::*field, const T* value);
    // The next argument: `count` values copied to the end of `pool`, or null.
    template <class T> s_recorder& run(e_arg_kind kind, std::vector<T>& pool, const T* value, size_t count);
    s_recording_surface& m_surface;
    s_surface_call& m_call;
  };

  s_recorder record(e_surface_op op);
  std::string format(const s_surface_call& call, std::map<const void*, std::string>& numbered) const;

  std::vector<s_surface_call> m_calls;
  std::vector<s_graph::s_glyph_quad> m_quads;
  std::vector<s_graph::s_pointf> m_points;
  std::vector<wchar_t> m_text;
  std::map<const void*, std::string> m_names;
  int m_width;
  int m_height;
  bool m_programs_on = false;
  bool m_keeps_frame = false;
  s_recording_program* m_program; // reference count 1 of the surface's own
};

} // namespace s_core::s_test
