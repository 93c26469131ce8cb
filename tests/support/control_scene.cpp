/*
 * Builds a small themed control tree for tests and the generated artwork it is drawn with. skin()
 * renders rounded, gradient-filled square bitmaps as GL textures. fill_scene_theme stores them
 * under logical names, together with a pixel font and text colours. The s_control_scene
 * constructor reads those names back, so fill_scene_theme must run on the same theme first. The
 * constructor nests window, group, panel and labels, and adds the tooltip. s_image_ctrl stretches
 * its image box over whatever size it is given.
 */
#include "tests/support/control_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "panelset/controls/s_gui_window.h"
#include "tests/support/pixel_font.h"

namespace s_core::s_test {
using namespace s_graph;
using s_gui::s_image_box;
using rgba = tpl_s_color<uint8_t>;

void s_image_ctrl::on_size(int width, int height) {
  // Resetting the destination on every resize keeps the nine-piece box covering the whole control.
  const s_rect whole{0, 0, width, height};
  m_box.set_dest(&whole);
}

void s_image_ctrl::draw(i_double_buffer* surface) {
  m_box.draw(surface);
}

namespace {

// A square skin: a rounded rectangle with a one-pixel edge and a vertical
// gradient inside, transparent outside its corners.
i_bitmap* skin(int size, float radius, rgba edge, rgba top, rgba bottom) {
  // Four bytes (RGBA) per pixel, row by row.
  std::vector<uint8_t> pixels(size_t(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance inside the rounded rectangle's border (negative outside).
      const float cx = std::clamp(x + 0.5f, radius, size - radius),
                  cy = std::clamp(y + 0.5f, radius, size - radius);
      // Clamping moves the pixel centre to the nearest point of the square inset by `radius`. For
      // size 32 and radius 8, pixel (0,0) gives corner 8 − hypot(7.5, 7.5) ≈ −2.6, so it is
      // outside. Along the straight sides, corner equals radius.
      const float corner = radius - std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // For size 32, pixel (16,0) has depth min(0.5, 0.5) = 0.5, so it becomes edge. Pixel (16,1)
      // has depth 1.5, so it keeps the gradient, which leaves an edge one pixel wide.
      const float depth = std::min({corner, x + 0.5f, y + 0.5f, size - x - 0.5f, size - y - 0.5f});
      const float f = float(y) / float(size - 1);
      // For bmp_window's red channel, top 34 and bottom 12 at f = 0.5 give 34 − 22 × 0.5 = 23.
      rgba c{uint8_t(top.r + (bottom.r - top.r) * f), uint8_t(top.g + (bottom.g - top.g) * f),
             uint8_t(top.b + (bottom.b - top.b) * f), uint8_t(top.a + (bottom.a - top.a) * f)};
      if (depth < 1.5f)
        c = edge;
      // Outside pixels keep the edge's RGB but become fully transparent.
      if (depth < 0)
        c.a = 0;
      uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  i_bitmap* bitmap = create_bitmap();
  // Pixels are uploaded only when the texture was created. The bitmap is returned either way.
  if (bitmap && bitmap->create(true, size, size, false, false, false))
    bitmap->upload(0, 0, size, size, pixels.data(), pf_rgba);
  return bitmap;
}

void add_skin(s_fake_theme_mgr& theme, const wchar_t* name, i_bitmap* bitmap) {
  theme.add_bitmap(name, bitmap);
  // Drops this function's own reference once the bitmap has been handed to the theme.
  safe_release(bitmap);
}

class s_scene_window final : public s_gui::s_gui_window<s_gui::i_gui_window> {
public:
  s_scene_window() { m_caption = false; }
};

} // namespace

void fill_scene_theme(s_fake_theme_mgr& theme) {
  // Each skin's nine-piece borders, used later, are at least its corner radius (9 vs 8, 6 vs 6, 3
  // vs 3). The rounding therefore stays inside the unstretched corner pieces.
  add_skin(theme, L"bmp_window", skin(32, 8, {150, 190, 220, 255}, {34, 52, 78, 255}, {12, 20, 34, 255}));
  add_skin(theme, L"bmp_panel", skin(24, 6, {90, 200, 170, 255}, {30, 110, 100, 255}, {10, 50, 48, 255}));
  add_skin(theme, L"bmp_tooltip", skin(24, 3, {60, 50, 20, 255}, {255, 240, 170, 255}, {235, 205, 110, 255}));
  i_font* font = create_pixel_font(2);
  theme.add_font(L"sys_font", font);
  safe_release(font);
  theme.add_color(L"text_normal", {235, 240, 250, 255});
  // Same colour as text_normal, but with alpha 90 instead of 255.
  theme.add_color(L"text_disabled", {235, 240, 250, 90});
  theme.add_color(L"text_outline", {0, 0, 0, 255});
  theme.add_color(L"tooltip_text", {40, 30, 10, 255});
}

s_control_scene::s_control_scene(s_resources::i_theme_mgr& theme) {
  i_font* font = theme.get_font(L"sys_font");
  const rgba normal = theme.get_color(L"text_normal"), disabled = theme.get_color(L"text_disabled");
  const rgba outline = theme.get_color(L"text_outline"), tip = theme.get_color(L"tooltip_text");

  m_window = new s_scene_window();
  const s_rect window_skin{0, 0, 32, 32};
  m_window->set_frame_skin(theme.get_bitmap(L"bmp_window"), 9, 9, 9, 9, &window_skin);
  m_window->set_pos(10, 10);
  m_window->set_size(300, 180);

  // A group inside the client area (298 x 178 at (1, 1)).
  m_group = new s_gui::s_gui_container<s_gui::i_gui_ctrl>();
  // 8 + 282 = 290 and 8 + 162 = 170, which leaves an 8-pixel margin on each side of the 298 × 178
  // client area.
  m_group->set_pos(8, 8);
  m_group->set_size(282, 162);
  m_window->add_ctrl(m_group);

  const s_rect small_skin{0, 0, 24, 24};
  m_panel = new s_image_ctrl();
  m_panel->box().set_skin(theme.get_bitmap(L"bmp_panel"), 6, 6, 6, 6, &small_skin);
  m_panel->set_pos(0, 0);
  m_panel->set_size(282, 70);
  m_group->add_ctrl(m_panel);

  // Every label spans the group's full 282-pixel width and is 24 pixels tall. Colour slot 0 holds
  // the normal text colour and slot 1 the disabled one, used by m_off once it is disabled.
  const auto make_label = [&](const wchar_t* text, int y, int align_h) {
    label* l = new label();
    l->set_font(font);
    l->set_text(text);
    l->set_text_color(&normal, 0);
    l->set_text_color(&disabled, 1);
    l->set_outline_color(&outline, 0);
    l->set_align_h(align_h);
    l->set_pos(0, y);
    l->set_size(282, 24);
    m_group->add_ctrl(l);
    return l;
  };
  m_title = make_label(L"DEPTH", 8, -1);
  m_title->set_margins(12, 2, 12, 2);
  m_value = make_label(L"125.4 M", 36, 1);
  m_value->set_margins(12, 2, 12, 2);
  m_value->set_flag(0);
  // At y = 96 it sits below the 70-pixel panel, while the other two labels lie on the panel.
  m_off = make_label(L"TRAWL OFF", 96, 0);
  m_off->disable();

  m_tooltip = s_gui::create_gui_tooltip_ctrl();
  // Sized to the whole 320 × 200 picture, so the tooltip can place its text anywhere within it.
  m_tooltip->set_size(width, height);
  m_tooltip->set_skin(theme.get_bitmap(L"bmp_tooltip"), 3, 3, 3, 3, &small_skin);
  m_tooltip->set_font(font);
  m_tooltip->set_text_color(&tip);
  m_tooltip->set_text(L"GAIN +12");
  const s_point pointer{290, 172};
  m_tooltip->set_pos(&pointer);
  m_tooltip->show(1);
  // The text is placed only after the tick following show.
  m_tooltip->tick(1000);
}

s_control_scene::~s_control_scene() {
  // The creator's references; the containers hold their own until they go.
  for (s_gui::i_gui_ctrl* ctrl : std::initializer_list<s_gui::i_gui_ctrl*>{m_title, m_value, m_off, m_panel,
                                                                           m_group, m_tooltip, m_window})
    ctrl->i_ref::release();
}

} // namespace s_core::s_test
