// Drawing text: the calls a text makes on the recording surface (glyph
// fallback, outline order, nothing to draw) and one line drawn on the
// headless window.
#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <string>

#include "graphics/tests/pixels.h"
#include "shared/i_text.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"
#include "tests/support/headless_surface.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_graph;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

// Each test gets a fixed font of the 26 lower-case letters and the full stop, each cell 10 wide
// and 20 tall, drawn from two fake 512 x 32 atlases. The 27 cells take 270 texels across, so they
// fit.
class graphics_text_draw : public ::testing::Test {
protected:
  graphics_text_draw() {
    // Naming the atlases lets the recording surface print them as "atlas" and "outline" in its
    // lines.
    m_surface.name(m_atlas, "atlas");
    m_surface.name(m_outline, "outline");
    m_text->set_font(m_font);
  }
  // The text is destroyed before the font and atlases it was given are released.
  ~graphics_text_draw() override {
    m_text.reset();
    m_font->release();
    m_atlas->release();
    m_outline->release();
  }

  // The rectangle is 1000 wide, enough for the short test strings to stay on one line.
  void lay_out(const wchar_t* text) {
    const s_rectf rect{0, 0, 1000, 100};
    m_text->layout(text, &rect, 1);
  }

  // These are declared before m_font, whose initialiser reads them. Members initialise in
  // declaration order, so moving them below m_font would hand the font unset pointers.
  i_bitmap* m_atlas = new s_fake_bitmap(512, 32);
  i_bitmap* m_outline = new s_fake_bitmap(512, 32);
  // Letters 10 wide; the full stop's cell begins at 260.
  i_font* m_font = create_fixed_font(L"abcdefghijklmnopqrstuvwxyz.", 10, 20, m_atlas, m_outline);
  std::unique_ptr<i_text> m_text{create_text()};
  s_recording_surface m_surface;
};

} // namespace

// Only 'a' is in the font. The comma, the capital, the Cyrillic letter and the emoji all fall back
// to the full stop's cell, and the full stop is in the font. So six characters give six quads.
TEST_F(graphics_text_draw, characters_the_font_lacks_draw_as_the_full_stop) {
  lay_out(L"a,Z\u0416\U0001F600.");
  m_text->draw(&m_surface, 0, &red);
  ASSERT_THAT(m_surface.lines(), ElementsAre("draw_quads(atlas, 6 quads, rgba 255 0 0 255)"));
  // The quads are read back through the recorded call's second argument.
  const auto quads = m_surface.quads(m_surface.calls()[0].args[1]);
  ASSERT_EQ(quads.size(), 6u);
  // Corners 0 and 1 on the cell's left edge, 2 and 3 on its right; 1 and 3 on top.
  EXPECT_THAT(quads[0].u, ElementsAre(0, 0, 10, 10));
  // Corners 0 and 2 read v 20 and corners 1 and 3 read v 0, so the cell's top is at the atlas's
  // row 0.
  EXPECT_THAT(quads[0].v, ElementsAre(20, 0, 20, 0));
  for (size_t i = 1; i < quads.size(); ++i) {
    EXPECT_THAT(quads[i].u, ElementsAre(260, 260, 270, 270)) << i;
    // Each fallback advances the pen one 10-wide cell. Quad 5 therefore starts at x 50.
    EXPECT_EQ(quads[i].corner[1].x, 10 * i) << i; // and each moves the pen as one
  }
}

// draw_outlined issues the outline atlas in the outline colour first, then the text atlas in the
// text colour. A later draw adds one more call. The five characters, space included, give five
// quads.
TEST_F(graphics_text_draw, the_outline_goes_underneath_the_text) {
  lay_out(L"ab cd");
  m_text->draw_outlined(&m_surface, 0, &white, &black);
  m_text->draw(&m_surface, 0, &green);
  EXPECT_THAT(m_surface.lines(), ElementsAre("draw_quads(outline, 5 quads, rgba 0 0 0 255)",
                                             "draw_quads(atlas, 5 quads, rgba 255 255 255 255)",
                                             "draw_quads(atlas, 5 quads, rgba 0 255 0 255)"));
  // Both atlases get the same quads.
  const auto& calls = m_surface.calls();
  // Comparing the raw bytes checks that positions and texel coordinates are identical in both
  // calls.
  const auto under = m_surface.quads(calls[0].args[1]), over = m_surface.quads(calls[1].args[1]);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(std::memcmp(&under[i], &over[i], sizeof under[i]), 0) << i;

  // Without an outline atlas only the text is drawn.
  m_surface.forget();
  // With the outline atlas removed, draw_outlined keeps only the text call in the text colour.
  m_font->set_outline_bitmap(nullptr);
  m_text->draw_outlined(&m_surface, 0, &white, &black);
  EXPECT_THAT(m_surface.lines(), ElementsAre("draw_quads(atlas, 5 quads, rgba 255 255 255 255)"));
}

TEST_F(graphics_text_draw, nothing_to_draw) {
  // Every case must also accept a null surface without drawing anything.
  const auto draws_nothing = [&](const char* why) {
    m_text->draw(&m_surface, 0, &white);
    m_text->draw_outlined(&m_surface, 0, &white, &black);
    m_text->draw(nullptr, 0, &white);
    m_text->draw_outlined(nullptr, 0, &white, &black);
    EXPECT_THAT(m_surface.lines(), testing::IsEmpty()) << why;
  };
  draws_nothing("not laid out");
  lay_out(L"");
  draws_nothing("an empty text");

  i_font* empty = create_font(); // atlases but no glyphs
  empty->set_text_bitmap(m_atlas);
  empty->set_outline_bitmap(m_outline);
  m_text->set_font(empty);
  empty->release();
  // Layout still reports one quad per character here, eight including the newline, yet drawing
  // must issue no calls.
  lay_out(L"ab, cd.\n");
  EXPECT_EQ(m_text->quad_count(), 8);
  draws_nothing("a font without glyphs");

  // Here glyphs exist but the text atlas is null and no outline atlas is given.
  i_font* bare = create_fixed_font(L"ab", 10, 20, nullptr); // glyphs but no atlas
  m_text->set_font(bare);
  bare->release();
  lay_out(L"ab");
  draws_nothing("a font without atlases");

  m_text->set_font(nullptr);
  draws_nothing("no font");
}

// One draw_quads call takes at most 32767 quads, so 40000 letters go as 32767 plus 7233.
TEST_F(graphics_text_draw, a_text_longer_than_one_call_takes_goes_in_parts) {
  const std::wstring longest(40000, L'a');
  lay_out(longest.c_str());
  m_text->draw(&m_surface, 0, &white);
  EXPECT_THAT(m_surface.lines(), ElementsAre("draw_quads(atlas, 32767 quads, rgba 255 255 255 255)",
                                             "draw_quads(atlas, 7233 quads, rgba 255 255 255 255)"));
  const auto second = m_surface.quads(m_surface.calls()[1].args[1]);
  // The second part continues at the pen position where the first ended: 32767 cells of 10 give
  // 327670.
  EXPECT_EQ(second[0].corner[1].x, 327670); // where the first part ended
}

// The recording surface itself: what the panel tests read.
TEST(graphics_recording_surface, records_every_call_with_its_arguments) {
  // Every call is recorded as a line in call order, queries such as width() and height() included.
  // An unnamed bitmap prints as "#1", a null one as "null", and the stipple pattern 0xF0F0 prints
  // in decimal as 61680.
  s_recording_surface surface(640, 480);
  s_fake_bitmap skin(64, 64), other(8, 8);
  surface.name(&skin, "skin");
  const s_rect box{1, 2, 30, 40};
  const s_point a{5, 6}, b{7, 8};
  const s_pointf polygon[3] = {{0, 0}, {1.5f, 0}, {0, 2}};
  const s_sprite_cell cell{2, 1, 3, 1};
  EXPECT_EQ(surface.width(), 640);
  surface.clear();
  surface.translate(0.5f, -3);
  surface.draw_rect(&box, &red, 1.5f, true);
  surface.draw_line(&a, &b, &white, 1, false);
  surface.draw_polygon(polygon, 3, &blue, 2, false);
  surface.draw_cell(&skin, &box, &cell, &white);
  surface.draw_bitmap(&other, &box, nullptr, &white);
  surface.draw_bitmap(nullptr, &box, &box, &white);
  surface.draw_stipple_line(&a, &b, &green, 0xF0F0, 1, false);
  surface.load_program(L"palette");
  // The recording surface returns no program even after load_program with the same name.
  EXPECT_EQ(surface.get_program(L"palette"), nullptr);
  EXPECT_TRUE(surface.resize(100, 50));
  EXPECT_EQ(surface.height(), 50);
  surface.present();
  EXPECT_THAT(surface.lines(),
              ElementsAre("width()", "clear()", "translate(0.5, -3)",
                          "draw_rect(rect 1 2 30 40, rgba 255 0 0 255, 1.5, true)",
                          "draw_line((5,6), (7,8), rgba 255 255 255 255, 1, false)",
                          "draw_polygon(3 points, rgba 0 0 255 255, 2, false)",
                          "draw_cell(skin, rect 1 2 30 40, cell 2 1 of 3x1, rgba 255 255 255 255)",
                          "draw_bitmap(#1, rect 1 2 30 40, null, rgba 255 255 255 255)",
                          "draw_bitmap(null, rect 1 2 30 40, rect 1 2 30 40, rgba 255 255 255 255)",
                          "draw_stipple_line((5,6), (7,8), rgba 0 255 0 255, 61680, 1, false)",
                          "load_program(\"palette\")", "get_program(\"palette\")", "resize(100, 50)",
                          "height()", "present()"));
  // Filtering by a set of operations keeps the recorded order, not the order of the set.
  EXPECT_THAT(surface.lines({e_surface_op::draw_bitmap, e_surface_op::draw_cell}),
              ElementsAre(testing::StartsWith("draw_cell(skin"), testing::StartsWith("draw_bitmap(#1"),
                          testing::StartsWith("draw_bitmap(null")));
  EXPECT_EQ(surface.count(e_surface_op::draw_bitmap), 2u);
  // Call 5 is draw_polygon and call 3 is draw_rect, counting from width() as 0.
  const auto points = surface.points(surface.calls()[5].args[0]);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1].x, 1.5f);
  EXPECT_EQ(surface.calls()[3].args[0].rect.width, 30);

  // forget drops the recorded calls but keeps the bitmap names, so skin still prints by name.
  surface.forget();
  EXPECT_TRUE(surface.calls().empty());
  surface.draw_bitmap(&skin, &box, &box, &white);
  EXPECT_THAT(surface.lines(), ElementsAre(testing::StartsWith("draw_bitmap(skin")));
}

// One line on the real surface: the glyph cells land where the layout put
// them, upright.
class graphics_text_pixels : public gl_test {};

// Two 32-wide glyphs from x 40 cover columns 40 to 71 and 72 to 103. Centring 32 rows in a 50-high
// rectangle at y 60 puts them at 60 + 9 = 69 through 100.
TEST_F(graphics_text_pixels, a_line_of_text_lands_in_its_rectangle) {
  // One glyph whose cell is the whole 32 x 32 atlas of four coloured quarters.
  i_bitmap* atlas = quadrant_bitmap(32, 32);
  i_font* font = create_fixed_font(L"a", 32, 32, atlas);
  std::unique_ptr<i_text> text(create_text());
  text->set_font(font);
  const s_rectf rect{40, 60, 200, 50};
  text->layout(L"aa", &rect, 1);
  text->align_v(0, rect.y, rect.height); // centred: rows 69 to 100
  text->draw(m_surface, 0, &white);
  const auto frame = m_gl.frame();

  // Everything drawn lies in the rectangle: columns 40 to 103, rows 69 to 100.
  int left = frame.width, right = -1, top = frame.height, bottom = -1;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (pixel(frame, x, y) != black) {
        // These track the bounding box of every pixel that is not black.
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_EQ(left, 40);
  EXPECT_EQ(right, 103);
  EXPECT_EQ(top, 69);
  EXPECT_EQ(bottom, 100);
  // Each sample sits two pixels inside a quadrant's corner, clear of its edges.
  for (const int x0 : {40, 72}) { // each glyph upright: red top left, white bottom right
    EXPECT_TRUE(pixel_is(frame, x0 + 2, 71, red)) << x0;
    EXPECT_TRUE(pixel_is(frame, x0 + 29, 71, green)) << x0;
    EXPECT_TRUE(pixel_is(frame, x0 + 2, 98, blue)) << x0;
    EXPECT_TRUE(pixel_is(frame, x0 + 29, 98, white)) << x0;
  }
  // Teardown follows the same order as the fixture: the text goes first, then its font, then the
  // atlas.
  text.reset();
  font->release();
  atlas->release();
}
