// Draws every kind of primitive of the drawing surface on a headless window
// and writes the picture as a PNG: the picture of the README.
//   render-sample <out.png>
// The picture is made from fixed data only, so it comes out byte for byte the
// same each time.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/headless/s_headless_canvas.h"
#include "platform/utf16.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using namespace s_core::s_graph;

namespace {

using color = tpl_s_color<uint8_t>;
// Angles below are in radians as float, so the star's and the pie's arithmetic stays in float.
constexpr float pi = std::numbers::pi_v<float>;
// Every draw call below uses absolute pixel positions inside this 512 x 384 canvas; for example,
// the echogram strip starts at y 304 and is 64 high, so it ends at 368, inside the 384 rows.
constexpr int canvas_width = 512;
constexpr int canvas_height = 384;

// Alpha defaults to opaque, and each value is cut to uint8_t, so callers keep their numbers in
// 0..255.
color rgb(int r, int g, int b, int a = 255) {
  return {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}

// A bitmap from RGBA pixels. Caller releases.
i_bitmap* bitmap_of(int width, int height, const std::vector<uint8_t>& rgba, bool linear = false) {
  // The bitmap is created at the full size and then filled in one upload of the whole rectangle as
  // RGBA. linear is passed straight to create, and only the echogram asks for it.
  i_bitmap* bitmap = create_bitmap();
  bitmap->create(true, width, height, linear, false, false);
  bitmap->upload(0, 0, width, height, rgba.data(), pf_rgba);
  return bitmap;
}

// Pixels are visited row by row, with x inside y, and four bytes are appended for each, so the
// result holds width * height * 4 bytes in the layout that bitmap_of uploads.
template <class F> std::vector<uint8_t> pixels(int width, int height, F color_at) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const color c = color_at(x, y);
      out.insert(out.end(), {c.r, c.g, c.b, c.a});
    }
  return out;
}

void filled_shapes(i_double_buffer* s) {
  const s_rect gradient{16, 16, 80, 80};
  const color orange = rgb(255, 160, 40), purple = rgb(120, 40, 200);
  s->fill_gradient_rect(&gradient, &orange, &purple);
  const s_rect rounded{112, 16, 96, 80};
  const color teal = rgb(40, 200, 180), navy = rgb(30, 60, 200);
  s->fill_round_rect(&rounded, 18, 0.05f, &teal, &navy);
  const s_rect capsule{224, 36, 112, 40};
  const color yellow = rgb(250, 220, 60), red = rgb(220, 40, 40);
  s->fill_capsule(&capsule, 0.05f, &yellow, &red);
  const s_rect bottom{352, 16, 88, 32};
  const color green = rgb(60, 200, 90);
  s->fill_round_bottom(&bottom, 0.05f, &green);
  const s_point centre{474, 60};
  // An alpha of 220 leaves the pie slightly see-through over the background.
  const color magenta = rgb(230, 60, 200, 220);
  s->fill_pie(&centre, 30, -pi / 2, pi, 0.05f, &magenta);
}

void outlines(i_double_buffer* s) {
  const color white = rgb(240, 240, 240), cyan = rgb(80, 220, 255), yellow = rgb(250, 220, 60);
  const s_rect box{16, 112, 80, 80};
  s->draw_rect(&box, &white, 1, false);
  const s_rect rounded{112, 112, 96, 80};
  s->draw_round_rect(&rounded, 18, 0.05f, &cyan, 2, true);
  const s_rect bottom{224, 120, 112, 40};
  s->draw_round_bottom(&bottom, 0.05f, &yellow, 2, true);
  s_pointf star[10];
  // The ten points alternate between an outer radius of 38 (even i) and an inner radius of 15 (odd
  // i), 36 degrees apart, starting at -pi/2. So i = 0 lands at (388, 114), the top tip, because y
  // grows downward.
  for (int i = 0; i < 10; ++i) {
    const float r = i % 2 ? 15.f : 38.f, a = -pi / 2 + i * pi / 5;
    star[i] = {388 + r * std::cos(a), 152 + r * std::sin(a)};
  }
  const color orange = rgb(255, 160, 40);
  s->draw_polygon(star, 10, &orange, 1.5f, true);
  const s_point a{440, 116}, b{496, 188};
  s->draw_line(&a, &b, &white, 3, false);
  // These float endpoints lie on pixel centres and run from bottom left to top right, so this thin
  // line crosses the thick integer line drawn just before it.
  const s_pointf af{440.5f, 188.5f}, bf{496.5f, 116.5f};
  s->draw_line_f(&af, &bf, &cyan, 1, true);
  const s_point sa{440, 152}, sb{496, 152};
  s->draw_stipple_line(&sa, &sb, &yellow, 0x0F0F, 2, false);
}

void bitmaps(i_double_buffer* s) {
  // Quadrants with a light grid: stretched, then upside down.
  const auto quadrants = pixels(64, 64, [](int x, int y) {
    // Grid lines fall where x or y is a multiple of 16 (0, 16, 32, 48). The quadrant colours split
    // at 32.
    if (x % 16 == 0 || y % 16 == 0)
      return rgb(240, 240, 240);
    return y < 32 ? (x < 32 ? rgb(220, 60, 60) : rgb(60, 180, 80))
                  : (x < 32 ? rgb(60, 90, 220) : rgb(230, 200, 60));
  });
  i_bitmap* picture = bitmap_of(64, 64, quadrants);
  const s_rect whole{0, 0, 64, 64};
  const color opaque = rgb(255, 255, 255);
  const s_rect stretched{16, 208, 80, 80};
  s->draw_bitmap(picture, &stretched, &whole, &opaque);
  // A top of 288 with a height of -80 covers the same rows, 208 to 288, as the stretched copy. The
  // negative height is what draws it upside down.
  const s_rect flipped{112, 288, 80, -80};
  s->draw_bitmap(picture, &flipped, &whole, &opaque);

  // A sheet of 4 x 4 sprites (discs of growing size), four drawn with tints.
  const auto sheet = pixels(128, 128, [](int x, int y) {
    // Cells are numbered row by row over the 4 x 4 grid of 32-pixel cells. The disc radius grows
    // from 4 in cell 0 to 14.5 in cell 15, centred at 15.5 in each cell. Pixels outside the disc
    // are transparent.
    const int cell = (y / 32) * 4 + x / 32;
    const float dx = x % 32 - 15.5f, dy = y % 32 - 15.5f, r = 4.f + cell * 0.7f;
    return dx * dx + dy * dy <= r * r ? rgb(255, 255, 255) : rgb(0, 0, 0, 0);
  });
  i_bitmap* sprites = bitmap_of(128, 128, sheet);
  const color tints[] = {rgb(255, 120, 120), rgb(120, 255, 140), rgb(120, 170, 255), rgb(255, 230, 120)};
  for (int i = 0; i < 4; ++i) {
    // The four sprites form a 2 x 2 block 40 pixels apart: (208,212), (248,212), (208,252),
    // (248,252).
    const s_rect dst{208 + (i % 2) * 40, 212 + (i / 2) * 40, 32, 32};
    // For i = 0..3, the first two values come out as (1,1), (2,2), (3,3) and (4,4).
    const s_sprite_cell cell{1 + (i * 5) % 4, 1 + (i * 5) / 4 % 4, 4, 4};
    s->draw_cell(sprites, &dst, &cell, &tints[i]);
  }

  // A small checker tile repeated, cut at the right and bottom edges.
  const auto checker =
      pixels(16, 16, [](int x, int y) { return (x / 8 + y / 8) % 2 ? rgb(70, 70, 90) : rgb(150, 150, 180); });
  i_bitmap* tile = bitmap_of(16, 16, checker);
  const s_rect tile_src{0, 0, 16, 16};
  // 108 x 76 holds 6.75 x 4.75 tiles of 16, so the last column and the last row of tiles are cut
  // to 12 pixels.
  const s_rect tiled{304, 208, 108, 76};
  s->draw_tiled(tile, &tiled, &tile_src, &opaque);

  // A picture of two tiles, drawn as one into another size.
  const auto fade = pixels(64, 64, [](int x, int y) { return rgb(40 + 3 * x, 40 + 2 * y, 160); });
  i_bitmap_union* wide = create_union_bitmap(128, 64);
  // The quadrant picture fills the left half of the 128 x 64 union and the fade fills the right
  // half. The union is drawn into 72 x 36, a scale of 0.5625 both ways.
  const s_bitmap_piece left{bitmap_of(64, 64, quadrants), 0, 0};
  const s_bitmap_piece right{bitmap_of(64, 64, fade), 64, 0};
  wide->add(&left);
  wide->add(&right);
  const s_rect union_dst{424, 216, 72, 36};
  s->draw_union(wide, &union_dst, &opaque);

  wide->release();
  tile->release();
  sprites->release();
  picture->release();
}

// An echogram strip: echo values coloured through the palette program.
void echogram(i_double_buffer* s) {
  constexpr int columns = 256, rows = 64;
  // A fixed seed makes the noise, and so the PNG, the same on every run. Each call yields
  // 0..32767.
  uint32_t seed = 12345;
  const auto noise = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // noise() is called in the order pixels visits, row by row, and a second time only inside the
  // fish ellipse, so changing either changes every later value.
  const auto echo = pixels(columns, rows, [&](int x, int y) {
    // The bottom row wavers between about 29 and 51. Above it, the water is noise of 6..15.
    const float bottom = 40 + 8 * std::sin(x * 0.05f) + 3 * std::sin(x * 0.21f);
    float v = 6 + float(noise() % 10);
    if (y >= bottom)
      v = std::max(20.f, 126 - (y - bottom) * 9); // the bottom and what lies under it
    const float fx = x - 150.f, fy = y - 22.f;
    // This ellipse is centred at column 150, row 22, with half-axes of about 17.3 columns (sqrt
    // 300) and 5.5 rows (sqrt 30).
    if (fx * fx / 300 + fy * fy / 30 < 1) // a school of fish
      v = std::max(v, 70.f + float(noise() % 40));
    // Values are capped at 127 and written to green and blue, with red left at zero.
    const uint8_t g = uint8_t(std::min(v, 127.f));
    return rgb(0, g, g);
  });
  i_bitmap* echo_bitmap = bitmap_of(columns, rows, echo, true);

  // Column 0: the ramp, row 0 strongest; column 1: the special colours.
  const color stops[] = {rgb(220, 30, 30),  rgb(250, 220, 40), rgb(60, 200, 80),
                         rgb(40, 160, 230), rgb(20, 40, 120),  rgb(8, 12, 40)};
  const auto ramp = pixels(2, 128, [&](int x, int y) {
    if (x == 1)
      return y == 0 ? rgb(0, 0, 0) : rgb(255, 255, 255);
    // at runs from 0 to 5, and i is clamped to 4, so y = 127 gives i = 4, f = 1: exactly the last
    // stop. y = 64 gives at 2.52, a mix of stops 2 and 3 at f 0.52.
    const float at = y / 127.f * 5;
    const int i = std::min(int(at), 4);
    const float f = at - i;
    const auto mix = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
    return rgb(mix(stops[i].r, stops[i + 1].r), mix(stops[i].g, stops[i + 1].g),
               mix(stops[i].b, stops[i + 1].b));
  });
  i_bitmap* palette = bitmap_of(2, 128, ramp);

  // When there is no palette program, the strip is skipped, but both bitmaps are still released
  // below.
  if (i_gpu_programm* program = s->get_program(L"palette")) {
    program->set_env(0, 1, 1, 1, 1);
    program->enable();
    program->bind_texture(palette, 1);
    program->bind_texture(echo_bitmap, 0);
    const s_rect src{0, 0, columns, rows};
    // The 256 columns are stretched to 480 pixels wide, and the 64 rows stay 64 high. This
    // draw_bitmap call sits between the program's enable and disable.
    const s_rect dst{16, 304, 480, 64};
    const color opaque = rgb(255, 255, 255);
    s->draw_bitmap(echo_bitmap, &dst, &src, &opaque);
    program->disable();
    program->release();
  }
  palette->release();
  echo_bitmap->release();
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-sample <out.png>\n");
    return 2;
  }
  // surface() gives null when no headless GL surface could be made, and that exits with 1.
  s_headless_canvas canvas(canvas_width, canvas_height);
  i_double_buffer* s = canvas.surface();
  if (!s) {
    std::fprintf(stderr, "render-sample: no headless GL surface\n");
    return 1;
  }
  const s_rect all{0, 0, canvas_width, canvas_height};
  const color top = rgb(22, 30, 48), bottom = rgb(6, 10, 20);
  // The background gradient is painted first. The groups follow in order, each painting over
  // earlier ones where they overlap.
  s->fill_gradient_rect(&all, &top, &bottom);
  filled_shapes(s);
  outlines(s);
  bitmaps(s);
  echogram(s);

  // The frame is read back only after all drawing. Exit code 2 means usage and 1 means failure.
  const s_rgba_image frame = canvas.frame();
  std::wstring error;
  if (!s_picture::write_png(s_platform::from_utf8(argv[1]), frame.width, frame.height, frame.pixels.data(),
                            error)) {
    std::fprintf(stderr, "render-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
