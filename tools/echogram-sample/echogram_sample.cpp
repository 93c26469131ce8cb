// Draws the same generated echo lines as two channel views in two colour
// schemes on a headless window and writes the picture as a PNG:
//   echogram-sample <out.png>
// Each view: the timeline strip on top, the palette bar at the left, the
// echogram (frame-buffer holder) with the band under the bottom and the
// bottom line, the a-scope of the newest line at the right and the bottom
// depth. Made from fixed data only, so it comes out byte for byte the same
// each time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "panelset/controls/s_gui_container.h"
#include "panelset/echogram/s_gui_ascope_panel.h"
#include "panelset/echogram/s_gui_depth_digit_panel.h"
#include "panelset/echogram/s_gui_fbo_draw_texture_data.h"
#include "panelset/echogram/s_gui_pallete_panel.h"
#include "panelset/echogram/s_gui_timeline_panel.h"
#include "platform/utf16.h"
#include "tests/support/echo_synth.h"
#include "tests/support/pixel_font.h"
#include "tools/picture/control_picture.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace {

constexpr int width = 720;
constexpr int view_height = 250;
constexpr int gap = 4;
constexpr int height = 2 * view_height + gap;
constexpr int rows = 1000;
constexpr int timeline_height = 5, bar_width = 10, ascope_width = 60;
constexpr double range_m = 60; // the view's window: 0 to 60 m, 6 cm a row
constexpr int lines = 900;

using container = s_gui_container<i_gui_ctrl>;

// One channel view laid out by hand: timeline, palette bar, echogram and
// a-scope as children of a container, the depth digits drawn over them.
class s_sample_view {
public:
  s_sample_view(const char* scheme, int top, s_graph::i_font* font) {
    m_root->set_pos(0, top);
    m_root->set_size(width, view_height);
    m_bar->color_table()->select_scheme(scheme);
    m_bar->rebuild();
    m_bar->set_gain(10);
    place(m_timeline, 0, 0, width, timeline_height);
    place(m_bar, 0, timeline_height, bar_width, view_height - timeline_height);
    place(m_echogram, bar_width, timeline_height, width - bar_width - ascope_width,
          view_height - timeline_height);
    place(m_ascope, width - ascope_width, timeline_height, ascope_width, view_height - timeline_height);
    s_colors::i_dyn_color_tbl* table = m_bar->color_table();
    m_echogram->set_palette(table, m_bar->palette());
    m_echogram->set_gain(m_bar->gain_factor());
    m_ascope->set_palette(table, m_bar->palette());
    m_ascope->set_gain_factor(m_bar->gain_factor());
    tpl_s_color<uint8_t> line{0, 0, 0, 255}, background{255, 255, 255, 255}, text{255, 255, 255, 255},
        outline{0, 0, 0, 255};
    table->named_color(L"line", &line);
    table->named_color(L"bkg", &background);
    table->named_color(L"text", &text);
    table->named_color(L"conture_text", &outline);
    m_ascope->set_line_color(line);
    m_timeline->set_colors(background, line);
    m_timeline->set_right_margin(ascope_width);
    // The depth at 0.6 of its size, its unit ending at 168.
    m_digits->set_pos(bar_width, top + view_height - 48);
    m_digits->set_size(168, 48);
    m_digits->set_colors(text, outline);
    m_digits->set_depth_font(font);
  }
  ~s_sample_view() {
    for (i_gui_ctrl* child : {static_cast<i_gui_ctrl*>(m_timeline), static_cast<i_gui_ctrl*>(m_bar),
                              static_cast<i_gui_ctrl*>(m_echogram), static_cast<i_gui_ctrl*>(m_ascope)})
      child->i_ref::release();
    m_root->i_ref::release();
    m_digits->i_ref::release();
  }

  // One echo line of 1000 rows with its bottom row. The upper view writes
  // it whole with a 2-row bottom line; the lower one as a view in white-line
  // mode does: the echo above the bottom, 15 rows of the level-0 colour, the
  // echo below, and the bottom line over the band's top.
  void put(const std::vector<uint16_t>& line, int bottom_row, bool white_line) {
    if (white_line) {
      m_echogram->put_line(line.data(), bottom_row);
      m_echogram->fill_line_part(bottom_row, 0, 15);
      m_echogram->put_line_part(bottom_row + 15, line.data() + bottom_row + 15, rows - bottom_row - 15);
    } else {
      m_echogram->put_line(line.data(), rows);
    }
    m_echogram->fill_line_part(bottom_row, 1, 2);
    m_echogram->commit_line();
    m_ascope->set_line(line.data(), rows);
    m_timeline->on_line();
  }
  void tick(unsigned ms) { m_timeline->on_tick(ms); }
  void draw_lines(s_graph::i_double_buffer* surface) { m_echogram->draw(surface); } // takes what is queued
  void set_depth(double depth) { m_digits->set_depth(depth); }

  i_gui_ctrl* root() { return m_root; }
  i_gui_ctrl* digits() { return m_digits; }

private:
  void place(i_gui_ctrl* child, int x, int y, int w, int h) {
    child->set_pos(x, y);
    child->set_size(w, h);
    m_root->add_ctrl(child);
  }

  container* m_root = new container();
  s_gui_timeline_panel* m_timeline = new s_gui_timeline_panel();
  s_gui_pallete_panel* m_bar = new s_gui_pallete_panel();
  s_gui_fbo_draw_texture_data* m_echogram = new s_gui_fbo_draw_texture_data();
  s_gui_ascope_panel* m_ascope = new s_gui_ascope_panel();
  s_gui_depth_digit_panel* m_digits = new s_gui_depth_digit_panel();
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: echogram-sample <out.png>\n");
    return 2;
  }
  s_graph::s_headless_canvas canvas(width, height);
  if (!canvas.surface() || !s_graph::is_frame_buffer_supported()) {
    std::fprintf(stderr, "echogram-sample: no headless GL surface with frame buffers\n");
    return 1;
  }
  s_graph::i_font* font = s_test::create_pixel_font(3);
  s_graph::s_rgba_image frame;
  {
    s_sample_view views[] = {{"blue_theme", 0, font}, {"black_night_theme", view_height + gap, font}};
    const s_test::s_echo_synth synth(11);
    std::vector<uint16_t> cm, line(rows);
    double bottom_m = 0;
    for (int ping = 0; ping < lines; ++ping) {
      const s_test::s_synth_line scene = s_test::picture_scene(ping, lines, uint32_t(range_m));
      bottom_m = scene.bottom_m;
      synth.line(scene, uint32_t(ping), cm);
      const int per_row = int(cm.size()) / rows;
      for (int r = 0; r < rows; ++r)
        line[r] = *std::max_element(cm.begin() + r * per_row, cm.begin() + (r + 1) * per_row);
      const int bottom_row = std::min(int(bottom_m / range_m * rows), rows - 17);
      for (s_sample_view& view : views) {
        view.put(line, bottom_row, &view == &views[1]);
        view.tick(500); // two lines a second
        if (ping % 10 == 9)
          view.draw_lines(canvas.surface());
      }
    }
    for (s_sample_view& view : views)
      view.set_depth(bottom_m);
    frame = s_picture::paint_controls(
        canvas, {views[0].root(), views[1].root(), views[0].digits(), views[1].digits()});
  }
  font->release();
  std::wstring error;
  if (!s_picture::write_png(s_platform::from_utf8(argv[1]), frame.width, frame.height, frame.pixels.data(),
                            error)) {
    std::fprintf(stderr, "echogram-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
