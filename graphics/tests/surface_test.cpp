// The drawing surface on a headless window, checked by its pixels.
#include <gmock/gmock.h>

#include <GL/gl.h>

#include <algorithm>

#include "graphics/tests/angles.h"
#include "graphics/tests/pixels.h"
#include "tests/support/headless_surface.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_graph;
using namespace s_core::s_test;

namespace {

class graphics_surface : public gl_test {};

} // namespace

TEST_F(graphics_surface, init_logged_the_texture_limit_and_success) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  const std::string limit = std::to_string(max_size);
  EXPECT_THAT(m_gl.init_log(), testing::ElementsAre("Renderer: OpenGL initialized: tex_width_max:'" + limit +
                                                        "' tex_height_max:'" + limit + "'",
                                                    "Renderer OK"));
  EXPECT_EQ(m_surface->width(), s_headless_surface::width);
  EXPECT_EQ(m_surface->height(), s_headless_surface::height);
  EXPECT_TRUE(m_surface->present());
}

TEST_F(graphics_surface, y_grows_downwards_and_a_gradient_runs_from_top_to_bottom) {
  const s_rect rect{16, 32, 64, 128};
  m_surface->fill_gradient_rect(&rect, &red, &blue);
  const auto frame = m_gl.frame();
  EXPECT_TRUE(pixel_is(frame, 20, 31, black)); // just above
  EXPECT_TRUE(pixel_is(frame, 15, 40, black)); // just left
  EXPECT_TRUE(pixel_is(frame, 80, 40, black)); // x + width is outside
  EXPECT_TRUE(pixel_is(frame, 20, 160, black));
  EXPECT_TRUE(pixel_is(frame, 20, 32, red, 4));
  EXPECT_TRUE(pixel_is(frame, 79, 159, blue, 4));
  // Red fades and blue grows row by row.
  for (int y = 39; y < 160; y += 7) {
    EXPECT_LT(pixel(frame, 40, y).r, pixel(frame, 40, y - 7).r) << y;
    EXPECT_GT(pixel(frame, 40, y).b, pixel(frame, 40, y - 7).b) << y;
  }
}

TEST_F(graphics_surface, the_top_left_corner_reads_back_as_in_the_whole_frame) {
  const s_rect rect{16, 32, 64, 128};
  m_surface->fill_gradient_rect(&rect, &red, &blue);
  const auto whole = m_gl.frame();
  const auto corner = m_gl.target().read_frame(70, 100);
  ASSERT_EQ(corner.width, 70);
  ASSERT_EQ(corner.height, 100);
  for (int y = 0; y < corner.height; ++y)
    ASSERT_TRUE(std::equal(corner.at(0, y), corner.at(0, y) + 70 * 4, whole.at(0, y))) << "row " << y;
  // A corner larger than the window is the whole of it.
  EXPECT_EQ(m_gl.target().read_frame(1000, 1000).pixels, whole.pixels);
}

TEST_F(graphics_surface, rounded_shapes_leave_their_corners_empty) {
  const s_rect box{40, 40, 100, 60};
  m_surface->fill_round_rect(&box, 20, 0.05f, &red, &blue);
  const s_rect capsule{40, 150, 120, 40};
  m_surface->fill_capsule(&capsule, 0.05f, &green, &green);
  const s_rect bottom{170, 20, 80, 30};
  m_surface->fill_round_bottom(&bottom, 0.05f, &white);
  const auto frame = m_gl.frame();
  const struct {
    int x, y;
    bool filled;
  } box_points[] = {
      {41, 41, false}, {138, 41, false}, {41, 98, false}, {138, 98, false}, // corners
      {44, 44, false},                                                      // outside the arc
      {50, 50, true},  {129, 50, true},  {50, 89, true},  {129, 89, true},  // inside the arcs
      {90, 41, true},  {90, 98, true},   {41, 70, true},  {138, 70, true},  // edges
  };
  for (const auto& p : box_points)
    EXPECT_EQ(pixel(frame, p.x, p.y) != black, p.filled) << "round rect " << p.x << "," << p.y;
  EXPECT_GT(pixel(frame, 90, 45).r, 200); // the top in the top colour, the bottom in the bottom one
  EXPECT_GT(pixel(frame, 90, 95).b, 200);

  const struct {
    int x, y;
    bool filled;
  } capsule_points[] = {
      {41, 151, false}, {158, 151, false}, {41, 188, false}, {158, 188, false},
      {41, 170, true},  {158, 170, true},  {100, 151, true},
  };
  for (const auto& p : capsule_points)
    EXPECT_EQ(pixel(frame, p.x, p.y) != black, p.filled) << "capsule " << p.x << "," << p.y;

  // Rounded lower corners only: the upper corners are filled.
  const struct {
    int x, y;
    bool filled;
  } bottom_points[] = {{171, 21, true}, {248, 21, true}, {171, 48, false}, {248, 48, false}, {210, 48, true}};
  for (const auto& p : bottom_points)
    EXPECT_EQ(pixel(frame, p.x, p.y) != black, p.filled) << "round bottom " << p.x << "," << p.y;
}

TEST_F(graphics_surface, a_pie_from_zero_to_a_quarter_turn_opens_downwards) {
  const s_point centre{128, 128};
  m_surface->fill_pie(&centre, 50, 0, pi / 2, 0.05f, &white);
  m_surface->fill_pie(&centre, 50, 1, 1, 0.05f, &red); // degenerate: no area
  const auto frame = m_gl.frame();
  EXPECT_TRUE(pixel_is(frame, 150, 150, white)); // lower right
  EXPECT_TRUE(pixel_is(frame, 106, 150, black)); // lower left
  EXPECT_TRUE(pixel_is(frame, 150, 106, black)); // upper right
  EXPECT_TRUE(pixel_is(frame, 170, 170, black)); // beyond the radius
}

TEST_F(graphics_surface, arcs_that_would_overrun_the_point_buffer_are_not_drawn) {
  s_log_capture log;
  const s_point centre{128, 128};
  const s_rect box{40, 40, 100, 60};
  m_surface->fill_pie(&centre, 50, 0, pi, 0, &white);          // never ends
  m_surface->draw_round_rect(&box, 20, -1, &white, 1, false);  // runs backwards
  m_surface->fill_pie(&centre, 50, 0, 2 * pi, 0.001f, &white); // 6284 points
  m_surface->draw_round_rect(&box, 20, 0.001f, &white, 1, false);
  const auto frame = m_gl.frame();
  for (int y = 0; y < frame.height; y += 3)
    for (int x = 0; x < frame.width; x += 3)
      ASSERT_TRUE(pixel_is(frame, x, y, black, 0));
  EXPECT_EQ(log.messages().size(), 1u) << log.text(); // told once
  EXPECT_EQ(log.count_lines("|WARNING|\tShape not drawn: angle step '0.000000'"), 1u);
  // A sound step still draws afterwards.
  m_surface->fill_pie(&centre, 50, 0, 2 * pi, 0.1f, &white);
  EXPECT_TRUE(pixel_is(m_gl.frame(), 128, 100, white));
}

TEST_F(graphics_surface, outlines_and_lines) {
  const s_rect frame_rect{20, 20, 60, 40};
  m_surface->draw_rect(&frame_rect, &white, 3, false);
  const s_rect rounded{100, 20, 80, 50};
  m_surface->draw_round_rect(&rounded, 15, 0.05f, &green, 3, false);
  const s_point a{20, 100}, b{200, 100};
  m_surface->draw_line(&a, &b, &red, 3, false);
  const s_pointf af{20.5f, 120.5f}, bf{200.5f, 120.5f};
  m_surface->draw_line_f(&af, &bf, &blue, 1, true);
  const s_point sa{20, 140}, sb{200, 140};
  m_surface->draw_stipple_line(&sa, &sb, &white, 0x00FF, 3, false);
  const s_pointf triangle[] = {{30, 170}, {90, 170}, {60, 230}};
  m_surface->draw_polygon(triangle, 3, &white, 3, false);
  m_surface->draw_polygon(triangle, 0, &red, 3, false); // nothing
  const auto frame = m_gl.frame();

  EXPECT_TRUE(pixel_is(frame, 50, 20, white, 8));
  EXPECT_TRUE(pixel_is(frame, 20, 40, white, 8));
  EXPECT_TRUE(pixel_is(frame, 50, 40, black, 0)); // outlines only
  EXPECT_TRUE(pixel_is(frame, 140, 20, green, 8));
  EXPECT_TRUE(pixel_is(frame, 101, 21, black, 0)); // a rounded corner
  EXPECT_TRUE(pixel_is(frame, 140, 45, black, 0));
  EXPECT_TRUE(pixel_is(frame, 100, 100, red, 8));
  EXPECT_GT(pixel(frame, 100, 120).b, 100);
  // The stipple pattern draws 8 pixels and skips 8.
  int lit = 0;
  for (int x = 21; x < 200; ++x)
    lit += pixel(frame, x, 140) != black;
  EXPECT_GT(lit, 70);
  EXPECT_LT(lit, 110);
  EXPECT_TRUE(pixel_is(frame, 60, 170, white, 8));
  EXPECT_TRUE(pixel_is(frame, 60, 190, black, 0));
  // Stippling ends with the call.
  const s_point la{20, 250}, lb{200, 250};
  m_surface->draw_line(&la, &lb, &white, 3, false);
  const auto after = m_gl.frame();
  for (int x = 24; x < 196; x += 4)
    ASSERT_TRUE(pixel_is(after, x, 250, white, 8)) << x;
}

TEST_F(graphics_surface, clipping_takes_window_coordinates_from_the_bottom) {
  const s_rect lower_half{0, 0, s_headless_surface::width, s_headless_surface::height / 2};
  m_surface->set_clip(&lower_half);
  const s_rect all{0, 0, s_headless_surface::width, s_headless_surface::height};
  m_surface->fill_gradient_rect(&all, &white, &white);
  m_surface->reset_clip();
  const s_rect corner{0, 0, 10, 10};
  m_surface->fill_gradient_rect(&corner, &red, &red);
  const auto frame = m_gl.frame();
  EXPECT_TRUE(pixel_is(frame, 100, 127, black, 0));
  EXPECT_TRUE(pixel_is(frame, 100, 128, white, 0));
  EXPECT_TRUE(pixel_is(frame, 5, 5, red, 0)); // no clip after reset
}

TEST_F(graphics_surface, the_matrix_stack_moves_drawing) {
  const s_rect box{0, 0, 10, 10};
  m_surface->push_matrix();
  m_surface->translate(100, 50);
  m_surface->fill_gradient_rect(&box, &green, &green);
  m_surface->push_matrix();
  m_surface->load_identity();
  m_surface->fill_gradient_rect(&box, &red, &red);
  m_surface->pop_matrix();
  m_surface->translate(20, 0);
  m_surface->fill_gradient_rect(&box, &blue, &blue);
  m_surface->pop_matrix();
  m_surface->fill_gradient_rect(&box, &white, &white);
  const auto frame = m_gl.frame();
  EXPECT_TRUE(pixel_is(frame, 105, 55, green, 0));
  EXPECT_TRUE(pixel_is(frame, 125, 55, blue, 0));
  EXPECT_TRUE(pixel_is(frame, 5, 5, white, 0)); // red was drawn there, then white over it
}

TEST_F(graphics_surface, bitmaps_draw_the_chosen_sub_rectangles) {
  // 48 x 40 logical pixels inside a 64 x 64 texture, quadrants of 24 x 20.
  i_bitmap* bitmap = quadrant_bitmap(48, 40);
  ASSERT_EQ(bitmap->texture_width(), 64);

  const s_rect whole{0, 0, 48, 40};
  const s_rect twice{0, 0, 96, 80};
  m_surface->draw_bitmap(bitmap, &twice, &whole, &white);
  const s_rect upper_right{24, 0, 24, 20};
  const s_rect green_box{100, 0, 30, 30};
  m_surface->draw_bitmap(bitmap, &green_box, &upper_right, &white);
  const s_rect flipped{140, 40, 48, -40}; // a negative height turns it upside down
  m_surface->draw_bitmap(bitmap, &flipped, &whole, &white);
  const s_rect faded{200, 0, 48, 40};
  const rgba half{255, 255, 255, 128};
  m_surface->draw_bitmap(bitmap, &faded, &whole, &half);

  const s_rect cell_dst{0, 100, 20, 20};
  const s_sprite_cell cell{2, 1, 2, 2}; // second column, first row
  m_surface->draw_cell(bitmap, &cell_dst, &cell, &white);
  const s_rect cell_dst2{30, 100, 20, 20};
  const s_sprite_cell cell2{1, 2, 2, 2};
  m_surface->draw_cell(bitmap, &cell_dst2, &cell2, &white);
  const s_rect cell_dst3{60, 100, 48, 40};
  const s_sprite_cell single{1, 1, 1, 1}; // the whole bitmap
  m_surface->draw_cell(bitmap, &cell_dst3, &single, &white);
  const s_sprite_cell no_grid{1, 1, 0, 0};
  m_surface->draw_cell(bitmap, &cell_dst3, &no_grid, &red); // nothing
  const auto frame = m_gl.frame();

  EXPECT_TRUE(pixel_is(frame, 10, 10, red));
  EXPECT_TRUE(pixel_is(frame, 60, 10, green));
  EXPECT_TRUE(pixel_is(frame, 10, 50, blue));
  EXPECT_TRUE(pixel_is(frame, 60, 50, white));
  EXPECT_TRUE(pixel_is(frame, 97, 10, black)); // nothing of the texture's spare texels
  EXPECT_TRUE(pixel_is(frame, 10, 81, black));
  EXPECT_TRUE(pixel_is(frame, 101, 1, green));
  EXPECT_TRUE(pixel_is(frame, 128, 28, green));
  EXPECT_TRUE(pixel_is(frame, 145, 5, blue));
  EXPECT_TRUE(pixel_is(frame, 145, 35, red));
  EXPECT_TRUE(pixel_is(frame, 205, 5, rgba{128, 0, 0, 191}, 3)); // alpha 128 over black

  EXPECT_TRUE(pixel_is(frame, 10, 110, green));
  EXPECT_TRUE(pixel_is(frame, 40, 110, blue));
  EXPECT_TRUE(pixel_is(frame, 65, 105, red));
  EXPECT_TRUE(pixel_is(frame, 100, 135, white));
  bitmap->release();
}

TEST_F(graphics_surface, tiling_repeats_the_source_and_cuts_the_last_tiles) {
  i_bitmap* bitmap = quadrant_bitmap(48, 40);
  const s_rect whole{0, 0, 48, 40};
  const s_rect row{0, 0, 120, 60}; // 2.5 tiles across, 1.5 down
  m_surface->draw_tiled(bitmap, &row, &whole, &white);
  const s_rect green_only{24, 0, 24, 20};
  const s_rect patch{0, 100, 60, 30};
  m_surface->draw_tiled(bitmap, &patch, &green_only, &white);
  const auto frame = m_gl.frame();
  EXPECT_TRUE(pixel_is(frame, 2, 2, red));
  EXPECT_TRUE(pixel_is(frame, 74, 2, green)); // second tile
  EXPECT_TRUE(pixel_is(frame, 50, 2, red));
  EXPECT_TRUE(pixel_is(frame, 100, 2, red)); // the cut tile shows the left half only
  EXPECT_TRUE(pixel_is(frame, 119, 30, blue));
  EXPECT_TRUE(pixel_is(frame, 121, 2, black));
  EXPECT_TRUE(pixel_is(frame, 2, 42, red)); // the cut row shows the upper half only
  EXPECT_TRUE(pixel_is(frame, 30, 59, green));
  EXPECT_TRUE(pixel_is(frame, 2, 61, black));
  // A source away from the texture's corner tiles from dst's corner.
  EXPECT_TRUE(pixel_is(frame, 1, 101, green));
  EXPECT_TRUE(pixel_is(frame, 58, 128, green));
  EXPECT_TRUE(pixel_is(frame, 61, 101, black));
  bitmap->release();
}

TEST_F(graphics_surface, glyph_quads_and_unions) {
  i_bitmap* atlas = quadrant_bitmap(48, 40);
  // Corners 0 lower-left, 1 upper-left, 2 lower-right, 3 upper-right; atlas
  // texels of the blue quadrant.
  s_glyph_quad quad;
  const float xs[] = {10, 10, 40, 40}, ys[] = {40, 10, 40, 10};
  const float us[] = {0, 0, 24, 24}, vs[] = {40, 20, 40, 20};
  for (int i = 0; i < 4; ++i) {
    quad.corner[i] = {xs[i], ys[i]};
    quad.u[i] = us[i];
    quad.v[i] = vs[i];
  }
  m_surface->draw_quads(atlas, &quad, 1, &white);
  m_surface->draw_quads(atlas, &quad, 0, &red);

  i_bitmap_union* picture = create_union_bitmap(64, 32);
  const s_bitmap_piece left{plain_bitmap(32, 32, red), 0, 0};
  const s_bitmap_piece right{plain_bitmap(32, 32, green), 32, 0};
  picture->add(&left);
  picture->add(&right);
  const s_rect dst{100, 100, 128, 64}; // twice the size
  m_surface->draw_union(picture, &dst, &white);
  i_bitmap_union* empty = create_union_bitmap(0, 0);
  m_surface->draw_union(empty, &dst, &white);
  const auto frame = m_gl.frame();
  EXPECT_TRUE(pixel_is(frame, 12, 12, blue));
  EXPECT_TRUE(pixel_is(frame, 38, 38, blue));
  EXPECT_TRUE(pixel_is(frame, 42, 12, black));
  EXPECT_TRUE(pixel_is(frame, 102, 102, red));
  EXPECT_TRUE(pixel_is(frame, 160, 160, red));
  EXPECT_TRUE(pixel_is(frame, 170, 102, green));
  EXPECT_TRUE(pixel_is(frame, 226, 160, green));
  EXPECT_TRUE(pixel_is(frame, 230, 102, black));
  atlas->release();
  picture->release();
  empty->release();
}

// Inside a partial frame's rectangle, drawing that lies wholly outside it is
// left out before the driver sees it, wherever the controls have moved the
// origin; what reaches into it is drawn. A bitmap left out leaves no texture
// bound, as a drawn one does: the palette program binds its echo texture
// before the draw, and the next plain fill must not be textured with it.
TEST_F(graphics_surface, drawing_outside_the_region_is_left_out_as_if_drawn) {
  i_bitmap* bitmap = quadrant_bitmap(48, 40);
  const s_rect region{20, 20, 40, 40};
  m_surface->begin_region(&region);
  const s_rect whole{0, 0, 48, 40}, box{0, 0, 10, 10};
  const s_rect mirrored{30, 45, -20, 10}; // 10..30 across: reaches in
  m_surface->draw_bitmap(bitmap, &mirrored, &whole, &white);
  m_surface->push_matrix();
  m_surface->translate(30, 30);
  m_surface->draw_bitmap(bitmap, &box, &whole, &white); // at 30,30: inside
  m_surface->translate(100, 0);
  glBindTexture(GL_TEXTURE_2D, bitmap->texture_id());
  m_surface->draw_bitmap(bitmap, &box, &whole, &white); // at 130,30: outside
  m_surface->pop_matrix();
  const s_rect fill{50, 20, 10, 10};
  m_surface->fill_gradient_rect(&fill, &white, &white);
  m_surface->end_region();
  const auto frame = m_gl.frame();
  EXPECT_FALSE(pixel_is(frame, 32, 32, black, 0)) << "the bitmap inside was drawn";
  EXPECT_FALSE(pixel_is(frame, 25, 47, black, 0)) << "the mirrored one reaching in was drawn";
  EXPECT_TRUE(pixel_is(frame, 55, 25, white, 0)) << "the fill after the one left out is not textured";
  bitmap->release();
}
