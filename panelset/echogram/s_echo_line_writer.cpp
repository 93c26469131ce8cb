#include "panelset/echogram/s_echo_line_writer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "panelset/echogram/restore_echo_line.h"

namespace s_core::s_gui {

namespace {

// trunc(x) as an integer, held within what a line can have.
int64_t truncated(double x) {
  return std::isfinite(x) ? int64_t(std::clamp(x, -1e15, 1e15)) : 0;
}

// How far before a window its restore may start: a table from outside with
// a giant step leaves the window where it is (and no larger buffer).
constexpr int64_t lead_limit = 65536;

// The first position of the sample whose span holds `position`; `position`
// when no row holds it.
int64_t sample_start(const s_sounder::s_table_restore_echodata& table, int64_t position) {
  const uint32_t rows = table.rows ? table.count : 0;
  for (uint32_t r = 0; r < rows; ++r) {
    const auto& row = table.rows[r];
    const int64_t end = int64_t(row.start) + int64_t(row.step) * row.count;
    if (row.step && row.start <= position && position < end)
      return position - (position - row.start) % row.step;
  }
  return position;
}

// Where a window's restore starts so that its values are those of a whole
// restore: the start of the sample before the one holding `from`, whose
// value the first span rises from.
int64_t leading_sample(const s_sounder::s_table_restore_echodata& table, int64_t from) {
  const int64_t own = sample_start(table, from);
  const int64_t start = own > 0 ? sample_start(table, own - 1) : own;
  return from - start <= lead_limit ? start : from;
}

// Room for `values` in a buffer, grown when it must be.
bool hold(tpl_buff_dynamic_resize<uint16_t>& buffer, int64_t values) {
  return values <= int64_t(buffer.capacity / sizeof(uint16_t)) || buffer.resize(uint32_t(values), 0);
}

} // namespace

s_echo_line_writer::s_echo_line_writer() {
  if (!m_whole.resize(reserved_values, 0) || !m_window.resize(reserved_window, 0))
    throw std::bad_alloc();
}

const uint16_t* s_echo_line_writer::restore_whole(const s_echo_source& line) {
  const int64_t length = line.length;
  if (length > INT32_MAX || !line.table || !hold(m_whole, length))
    return nullptr;
  const size_t room = m_whole.capacity / sizeof(uint16_t);
  const size_t written = restore_echo_line(*line.table, 0, int(length), m_whole.data, room, line.length,
                                           line.samples, line.sample_count);
  // A table that stops short leaves zeros, never what the line before left.
  if (written < size_t(length))
    std::fill(m_whole.data + written, m_whole.data + length, uint16_t(0));
  return m_whole.data;
}

uint16_t* s_echo_line_writer::window(const s_echo_source& line, const uint16_t* whole, int64_t from,
                                     int64_t to) {
  const int64_t want = std::max<int64_t>(to - from, 0);
  if (want > INT32_MAX || from < INT32_MIN || to > INT32_MAX || !line.table)
    return nullptr;
  if (whole) {
    if (!hold(m_window, want))
      return nullptr;
    const int64_t length = line.length;
    const int64_t first = std::clamp<int64_t>(from, 0, length), last = std::clamp<int64_t>(to, first, length);
    uint16_t* out = m_window.data;
    std::fill(out, out + (first - from), uint16_t(0));
    std::copy(whole + first, whole + last, out + (first - from));
    std::fill(out + (last - from), out + want, uint16_t(0));
    return out;
  }
  const int64_t start = leading_sample(*line.table, from);
  if (!hold(m_window, to - start))
    return nullptr;
  const size_t room = m_window.capacity / sizeof(uint16_t);
  const size_t written = restore_echo_line(*line.table, int(start), int(to), m_window.data, room, line.length,
                                           line.samples, line.sample_count);
  if (written < size_t(to - start))
    std::fill(m_window.data + written, m_window.data + (to - start), uint16_t(0));
  // The last sample's span may reach past the line's end: nothing lies there.
  if (to > int64_t(line.length))
    std::fill(m_window.data + std::max<int64_t>(int64_t(line.length) - start, 0),
              m_window.data + (to - start), uint16_t(0));
  return m_window.data + (from - start);
}

bool s_echo_line_writer::draw_main(s_gui_snd_ch& view, int mode, double bottom, const s_echo_source& line,
                                   const uint16_t* whole) {
  if (mode == 3) {
    view.clear_line();
    if (bottom != 0)
      view.mark_bottom(5, bottom);
    return view.commit_line();
  }
  const s_scale_window scale = view.grid()->window();
  const int64_t r = truncated(scale.range) * 100;
  const int64_t start = truncated(scale.start()) * 100;
  const int64_t end = truncated(scale.range + scale.start()) * 100;
  uint16_t* values = window(line, whole, start, end);
  if (!values) {
    view.clear_line();
  } else if (mode == 2) {
    const int64_t c = truncated(bottom * 100);
    if (c != 0 && c < end) {
      if (c > start)
        std::fill_n(values, std::min(c - start, r), uint16_t(0));
    } else {
      std::fill_n(values, r, uint16_t(0));
    }
    view.put_line(unsigned(r), values);
  } else if (mode == 1) {
    if (bottom == 0) {
      view.clear_line();
    } else {
      view.put_line_white(bottom, unsigned(r), values);
      view.mark_bottom(2, bottom);
    }
  } else {
    view.put_line(unsigned(r), values);
  }
  return view.commit_line();
}

bool s_echo_line_writer::draw_extended(s_gui_snd_ch& view, int mode, double bottom, const s_echo_source& line,
                                       const uint16_t* whole) {
  const s_scale_window scale = view.grid()->window();
  const int64_t r = truncated(scale.range) * 100;
  uint16_t* values = nullptr;
  if (mode == 1) {
    if (bottom != 0) {
      const int64_t from =
          truncated(bottom * 100) - truncated(scale.range * 100) + truncated(scale.start() * 100);
      values = window(line, whole, from, from + truncated(scale.range * 100));
    }
  } else {
    values =
        window(line, whole, truncated(scale.start()) * 100, truncated(scale.range + scale.start()) * 100);
  }
  if (values)
    view.put_line(unsigned(r), values);
  else
    view.clear_line();
  return view.commit_line();
}

} // namespace s_core::s_gui
