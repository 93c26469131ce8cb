// Arc points and tile layout: the geometry behind the rounded shapes and
// draw_tiled, without GL.
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "graphics/arc_points.h"
#include "graphics/tests/angles.h"
#include "graphics/tile_layout.h"

using namespace s_core::s_graph;
using s_core::s_test::pi;

namespace {

// An arc appended to an empty buffer of `capacity`; -1 when refused.
int arc_count(float from, float to, float step, size_t capacity = 1000) {
  std::vector<s_pointf> points(capacity);
  size_t count = 0;
  return append_arc(points.data(), capacity, &count, 0, 0, 1, from, to, step) ? int(count) : -1;
}

} // namespace

TEST(graphics_shapes, arc_point_counts) {
  const struct {
    float from, to, step;
    int count; // -1: refused
  } rows[] = {
      {0, 1, 0.25f, 5}, // 0, .25, .5, .75 and the end
      {0, 1, 0.3f, 5},  // 0, .3, .6, .9 and the end
      {1, 1, 0.1f, 2},  // a degenerate arc: two equal points
      {2, 1, 0.1f, 2},  // backwards: the two ends
      {0, 998, 1, 999},
      {0, 999, 1, 1000}, // fills the buffer exactly
      {0, 1000, 1, -1},  // one point too many
      {0, 1, 0, -1},     // never ends
      {0, 1, -0.1f, -1},
      {0, 1, std::nanf(""), -1},
      {1e8f, 1e8f + 100, 1, -1}, // the step cannot move the angle: stalls
  };
  for (const auto& r : rows)
    EXPECT_EQ(arc_count(r.from, r.to, r.step), r.count) << r.from << " to " << r.to << " by " << r.step;
}

TEST(graphics_shapes, arc_points_lie_on_the_circle_with_y_down) {
  std::vector<s_pointf> points(8);
  size_t count = 0;
  ASSERT_TRUE(append_arc(points.data(), points.size(), &count, 5, 5, 10, 0, pi / 2, pi / 4));
  ASSERT_EQ(count, 3u);
  EXPECT_NEAR(points[0].x, 15, 1e-4);
  EXPECT_NEAR(points[0].y, 5, 1e-4);
  EXPECT_NEAR(points[1].x, 5 + 10 * std::cos(pi / 4), 1e-4);
  EXPECT_NEAR(points[2].x, 5, 1e-4); // pi/2 points down
  EXPECT_NEAR(points[2].y, 15, 1e-4);
}

TEST(graphics_shapes, a_refused_arc_leaves_the_buffer_as_it_was) {
  // Arcs go one after another into one buffer; the second does not fit.
  std::vector<s_pointf> points(1002, s_pointf{-7, -7});
  size_t count = 0;
  ASSERT_TRUE(append_arc(points.data(), 1000, &count, 0, 0, 1, 0, 499, 1));
  ASSERT_EQ(count, 500u);
  EXPECT_FALSE(append_arc(points.data(), 1000, &count, 0, 0, 1, 0, 500, 1)); // needs 501
  EXPECT_EQ(count, 500u);
  EXPECT_EQ(points[1000].x, -7); // nothing past the room
  EXPECT_EQ(points[1001].x, -7);
}

namespace {

std::vector<s_tile_quad> tiles(s_rect dst, s_rect src, int texture_width, int texture_height) {
  std::vector<s_tile_quad> out;
  for_each_tile(dst, src, texture_width, texture_height, [&](const s_tile_quad& q) { out.push_back(q); });
  return out;
}

} // namespace

TEST(graphics_shapes, tiles_cover_the_destination_with_cut_tiles_at_the_edges) {
  // 25 x 20 from 10 x 8 tiles of a 16 x 16 texture: two full columns and a
  // half one, two full rows and a half one.
  const auto q = tiles({100, 200, 25, 20}, {0, 0, 10, 8}, 16, 16);
  ASSERT_EQ(q.size(), 9u);
  const float xs[] = {100, 110, 120}, x_ends[] = {110, 120, 125};
  const float ys[] = {200, 208, 216}, y_ends[] = {208, 216, 220};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const s_tile_quad& t = q[row * 3 + col];
      SCOPED_TRACE(testing::Message() << "tile " << col << "," << row);
      EXPECT_EQ(t.x0, xs[col]);
      EXPECT_EQ(t.x1, x_ends[col]);
      EXPECT_EQ(t.y0, ys[row]);
      EXPECT_EQ(t.y1, y_ends[row]);
      EXPECT_EQ(t.u0, 0);
      EXPECT_FLOAT_EQ(t.u1, col < 2 ? 10.f / 16 : 5.f / 16);
      EXPECT_FLOAT_EQ(t.v1, row < 2 ? 8.f / 16 : 4.f / 16);
    }
}

TEST(graphics_shapes, tiles_exactly_fitting_end_with_empty_cut_tiles) {
  // Three source widths across: three full tiles and a last one of width 0.
  const auto q = tiles({0, 0, 30, 8}, {0, 0, 10, 8}, 16, 16);
  ASSERT_EQ(q.size(), 8u); // one full row and an empty bottom row, four tiles each
  EXPECT_EQ(q[3].x0, 30);
  EXPECT_EQ(q[3].x1, 30);
  EXPECT_EQ(q[3].u1, q[3].u0);
  EXPECT_EQ(q[4].y0, q[4].y1);
}

TEST(graphics_shapes, tiles_of_an_offset_source_start_at_the_destination_corner) {
  // The source offset picks texels; it never moves the tiles out of dst.
  const auto q = tiles({10, 10, 12, 4}, {4, 2, 8, 4}, 16, 16);
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q.front().x0, 10);
  EXPECT_EQ(q.front().y0, 10);
  EXPECT_FLOAT_EQ(q.front().u0, 4.f / 16);
  EXPECT_FLOAT_EQ(q.front().v0, 2.f / 16);
  for (const auto& t : q) {
    EXPECT_LE(t.x1, 22);
    EXPECT_LE(t.y1, 14);
  }
}

TEST(graphics_shapes, no_tiles_from_an_empty_source) {
  EXPECT_TRUE(tiles({0, 0, 30, 30}, {0, 0, 0, 8}, 16, 16).empty());
  EXPECT_TRUE(tiles({0, 0, 30, 30}, {0, 0, 8, 0}, 16, 16).empty());
  EXPECT_TRUE(tiles({0, 0, 30, 30}, {0, 0, 8, 8}, 0, 0).empty());
}
