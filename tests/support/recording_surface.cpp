/*
 * Stands in for a drawing surface. Each interface call appends one s_surface_call with its
 * operation and typed arguments to m_calls and draws nothing. Arguments of varying length (glyph
 * quads, points, text) go into the shared pools m_quads, m_points and m_text, and the argument
 * keeps only an offset and a count. The palette program belongs to the surface and records into
 * the same list. lines() turns the record into strings in which objects show a name from m_names
 * or a number given in order of first appearance, so tests can compare whole call sequences as
 * text. forget() empties the record and the pools together.
 */
#include "tests/support/recording_surface.h"

#include <cstdio>
#include <cwchar>

namespace s_core::s_test {
using namespace s_graph;

// The table is indexed by the enum value, so names must follow the enumerators' order. The
// static_assert catches a length mismatch but not two entries swapped.
const char* op_name(e_surface_op op) {
  static const char* const names[] = {"init",
                                      "done",
                                      "make_thread_context_current",
                                      "reserved_a",
                                      "resize",
                                      "reserved_b",
                                      "width",
                                      "height",
                                      "clear",
                                      "present",
                                      "push_matrix",
                                      "pop_matrix",
                                      "load_identity",
                                      "translate",
                                      "set_clip",
                                      "reset_clip",
                                      "load_program",
                                      "get_program",
                                      "begin_fbo",
                                      "end_fbo",
                                      "fill_pie",
                                      "fill_gradient_rect",
                                      "fill_round_rect",
                                      "fill_capsule",
                                      "fill_round_bottom",
                                      "draw_round_rect",
                                      "draw_rect",
                                      "draw_round_bottom",
                                      "draw_polygon",
                                      "draw_line",
                                      "draw_line_f",
                                      "draw_stipple_line",
                                      "draw_tiled",
                                      "draw_cell",
                                      "draw_quads",
                                      "draw_bitmap",
                                      "draw_union",
                                      "release_thread_context",
                                      "begin_region",
                                      "end_region",
                                      "keeps_frame",
                                      "present_region",
                                      "program_enable",
                                      "program_bind_texture",
                                      "program_set_env",
                                      "program_disable"};
  // Fails to compile when an operation is added after program_disable without a name here.
  static_assert(std::size(names) == size_t(e_surface_op::program_disable) + 1);
  return names[size_t(op)];
}

// The palette program: records its calls in the surface's record.
class s_recording_surface::s_recording_program final : public i_gpu_programm {
public:
  explicit s_recording_program(s_recording_surface& surface) : m_surface(surface) {}
  // Loading always succeeds and, unlike the other program calls, is not recorded.
  bool load(const wchar_t*) override { return true; }
  bool enable() override {
    m_surface.record(e_surface_op::program_enable);
    return true;
  }
  void bind_texture(i_bitmap* bitmap, uint8_t unit) override {
    m_surface.record(e_surface_op::program_bind_texture).object(bitmap).number(unit);
  }
  bool set_env(int index, float x, float y, float z, float w) override {
    m_surface.record(e_surface_op::program_set_env).number(index).number(x).number(y).number(z).number(w);
    return true;
  }
  void disable() override { m_surface.record(e_surface_op::program_disable); }

private:
  s_recording_surface& m_surface;
};

// The surface keeps one reference to its program for its whole life. The destructor gives that
// reference back.
s_recording_surface::s_recording_surface(int width, int height)
    : m_width(width), m_height(height), m_program(new s_recording_program(*this)) {}

s_recording_surface::~s_recording_surface() {
  m_program->i_ref::release();
}

// Subtracts the surface's own reference, leaving the references get_program handed out and not yet
// released. One get_program without a matching release gives 1.
int s_recording_surface::program_refs() const {
  return m_program->ref_count() - 1;
}

// Recording -----------------------------------------------------------------

s_recording_surface::s_recorder s_recording_surface::record(e_surface_op op) {
  // Appends the call first. The arguments are then filled in by the returned s_recorder's chained
  // calls, in parameter order.
  s_surface_call& call = m_calls.emplace_back();
  call.op = op;
  return s_recorder(*this, call);
}

s_surface_arg& s_recording_surface::s_recorder::next() {
  // More arguments than any operation has is a fault of this fake.
  s_surface_arg& arg = m_call.args.at(m_call.arg_count++);
  // A null argument still takes a position (arg_count was already raised) but keeps this reset
  // value. Later arguments therefore stay at their parameter's index, and the slot holds nothing
  // from before.
  arg = s_surface_arg{};
  return arg;
}

template <class T>
s_recording_surface::s_recorder&
s_recording_surface::s_recorder::copy(e_arg_kind kind, T s_surface_arg::*field, const T* value) {
  s_surface_arg& arg = next();
  // Without a value the slot keeps its reset kind and prints as null.
  if (value) {
    arg.kind = kind;
    arg.*field = *value;
  }
  return *this;
}

template <class T>
s_recording_surface::s_recorder& s_recording_surface::s_recorder::run(e_arg_kind kind, std::vector<T>& pool,
                                                                      const T* value, size_t count) {
  s_surface_arg& arg = next();
  if (value) {
    arg.kind = kind;
    // Stores an offset, not a pointer, so later growth of the pool cannot leave it dangling. With
    // 5 points already pooled, 3 new ones get first 5 and count 3, and the pool grows to 8.
    arg.first = uint32_t(pool.size());
    arg.count = uint32_t(count);
    pool.insert(pool.end(), value, value + count);
  }
  return *this;
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::number(double value) {
  return copy(e_arg_kind::number, &s_surface_arg::number, &value);
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::flag(bool value) {
  // Stored as 0 or 1 in the number field. The flag kind makes format print true or false.
  const double number = value;
  return copy(e_arg_kind::flag, &s_surface_arg::number, &number);
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::rect(const s_rect* value) {
  return copy(e_arg_kind::rect, &s_surface_arg::rect, value);
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::point(const s_point* value) {
  // Integer points become float so both point overloads fill the same field. A null point passes
  // null on and stays a null argument.
  const s_pointf converted = value ? s_pointf{float(value->x), float(value->y)} : s_pointf{};
  return copy(e_arg_kind::point, &s_surface_arg::point, value ? &converted : nullptr);
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::point(const s_pointf* value) {
  return copy(e_arg_kind::point, &s_surface_arg::point, value);
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::color(const tpl_s_color<uint8_t>* value) {
  return copy(e_arg_kind::color, &s_surface_arg::color, value);
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::cell(const s_sprite_cell* value) {
  return copy(e_arg_kind::cell, &s_surface_arg::cell, value);
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::object(const void* value) {
  // Records the pointer itself, its identity and not what it points to, by copying the address
  // held in the local `value`.
  return copy(e_arg_kind::object, &s_surface_arg::object, value ? &value : nullptr);
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::quads(const s_glyph_quad* value,
                                                                        int count) {
  // A negative count is taken as 0.
  return run(e_arg_kind::quads, m_surface.m_quads, value, size_t(count > 0 ? count : 0));
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::points(const s_pointf* value, int count) {
  return run(e_arg_kind::points, m_surface.m_points, value, size_t(count > 0 ? count : 0));
}

s_recording_surface::s_recorder& s_recording_surface::s_recorder::text(const wchar_t* value) {
  // Stores the characters without the terminator, with the length from wcslen. Null text becomes a
  // null argument.
  return run(e_arg_kind::text, m_surface.m_text, value, value ? std::wcslen(value) : 0);
}

// The pools are cleared with the calls because the stored offsets point into them. Names in
// m_names and the program stay.
void s_recording_surface::forget() {
  m_calls.clear();
  m_quads.clear();
  m_points.clear();
  m_text.clear();
}

// Reading the record -----------------------------------------------------------

size_t s_recording_surface::count(e_surface_op op) const {
  size_t n = 0;
  for (const auto& call : m_calls)
    n += call.op == op;
  return n;
}

// Any other kind, including a null argument, gives an empty span.
std::span<const s_glyph_quad> s_recording_surface::quads(const s_surface_arg& arg) const {
  if (arg.kind != e_arg_kind::quads)
    return {};
  return std::span(m_quads).subspan(arg.first, arg.count);
}

std::span<const s_pointf> s_recording_surface::points(const s_surface_arg& arg) const {
  if (arg.kind != e_arg_kind::points)
    return {};
  return std::span(m_points).subspan(arg.first, arg.count);
}

// `numbered` is shared across the calls of one listing, so a pointer keeps its number from line to
// line. snprintf cuts anything past the 96-byte buffer.
std::string s_recording_surface::format(const s_surface_call& call,
                                        std::map<const void*, std::string>& numbered) const {
  char buf[96];
  std::string line = op_name(call.op);
  line += '(';
  for (size_t i = 0; i < call.arg_count; ++i) {
    const s_surface_arg& a = call.args[i];
    if (i > 0)
      line += ", ";
    switch (a.kind) {
    case e_arg_kind::null: line += "null"; break;
    case e_arg_kind::number:
      std::snprintf(buf, sizeof buf, "%g", a.number);
      line += buf;
      break;
    case e_arg_kind::flag: line += a.number != 0 ? "true" : "false"; break;
    case e_arg_kind::rect:
      std::snprintf(buf, sizeof buf, "rect %d %d %d %d", a.rect.x, a.rect.y, a.rect.width, a.rect.height);
      line += buf;
      break;
    case e_arg_kind::point:
      std::snprintf(buf, sizeof buf, "(%g,%g)", double(a.point.x), double(a.point.y));
      line += buf;
      break;
    case e_arg_kind::color:
      std::snprintf(buf, sizeof buf, "rgba %d %d %d %d", a.color.r, a.color.g, a.color.b, a.color.a);
      line += buf;
      break;
    case e_arg_kind::cell:
      std::snprintf(buf, sizeof buf, "cell %d %d of %dx%d", a.cell.column, a.cell.row, a.cell.columns,
                    a.cell.rows);
      line += buf;
      break;
    case e_arg_kind::object: {
      // A name from m_names wins and takes no number.
      if (const auto it = m_names.find(a.object); it != m_names.end()) {
        line += it->second;
        break;
      }
      // A new pointer gets "#" plus the map size after insertion: the first unnamed object is #1
      // and the second #2. A repeated pointer finds its earlier entry.
      auto [it, added] = numbered.try_emplace(a.object);
      if (added)
        it->second = "#" + std::to_string(numbered.size());
      line += it->second;
      break;
    }
    case e_arg_kind::quads: line += std::to_string(a.count) + " quads"; break;
    case e_arg_kind::points: line += std::to_string(a.count) + " points"; break;
    case e_arg_kind::text:
      line += '"';
      for (uint32_t k = 0; k < a.count; ++k) {
        const wchar_t c = m_text[a.first + k];
        // Only printable ASCII is kept. Any other character, such as an accented letter or a tab,
        // shows as '?'.
        line += c >= 32 && c < 127 ? char(c) : '?';
      }
      line += '"';
      break;
    }
  }
  line += ')';
  return line;
}

std::vector<std::string> s_recording_surface::lines() const {
  // Numbering starts afresh with each listing.
  std::map<const void*, std::string> numbered;
  std::vector<std::string> out;
  out.reserve(m_calls.size());
  for (const auto& call : m_calls)
    out.push_back(format(call, numbered));
  return out;
}

std::vector<std::string> s_recording_surface::lines(std::initializer_list<e_surface_op> only) const {
  // Numbers follow every call, so an object keeps its number in both views.
  std::map<const void*, std::string> numbered;
  std::vector<std::string> out;
  for (const auto& call : m_calls) {
    std::string line = format(call, numbered);
    // Every call is formatted, but a line is kept only for the listed operations. An operation
    // listed twice adds its line twice.
    for (const e_surface_op op : only)
      if (call.op == op)
        out.push_back(line);
  }
  return out;
}

// The surface -----------------------------------------------------------------

bool s_recording_surface::init(i_gl_target* window) {
  record(e_surface_op::init).object(window);
  return true;
}

void s_recording_surface::done(i_gl_target* window) {
  record(e_surface_op::done).object(window);
}

bool s_recording_surface::make_thread_context_current() {
  record(e_surface_op::make_thread_context_current);
  return true;
}

void s_recording_surface::reserved_a() {
  record(e_surface_op::reserved_a);
}

// Records first, then stores the new size, so later width() and height() calls return it.
bool s_recording_surface::resize(int width, int height) {
  record(e_surface_op::resize).number(width).number(height);
  m_width = width;
  m_height = height;
  return true;
}

void s_recording_surface::reserved_b() {
  record(e_surface_op::reserved_b);
}

// Even this query is recorded, unlike keeps_frame.
int s_recording_surface::width() {
  record(e_surface_op::width);
  return m_width;
}

int s_recording_surface::height() {
  record(e_surface_op::height);
  return m_height;
}

bool s_recording_surface::clear() {
  record(e_surface_op::clear);
  return true;
}

bool s_recording_surface::present() {
  record(e_surface_op::present);
  return true;
}

void s_recording_surface::push_matrix() {
  record(e_surface_op::push_matrix);
}

void s_recording_surface::pop_matrix() {
  record(e_surface_op::pop_matrix);
}

void s_recording_surface::load_identity() {
  record(e_surface_op::load_identity);
}

void s_recording_surface::translate(float x, float y) {
  record(e_surface_op::translate).number(x).number(y);
}

void s_recording_surface::set_clip(const s_rect* rect) {
  record(e_surface_op::set_clip).rect(rect);
}

void s_recording_surface::reset_clip() {
  record(e_surface_op::reset_clip);
}

// Loading by name always reports failure. Only get_program hands out a program.
bool s_recording_surface::load_program(const wchar_t* name) {
  record(e_surface_op::load_program).text(name);
  return false;
}

// The name is recorded even when no program comes back. A program is returned only for "palette"
// while m_programs_on is set, and each success adds a reference the caller must release, as
// counted by program_refs.
i_gpu_programm* s_recording_surface::get_program(const wchar_t* name) {
  record(e_surface_op::get_program).text(name);
  if (!m_programs_on || !name || std::wcscmp(name, L"palette") != 0)
    return nullptr;
  m_program->add_ref();
  return m_program;
}

bool s_recording_surface::begin_fbo(i_frame_buffer_object* fbo, i_bitmap* target, bool set_view) {
  record(e_surface_op::begin_fbo).object(fbo).object(target).flag(set_view);
  return true;
}

void s_recording_surface::end_fbo(i_frame_buffer_object* fbo) {
  record(e_surface_op::end_fbo).object(fbo);
}

// The arguments are recorded in parameter order. The strings from lines() depend on that order, so
// reordering changes every expected line.
void s_recording_surface::fill_pie(const s_point* centre, float radius, float angle_from, float angle_to,
                                   float angle_step, const tpl_s_color<uint8_t>* color) {
  record(e_surface_op::fill_pie)
      .point(centre)
      .number(radius)
      .number(angle_from)
      .number(angle_to)
      .number(angle_step)
      .color(color);
}

void s_recording_surface::fill_gradient_rect(const s_rect* rect, const tpl_s_color<uint8_t>* top,
                                             const tpl_s_color<uint8_t>* bottom) {
  record(e_surface_op::fill_gradient_rect).rect(rect).color(top).color(bottom);
}

void s_recording_surface::fill_round_rect(const s_rect* rect, float radius, float angle_step,
                                          const tpl_s_color<uint8_t>* top,
                                          const tpl_s_color<uint8_t>* bottom) {
  record(e_surface_op::fill_round_rect).rect(rect).number(radius).number(angle_step).color(top).color(bottom);
}

void s_recording_surface::fill_capsule(const s_rect* rect, float angle_step,
                                       const tpl_s_color<uint8_t>* first,
                                       const tpl_s_color<uint8_t>* second) {
  record(e_surface_op::fill_capsule).rect(rect).number(angle_step).color(first).color(second);
}

void s_recording_surface::fill_round_bottom(const s_rect* rect, float angle_step,
                                            const tpl_s_color<uint8_t>* color) {
  record(e_surface_op::fill_round_bottom).rect(rect).number(angle_step).color(color);
}

void s_recording_surface::draw_round_rect(const s_rect* rect, float radius, float angle_step,
                                          const tpl_s_color<uint8_t>* color, float line_width, bool smooth) {
  record(e_surface_op::draw_round_rect)
      .rect(rect)
      .number(radius)
      .number(angle_step)
      .color(color)
      .number(line_width)
      .flag(smooth);
}

void s_recording_surface::draw_rect(const s_rect* rect, const tpl_s_color<uint8_t>* color, float line_width,
                                    bool smooth) {
  record(e_surface_op::draw_rect).rect(rect).color(color).number(line_width).flag(smooth);
}

void s_recording_surface::draw_round_bottom(const s_rect* rect, float angle_step,
                                            const tpl_s_color<uint8_t>* color, float line_width,
                                            bool smooth) {
  record(e_surface_op::draw_round_bottom)
      .rect(rect)
      .number(angle_step)
      .color(color)
      .number(line_width)
      .flag(smooth);
}

// The points go into m_points, and lines() shows only their count.
void s_recording_surface::draw_polygon(const s_pointf* points, int count, const tpl_s_color<uint8_t>* color,
                                       float line_width, bool smooth) {
  record(e_surface_op::draw_polygon).points(points, count).color(color).number(line_width).flag(smooth);
}

void s_recording_surface::draw_line(const s_point* a, const s_point* b, const tpl_s_color<uint8_t>* color,
                                    float line_width, bool smooth) {
  record(e_surface_op::draw_line).point(a).point(b).color(color).number(line_width).flag(smooth);
}

void s_recording_surface::draw_line_f(const s_pointf* a, const s_pointf* b, const tpl_s_color<uint8_t>* color,
                                      float line_width, bool smooth) {
  record(e_surface_op::draw_line_f).point(a).point(b).color(color).number(line_width).flag(smooth);
}

void s_recording_surface::draw_stipple_line(const s_point* a, const s_point* b,
                                            const tpl_s_color<uint8_t>* color, uint16_t pattern,
                                            float line_width, bool smooth) {
  record(e_surface_op::draw_stipple_line)
      .point(a)
      .point(b)
      .color(color)
      .number(pattern)
      .number(line_width)
      .flag(smooth);
}

void s_recording_surface::draw_tiled(i_bitmap* bitmap, const s_rect* dst, const s_rect* src,
                                     const tpl_s_color<uint8_t>* color) {
  record(e_surface_op::draw_tiled).object(bitmap).rect(dst).rect(src).color(color);
}

void s_recording_surface::draw_cell(i_bitmap* bitmap, const s_rect* dst, const s_sprite_cell* cell,
                                    const tpl_s_color<uint8_t>* color) {
  record(e_surface_op::draw_cell).object(bitmap).rect(dst).cell(cell).color(color);
}

// The 16-bit count widens to int. A negative count is recorded as 0 quads.
void s_recording_surface::draw_quads(i_bitmap* bitmap, const s_glyph_quad* quads, int16_t count,
                                     const tpl_s_color<uint8_t>* color) {
  record(e_surface_op::draw_quads).object(bitmap).quads(quads, count).color(color);
}

void s_recording_surface::draw_bitmap(i_bitmap* bitmap, const s_rect* dst, const s_rect* src,
                                      const tpl_s_color<uint8_t>* color) {
  record(e_surface_op::draw_bitmap).object(bitmap).rect(dst).rect(src).color(color);
}

void s_recording_surface::draw_union(i_bitmap_union* bitmap, const s_rect* dst,
                                     const tpl_s_color<uint8_t>* color) {
  record(e_surface_op::draw_union).object(bitmap).rect(dst).color(color);
}

void s_recording_surface::release_thread_context() {
  record(e_surface_op::release_thread_context);
}

void s_recording_surface::begin_region(const s_graph::s_rect* rect) {
  record(e_surface_op::begin_region).rect(rect);
}

void s_recording_surface::end_region() {
  record(e_surface_op::end_region);
}

// A question, not a drawing: not recorded.
bool s_recording_surface::keeps_frame() {
  return m_keeps_frame;
}

// Records only the number of rectangles, not the rectangles. The answer follows the keeps_frame
// setting.
bool s_recording_surface::present_region(const s_graph::s_rect* rects, int count) {
  record(e_surface_op::present_region).number(count);
  return m_keeps_frame;
}

} // namespace s_core::s_test
