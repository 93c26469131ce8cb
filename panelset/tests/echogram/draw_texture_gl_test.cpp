// Both echogram texture holders drawn on the headless window and read back:
// their ring textures show exactly what an image scrolled one column per
// line shows, the two kinds give the same pixels for the same lines, and a
// cleared echogram is the colour of index 0 throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "graphics/headless/s_headless_canvas.h"
#include "panelset/echogram/s_gui_fbo_draw_texture_data.h"
#include "panelset/echogram/s_gui_pallete_panel.h"
#include "panelset/echogram/s_gui_sw_draw_texture_data.h"
#include "panelset/tests/echogram/view_scale.h"
#include "tests/support/echo_synth.h"
#include "tests/support/scrolled_echogram.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_graph;
using s_core::s_test::view_rows;

namespace {

constexpr int view = 200; // the holder's control: 200 x 200, five rows a pixel

// Palette texel (column, row) is (2 row, 255 column, 77, 255), so every
// pixel tells which texel it shows.
i_bitmap* marked_palette() {
  i_bitmap* palette = create_bitmap();
  palette->create(false, 2, 128, false, false, false);
  std::vector<uint8_t> bytes;
  for (int row = 0; row < 128; ++row)
    for (int column = 0; column < 2; ++column)
      bytes.insert(bytes.end(), {uint8_t(2 * row), uint8_t(255 * column), 77, 255});
  palette->upload(0, 0, 2, 128, bytes.data(), pf_rgba);
  return palette;
}

// Line k: bands of 25 rows stepping through the lower indices, shifted per
// line, and ten rows of the special indices 128 to 131.
std::vector<uint8_t> column_of(int k) {
  std::vector<uint8_t> column(view_rows);
  for (int r = 0; r < view_rows; ++r)
    column[r] = uint8_t((k * 5 + r / 25) % 128);
  std::fill_n(column.begin() + 600, 10, uint8_t(128 + k % 4));
  return column;
}

// Writes the bytes as they are, a run of equal bytes at a time.
void write_column(i_gui_draw_texture_data* holder, const std::vector<uint8_t>& column) {
  for (size_t start = 0; start < column.size();) {
    size_t end = start;
    while (end < column.size() && column[end] == column[start])
      ++end;
    holder->fill_line_part(int(start), int8_t(int(column[start]) - 128), int(end - start));
    start = end;
  }
}

long differing_pixels(const s_rgba_image& a, const s_rgba_image& b) {
  if (a.pixels.size() != b.pixels.size())
    return long(std::max(a.pixels.size(), b.pixels.size()) / 4);
  if (a.pixels == b.pixels)
    return 0;
  long differing = 0;
  for (size_t at = 0; at < a.pixels.size(); at += 4)
    differing += !std::equal(&a.pixels[at], &a.pixels[at] + 4, &b.pixels[at]);
  return differing;
}

class draw_texture_gl : public ::testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // These draw on one thread; the threads here are the software
    // renderer's own, which ThreadSanitizer cannot see into. The holders'
    // threaded hand-over is tested without GL.
    GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
    ASSERT_NE(m_canvas.surface(), nullptr) << "no headless GL surface";
    ASSERT_TRUE(is_frame_buffer_supported()) << "the headless driver has frame buffers";
    i_gpu_programm* program = m_canvas.surface()->get_program(L"palette");
    ASSERT_NE(program, nullptr) << "the headless driver has fragment programs";
    safe_release(program);
    m_palette = marked_palette();
  }
  void TearDown() override {
    safe_release(m_palette);
  }

  i_double_buffer* surface() {
    return m_canvas.surface();
  }
  template <class Draw> s_rgba_image frame(Draw draw) {
    surface()->clear();
    draw();
    return m_canvas.frame();
  }
  i_gui_draw_texture_data* make(bool fbo) {
    i_gui_draw_texture_data* holder =
        fbo ? static_cast<i_gui_draw_texture_data*>(new s_gui_fbo_draw_texture_data())
            : new s_gui_sw_draw_texture_data();
    holder->set_size(view, view);
    return holder;
  }

  s_headless_canvas m_canvas{256, 256};
  i_bitmap* m_palette = nullptr;
};

} // namespace

// Lines arrive in runs of varying length between draws (up to 12 for the
// frame-buffer holder, which drops more; far beyond its width for the
// software holder), so the newest columns wrap round the ring's end in
// every way; at many draws, and at every draw shortly after the ring's end,
// the holder's pixels must equal the scrolled image's, the whole view and a
// stretched part of it.
TEST_F(draw_texture_gl, the_ring_shows_what_an_image_scrolled_per_line_shows) {
  for (const bool fbo : {true, false}) {
    SCOPED_TRACE(fbo ? "frame-buffer holder" : "software holder");
    i_gui_draw_texture_data* holder = make(fbo);
    holder->set_palette(nullptr, m_palette);
    holder->set_gain(1.0f);
    // Only the newest columns show: the reference keeps a few more than that.
    s_test::s_scrolled_echogram reference(256, view_rows);
    const std::vector<int> runs =
        fbo ? std::vector<int>{1, 3, 12, 7, 12, 5, 11, 12} : std::vector<int>{1, 40, 300, 7, 1500, 12, 90};
    int line = 0, draws = 0, compared = 0, wrapped = 0;
    for (int round = 0; line < 5200; ++round) {
      if (!fbo && round == 12)
        holder->set_texture_width(1500); // a ring of 1536 from here on
      for (int k = runs[size_t(round) % runs.size()]; k > 0; --k, ++line) {
        const std::vector<uint8_t> column = column_of(line);
        write_column(holder, column);
        holder->commit_line();
        reference.push(column.data());
      }
      surface()->clear();
      holder->draw(surface());
      const int columns = holder->texture_width();
      if (fbo && line % columns >= view && ++draws % 9 != 0)
        continue;
      const s_rgba_image drawn = m_canvas.frame();
      ++compared;
      wrapped += line % columns < view;
      const s_rgba_image expected = frame([&] { reference.draw(surface(), m_palette, 1.0f, view, view); });
      ASSERT_EQ(differing_pixels(drawn, expected), 0) << "after " << line << " lines";
      // Columns 50..99 and rows 40..114 stretched twice and 2.5 rows a pixel.
      const s_rect dst{10, 20, 100, 150}, src{50, 40, 50, 75};
      const s_rgba_image part = frame([&] { holder->draw_part(surface(), &dst, &src); });
      const s_rgba_image expected_part =
          frame([&] { reference.draw_part(surface(), m_palette, 1.0f, view, view, dst, src); });
      ASSERT_EQ(differing_pixels(part, expected_part), 0) << "a part, after " << line << " lines";
    }
    EXPECT_GT(compared, 15);
    EXPECT_GT(wrapped, 0) << "no draw showed columns from both ends of the ring";
    safe_release(holder);
  }
}

// Synthetic echo lines through a palette bar's table and palette: bottom,
// schools, noise, the band under the bottom and the bottom line, the ping
// filter on. Both kinds draw the same picture.
TEST_F(draw_texture_gl, both_kinds_give_the_same_pixels_for_the_same_lines) {
  s_gui_pallete_panel bar;
  bar.color_table()->select_scheme("blue_theme");
  bar.rebuild();
  bar.set_gain(20);
  bar.update_texture();
  i_gui_draw_texture_data* holders[] = {make(true), make(false)};
  for (i_gui_draw_texture_data* holder : holders) {
    holder->set_palette(bar.color_table(), bar.palette());
    holder->set_gain(bar.gain_factor());
    holder->set_ping_filter(1);
  }
  s_test::s_synth_line scene;
  scene.range_m = 50;
  scene.noise = 30;
  scene.schools = {{12, 4, 500}, {20, 2, 700}};
  const s_test::s_echo_synth synth(3);
  std::vector<uint16_t> cm, line(view_rows);
  std::set<uint32_t> colours;
  for (int ping = 0; ping < 400; ++ping) {
    scene.bottom_m = 32 + 6 * std::sin(ping / 40.0);
    synth.line(scene, uint32_t(ping), cm);
    for (int r = 0; r < view_rows; ++r) // 5 cm a row: the strongest of them
      line[r] = *std::max_element(cm.begin() + r * 5, cm.begin() + r * 5 + 5);
    const int bottom_row = int(scene.bottom_m / 50 * view_rows);
    for (i_gui_draw_texture_data* holder : holders) {
      holder->put_line(line.data(), bottom_row);
      holder->fill_line_part(bottom_row, 0, 15);
      holder->put_line_part(bottom_row + 15, line.data() + bottom_row + 15, view_rows - bottom_row - 15);
      holder->fill_line_part(bottom_row, 1, 2);
      holder->commit_line();
    }
    if (ping % 7 != 6)
      continue;
    const s_rgba_image fbo = frame([&] { holders[0]->draw(surface()); });
    const s_rgba_image sw = frame([&] { holders[1]->draw(surface()); });
    ASSERT_EQ(differing_pixels(fbo, sw), 0) << "after " << ping + 1 << " lines";
    for (size_t at = 0; at < sw.pixels.size(); at += 4)
      colours.insert(uint32_t(sw.pixels[at]) << 16 | uint32_t(sw.pixels[at + 1]) << 8 | sw.pixels[at + 2]);
  }
  EXPECT_GT(colours.size(), 20u) << "a picture, not a plain field";
  for (i_gui_draw_texture_data*& holder : holders)
    safe_release(holder);
}

TEST_F(draw_texture_gl, a_cleared_echogram_is_the_colour_of_index_0_throughout) {
  for (const bool fbo : {true, false}) {
    SCOPED_TRACE(fbo ? "frame-buffer holder" : "software holder");
    i_gui_draw_texture_data* holder = make(fbo);
    holder->set_palette(nullptr, m_palette);
    for (int k = 0; k < 300; ++k) {
      write_column(holder, column_of(k));
      holder->commit_line();
      if (k % 10 == 9)
        frame([&] { holder->draw(surface()); });
    }
    holder->clear();
    const s_rgba_image drawn = frame([&] { holder->draw(surface()); });
    long others = 0;
    for (int y = 0; y < view; ++y)
      for (int x = 0; x < view; ++x) {
        const uint8_t* p = drawn.at(x, y);
        others += !(p[0] == 254 && p[1] == 0 && p[2] == 77 && p[3] == 255); // texel (0, 127)
      }
    EXPECT_EQ(others, 0);
    safe_release(holder);
  }
}
