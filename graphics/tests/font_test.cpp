// Fonts: glyph lookup with its fallback, metrics, and the atlases held.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <set>
#include <string>

#include "shared/i_font.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"

using namespace s_core;
using namespace s_core::s_graph;
using s_test::s_fake_bitmap;

// Every code the "ab." font lacks resolves to the full stop, including negative, zero and
// 0x7FFFFFFF codes, while line feed (10) and space (32) come back as themselves though the string
// does not name them; without a '.' a missing code gets no glyph.
TEST(graphics_font, a_code_the_font_lacks_is_drawn_as_the_full_stop) {
  // One atlas serves both fixed fonts below, so it is released last, after every font that uses
  // it.
  i_bitmap* atlas = new s_fake_bitmap(512, 16);
  i_font* font = s_test::create_fixed_font(L"ab.", 8, 16, atlas);
  const struct {
    int code;
    int glyph; // 0: none
  } rows[] = {
      {'a', 'a'},   {'.', '.'},     {',', '.'}, {10, 10}, {32, 32},          {'Z', '.'},
      {0x44F, '.'}, {0x1F600, '.'}, {-1, '.'},  {0, '.'}, {0x7FFFFFFF, '.'},
  };
  for (const auto& r : rows) {
    const s_font_glyph* g = font->glyph(r.code);
    // ASSERT rather than EXPECT, so a null glyph ends the test before g->code is read.
    ASSERT_NE(g, nullptr) << r.code;
    EXPECT_EQ(g->code, r.glyph) << r.code;
  }

  // Without a full stop a missing code has no glyph; an empty font has none.
  i_font* no_stop = s_test::create_fixed_font(L"ab", 8, 16, atlas);
  // no_stop has no '.', so a missing code yields nullptr instead of a fallback glyph.
  EXPECT_EQ(no_stop->glyph('Z'), nullptr);
  EXPECT_EQ(no_stop->glyph(','), nullptr);
  EXPECT_EQ(no_stop->glyph('b')->code, 'b');
  // Unlike create_fixed_font, create_font adds no glyphs, not even line feed or space, so every
  // lookup here is null.
  i_font* empty = create_font();
  for (const int code : {int('a'), int(','), int('.'), 10, 32})
    EXPECT_EQ(empty->glyph(code), nullptr) << code;
  // A fresh font reports an empty name rather than null, a line height of 0 and no atlas.
  EXPECT_STREQ(empty->name(), "");
  EXPECT_EQ(empty->line_height(), 0);
  EXPECT_EQ(empty->text_bitmap(), nullptr);
  empty->release();
  no_stop->release();
  font->release();
  atlas->release();
}

// Any character is drawn with its own glyph when the font has one, so a
// font with a comma shows commas; only a code it lacks takes the full stop
// (and nothing without one). Fonts of random characters, punctuation
// always among the candidates.
RC_GTEST_PROP(graphics_font, a_character_the_font_has_is_drawn_as_itself, ()) {
  const std::wstring pool = L".,:;-0123456789aZ\u044F";
  // A set of pool indices, so each character appears at most once; it may be empty, which gives a
  // font without '.'.
  const auto picked = *rc::gen::container<std::set<int>>(rc::gen::inRange(0, int(pool.size())));
  std::wstring chars;
  std::set<int> held;
  for (const int i : picked) {
    chars += pool[size_t(i)];
    held.insert(int(pool[size_t(i)]));
  }
  RC_LOG() << "font of \"" << std::string(chars.begin(), chars.end()) << "\" (" << chars.size()
           << " characters)\n";
  i_bitmap* atlas = new s_fake_bitmap(512, 16);
  i_font* font = s_test::create_fixed_font(chars, 8, 16, atlas);
  // Codes mix pool characters (likely held), small codes below 0x600 (which include 10, 32 and the
  // Cyrillic letter) and any int, negatives included.
  const auto codes = *rc::gen::container<std::vector<int>>(rc::gen::oneOf(
      rc::gen::cast<int>(rc::gen::elementOf(pool)), rc::gen::inRange(0, 0x600), rc::gen::arbitrary<int>()));
  for (const int code : codes) {
    RC_LOG() << "look up " << code << "\n";
    const s_font_glyph* g = font->glyph(code);
    // Mirrors the lookup rule: for a font of ".:", ':' gives ':', 'Z' gives '.'; for a font of
    // ",0", 'Z' gives null.
    if (held.count(code) || code == 10 || code == 32) {
      RC_ASSERT(g != nullptr);
      RC_ASSERT(g->code == code);
    } else if (held.count('.')) {
      RC_ASSERT(g != nullptr);
      RC_ASSERT(g->code == int('.'));
    } else {
      RC_ASSERT(g == nullptr);
    }
  }
  font->release();
  atlas->release();
}

// A second add_glyph with a code already held updates that entry, and a pointer from an earlier
// lookup stays valid across 256 later insertions.
TEST(graphics_font, a_replaced_glyph_stays_where_it_was) {
  i_font* font = create_font();
  s_font_glyph a{'a', 1, 2, 3, 4, 5, 6, 7, 8, 9};
  font->add_glyph(&a);
  const s_font_glyph* held = font->glyph('a');
  a.advance = 70;
  font->add_glyph(&a);
  // 256 codes from 0x400 to 0x4FF; the pointer taken before must survive all these insertions.
  for (int code = 0x400; code < 0x500; ++code) { // a whole alphabet more
    const s_font_glyph more{code, 0, 0, 1, 1, 1, 1, 1, 0, 0};
    font->add_glyph(&more);
  }
  // A null glyph is ignored.
  font->add_glyph(nullptr);
  EXPECT_EQ(font->glyph('a'), held);
  EXPECT_EQ(held->advance, 70);
  EXPECT_EQ(held->atlas_height, 4);

  font->set_ascent(11);
  font->set_descent(4);
  font->set_leading(2.5f);
  font->set_name("sys_font");
  // Line height is ascent plus descent plus leading: 11 + 4 + 2.5 = 17.5.
  EXPECT_EQ(font->line_height(), 17.5f);
  EXPECT_EQ(font->ascent(), 11);
  EXPECT_EQ(font->descent(), 4);
  EXPECT_EQ(font->leading(), 2.5f);
  EXPECT_STREQ(font->name(), "sys_font");
  // A null name reads back as the empty string.
  font->set_name(nullptr);
  EXPECT_STREQ(font->name(), "");
  font->release();
}

// The font adds one reference per distinct atlas it holds, drops it when the atlas is replaced or
// cleared, and drops the rest on its own release.
TEST(graphics_font, atlases_are_held_with_a_reference) {
  i_bitmap* text = new s_fake_bitmap(64, 16);
  i_bitmap* outline = new s_fake_bitmap(64, 16);
  i_font* font = create_font();
  EXPECT_EQ(font->set_text_bitmap(text), text);
  EXPECT_EQ(font->set_text_bitmap(text), text); // the same again: still one reference
  // Two references: the test's own and the font's single one.
  EXPECT_EQ(text->ref_count(), 2);
  EXPECT_EQ(font->set_outline_bitmap(outline), outline);
  EXPECT_EQ(font->text_bitmap(), text);
  EXPECT_EQ(font->outline_bitmap(), outline);
  EXPECT_EQ(font->set_outline_bitmap(nullptr), nullptr);
  EXPECT_EQ(outline->ref_count(), 1);
  EXPECT_EQ(font->outline_bitmap(), nullptr);

  // Replacing the text atlas releases the old one, so text falls back to the test's reference
  // alone.
  font->set_text_bitmap(outline);
  EXPECT_EQ(text->ref_count(), 1);
  font->release();
  // The font's release drops its reference to outline, leaving only the test's.
  EXPECT_EQ(outline->ref_count(), 1);
  text->release();
  outline->release();
}
