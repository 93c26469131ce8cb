#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/echogram/i_gui_draw_texture_data.h"

namespace s_core::s_test {

// An echogram texture holder without textures, for the views' tests: it
// records its line operations as text and keeps the line being written,
// row by row: an amplitude as it came, a fill as fill_mark + its level.
// One thread only.
class s_recording_holder final : public s_gui::s_gui_ctrl<s_gui::i_gui_draw_texture_data> {
public:
  static constexpr int rows = 1000;
  static constexpr int fill_mark = 100000;
  static constexpr int untouched = -1;

  std::vector<std::string> ops;
  std::vector<int> line = std::vector<int>(rows, untouched);
  std::vector<std::vector<int>> committed;
  int columns = 1024;
  bool refuse = false; // commit_line refuses the line, as a full holder does
  int filter = 0;
  float gain = 1;
  s_graph::s_rect part_dst, part_src; // of the last draw_part

  void start_line() {
    ops.clear();
    line.assign(rows, untouched);
  }

  void set_texture_width(int c) override { columns = c; }
  int texture_width() override { return columns; }
  void set_line_length(int) override {}
  void put_line(const uint16_t* values, int count) override {
    ops.push_back("put_line(" + std::to_string(count) + ")");
    write(0, values, count);
  }
  void put_line_part(int offset, const uint16_t* values, int count) override {
    ops.push_back("put_line_part(" + std::to_string(offset) + ", " + std::to_string(count) + ")");
    write(offset, values, count);
  }
  void fill_line_part(int offset, int8_t level, int count) override {
    ops.push_back("fill_line_part(" + std::to_string(offset) + ", " + std::to_string(level) + ", " +
                  std::to_string(count) + ")");
    for (int r = offset; r < offset + count && r < rows; ++r)
      if (r >= 0)
        line[r] = fill_mark + level;
  }
  void clear_line() override {
    ops.push_back("clear_line()");
    line.assign(rows, 0);
  }
  void set_gain(float g) override { gain = g; }
  void set_palette(s_colors::i_dyn_color_tbl*, s_graph::i_bitmap*) override {}
  // Shown as soon as committed.
  int64_t lines_shown() const override { return int64_t(committed.size()); }
  bool commit_line() override {
    ops.push_back("commit_line()");
    if (refuse)
      return false;
    committed.push_back(line);
    return true;
  }
  // A column filled at the jump mark's level.
  bool commit_jump_mark() override {
    ops.push_back("commit_jump_mark()");
    if (refuse)
      return false;
    committed.push_back(std::vector<int>(rows, fill_mark + jump_mark_level));
    return true;
  }
  void clear() override {}
  void draw_part(s_graph::i_double_buffer*, const s_graph::s_rect* dst, const s_graph::s_rect* src) override {
    part_dst = *dst;
    part_src = *src;
    ops.push_back("draw_part()");
  }
  void set_ping_filter(int f) override { filter = f; }

private:
  void write(int offset, const uint16_t* values, int count) {
    for (int k = 0; k < count && offset + k < rows; ++k)
      line[offset + k] = values[k];
  }
};

// A pool that hands out one holder (null when it has none).
class s_one_holder_pool final : public s_gui::i_storage_draw_texture_data {
public:
  explicit s_one_holder_pool(s_gui::i_gui_draw_texture_data* holder) : m_holder(holder) {}
  s_gui::i_gui_draw_texture_data* acquire() override {
    if (m_holder)
      m_holder->add_ref();
    return m_holder;
  }

private:
  s_gui::i_gui_draw_texture_data* m_holder;
};

} // namespace s_core::s_test
