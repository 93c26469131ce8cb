#pragma once
#include <map>
#include <string>
#include <vector>

#include "graphics/gl_api.h"
#include "shared/i_double_buffer.h"

namespace s_core::s_graph {

// The drawing surface of the display window, in immediate-mode GL. Outlines
// and arcs go through one preallocated point buffer; the GL line state is set
// only when it changes. UI thread only (make_thread_context_current aside).
class s_double_buffer_ogl final : public i_double_buffer {
public:
  // The most arc and outline points one shape may use.
  static constexpr size_t point_capacity = 1000;

  s_double_buffer_ogl();
  ~s_double_buffer_ogl() override;

  bool init(i_gl_target* window) override;
  void done(i_gl_target* window) override;
  bool make_thread_context_current() override;
  void release_thread_context() override;
  void reserved_a() override {}
  bool resize(int width, int height) override;
  void reserved_b() override {}
  int width() override { return m_width; }
  int height() override { return m_height; }
  bool clear() override;
  bool present() override;

  void push_matrix() override;
  void pop_matrix() override;
  void load_identity() override;
  void translate(float x, float y) override;
  void set_clip(const s_rect* rect) override;
  void reset_clip() override;

  bool load_program(const wchar_t* name) override;
  i_gpu_programm* get_program(const wchar_t* name) override;
  bool begin_fbo(i_frame_buffer_object* fbo, i_bitmap* target, bool set_view) override;
  void end_fbo(i_frame_buffer_object* fbo) override;

  void fill_pie(const s_point* centre, float radius, float angle_from, float angle_to, float angle_step,
                const tpl_s_color<uint8_t>* color) override;
  void fill_gradient_rect(const s_rect* rect, const tpl_s_color<uint8_t>* top,
                          const tpl_s_color<uint8_t>* bottom) override;
  void fill_round_rect(const s_rect* rect, float radius, float angle_step, const tpl_s_color<uint8_t>* top,
                       const tpl_s_color<uint8_t>* bottom) override;
  void fill_capsule(const s_rect* rect, float angle_step, const tpl_s_color<uint8_t>* first,
                    const tpl_s_color<uint8_t>* second) override;
  void fill_round_bottom(const s_rect* rect, float angle_step, const tpl_s_color<uint8_t>* color) override;

  void draw_round_rect(const s_rect* rect, float radius, float angle_step, const tpl_s_color<uint8_t>* color,
                       float line_width, bool smooth) override;
  void draw_rect(const s_rect* rect, const tpl_s_color<uint8_t>* color, float line_width,
                 bool smooth) override;
  void draw_round_bottom(const s_rect* rect, float angle_step, const tpl_s_color<uint8_t>* color,
                         float line_width, bool smooth) override;
  void draw_polygon(const s_pointf* points, int count, const tpl_s_color<uint8_t>* color, float line_width,
                    bool smooth) override;
  void draw_line(const s_point* a, const s_point* b, const tpl_s_color<uint8_t>* color, float line_width,
                 bool smooth) override;
  void draw_line_f(const s_pointf* a, const s_pointf* b, const tpl_s_color<uint8_t>* color, float line_width,
                   bool smooth) override;
  void draw_stipple_line(const s_point* a, const s_point* b, const tpl_s_color<uint8_t>* color,
                         uint16_t pattern, float line_width, bool smooth) override;

  void draw_tiled(i_bitmap* bitmap, const s_rect* dst, const s_rect* src,
                  const tpl_s_color<uint8_t>* color) override;
  void draw_cell(i_bitmap* bitmap, const s_rect* dst, const s_sprite_cell* cell,
                 const tpl_s_color<uint8_t>* color) override;
  void draw_quads(i_bitmap* bitmap, const s_glyph_quad* quads, int16_t count,
                  const tpl_s_color<uint8_t>* color) override;
  void draw_bitmap(i_bitmap* bitmap, const s_rect* dst, const s_rect* src,
                   const tpl_s_color<uint8_t>* color) override;
  void draw_union(i_bitmap_union* bitmap, const s_rect* dst, const tpl_s_color<uint8_t>* color) override;

  void begin_region(const s_rect* rect) override;
  void end_region() override;
  bool keeps_frame() override;
  bool present_region(const s_rect* rects, int count) override;

private:
  // The scissor as the region, the callers' clip and render-to-texture make it.
  void apply_scissor();
  // Blending only where a drawing can let what lies under it show through.
  void use_blending(bool on);
  void blend_for(const tpl_s_color<uint8_t>* color, i_bitmap* bitmap, const s_rect& src);
  void blend_for(const tpl_s_color<uint8_t>* a, const tpl_s_color<uint8_t>* b);

  // Logs a failed set-up step and undoes what was set up.
  bool init_failed(const wchar_t* format, uint32_t error);
  bool check_driver_texts();
  void set_fixed_state();
  void release_programs();
  // Orthographic projection of width x height with y down, modelview identity.
  void load_projection(int width, int height);
  void apply_line_state(float line_width, bool smooth);
  // Adds an arc to the point buffer; false (logged once) when it is refused.
  bool add_arc(float cx, float cy, float radius, float from, float to, float step);
  // Draws the point buffer as one primitive of `mode`.
  void draw_points(GLenum mode);
  void fill_rect(const s_rect& rect, const tpl_s_color<uint8_t>* color);
  // Whether a rectangle (in the controls' coordinates) lies wholly outside
  // the scissor: nothing of it would be drawn.
  bool outside_scissor(float x0, float y0, float x1, float y1) const;
  static void unbind_texture();

  std::vector<s_pointf> m_points;
  size_t m_point_count = 0;
  std::map<std::wstring, i_gpu_programm*> m_programs; // one reference each
  i_gl_target* m_window = nullptr;                    // set by init, let go by done
  int m_height = 0;
  int m_width = 0;
  int m_texture_width_max = 0;
  int m_texture_height_max = 0;
  float m_line_width = 1.0f;
  bool m_line_smooth = false;
  bool m_arc_refusal_logged = false;
  bool m_blending = true;
  // In GL window coordinates (origin bottom-left).
  s_rect m_region{};
  bool m_region_on = false;
  s_rect m_clip{};
  bool m_clip_on = false;
  bool m_in_fbo = false;
  // The translation the controls have set (they only translate), and the
  // scissor in window pixels (y down) while drawing to the window.
  s_pointf m_offset{};
  std::vector<s_pointf> m_offsets;
  s_rect m_cull{};
  bool m_cull_on = false;
};

} // namespace s_core::s_graph
