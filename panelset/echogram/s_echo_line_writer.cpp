#include "panelset/echogram/s_echo_line_writer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "panelset/echogram/restore_echo_line.h"

namespace s_core::s_gui {

namespace {

// trunc(x) as an integer, held within what a line can have.
int64_t whole(double x) {
  return std::isfinite(x) ? int64_t(std::clamp(x, -1e15, 1e15)) : 0;
}

} // namespace

s_echo_line_writer::s_echo_line_writer() {
  if (!m_buffer.resize(reserved_values, 0))
    throw std::bad_alloc();
}

uint16_t* s_echo_line_writer::restore(const s_echo_source& line, int64_t from, int64_t to) {
  const int64_t want = std::max<int64_t>(to - from, 0);
  if (want > INT32_MAX || from < INT32_MIN || to > INT32_MAX || !line.table)
    return nullptr;
  const uint64_t held = m_buffer.capacity / sizeof(uint16_t);
  if (uint64_t(want) > held && !m_buffer.resize(uint32_t(want), 0))
    return nullptr;
  const size_t room = m_buffer.capacity / sizeof(uint16_t);
  const size_t written = restore_echo_line(*line.table, int(from), int(to), m_buffer.data, room, line.length,
                                           line.samples, line.sample_count);
  // A table that stops short leaves zeros, never what the line before left.
  if (written < size_t(want))
    std::fill(m_buffer.data + written, m_buffer.data + want, uint16_t(0));
  return m_buffer.data;
}

const uint16_t* s_echo_line_writer::restore_whole(const s_echo_source& line) {
  return restore(line, 0, line.length);
}

void s_echo_line_writer::draw_main(s_gui_snd_ch& view, int mode, double bottom, const s_echo_source& line) {
  if (mode == 3) {
    view.clear_line();
    if (bottom != 0)
      view.mark_bottom(5, bottom);
    view.commit_line();
    return;
  }
  const s_scale_window window = view.grid()->window();
  const int64_t r = whole(window.range) * 100;
  const int64_t start = whole(window.start()) * 100;
  const int64_t end = whole(window.range + window.start()) * 100;
  uint16_t* values = restore(line, start, end);
  if (!values) {
    view.clear_line();
  } else if (mode == 2) {
    const int64_t c = whole(bottom * 100);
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
  view.commit_line();
}

void s_echo_line_writer::draw_extended(s_gui_snd_ch& view, int mode, double bottom,
                                       const s_echo_source& line) {
  const s_scale_window window = view.grid()->window();
  const int64_t r = whole(window.range) * 100;
  uint16_t* values = nullptr;
  if (mode == 1) {
    if (bottom != 0) {
      const int64_t from = whole(bottom * 100) - whole(window.range * 100) + whole(window.start() * 100);
      values = restore(line, from, from + whole(window.range * 100));
    }
  } else {
    values = restore(line, whole(window.start()) * 100, whole(window.range + window.start()) * 100);
  }
  if (values)
    view.put_line(unsigned(r), values);
  else
    view.clear_line();
  view.commit_line();
}

} // namespace s_core::s_gui
