// Where the one-value panels draw their texts: at the widths the side strip
// gives them and in the fonts the application sets (the value font of the
// side's position panel twice the caption font), the widest values keep to
// the panel and never cover the caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "language/english/s_english_lang.h"
#include "panelset/panel_factories.h"
#include "panelset/panels/s_gui_coord_panel.h"
#include "panelset/panels/s_gui_number_panel.h"
#include "panelset/panels/s_gui_time_panel.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_test::e_surface_op;

namespace {

constexpr const wchar_t* layout_glyphs = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:-.\u00b0";

// A bounding box in float pixels; right and bottom are the largest corner coordinates, not widths.
struct s_text_box {
  float left, top, right, bottom;
};

// Strict comparisons, so boxes that only share an edge (one ending at x=100, the next starting at
// 100) do not count as overlapping.
bool texts_overlap(const s_text_box& a, const s_text_box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rectangle of every text drawn, in the painted control's coordinates.
std::vector<s_text_box> drawn_texts(const s_test::s_recording_surface& surface) {
  std::vector<s_text_box> texts;
  std::vector<s_graph::s_pointf> saved;
  // The accumulated offset of the current origin. Only translations move it, and every other
  // matrix operation falls through to default.
  s_graph::s_pointf at{0, 0};
  for (const s_test::s_surface_call& call : surface.calls()) {
    switch (call.op) {
    // A push saves the offset and the matching pop restores it, mirroring the surface's matrix
    // stack.
    case e_surface_op::push_matrix: saved.push_back(at); break;
    case e_surface_op::pop_matrix:
      at = saved.back();
      saved.pop_back();
      break;
    case e_surface_op::load_identity: at = {0, 0}; break;
    case e_surface_op::translate:
      at.x += float(call.args[0].number);
      at.y += float(call.args[1].number);
      break;
    case e_surface_op::draw_quads: {
      // Starts inverted so that the first corner sets all four sides; a call with no quads stays
      // inverted and is dropped below.
      s_text_box box{1e9f, 1e9f, -1e9f, -1e9f};
      for (const s_graph::s_glyph_quad& quad : surface.quads(call.args[1]))
        for (const s_graph::s_pointf& corner : quad.corner) {
          box.left = std::min(box.left, at.x + corner.x);
          box.right = std::max(box.right, at.x + corner.x);
          box.top = std::min(box.top, at.y + corner.y);
          box.bottom = std::max(box.bottom, at.y + corner.y);
        }
      if (box.left <= box.right)
        texts.push_back(box);
      break;
    }
    default: break;
    }
  }
  return texts;
}

// One panel kind: how to make it, how to dress it, its height, and each width it is painted at.
struct s_layout_row {
  const char* name;
  // Called once per width, so every width gets a fresh panel.
  std::function<i_gui_window*()> make;
  // Fonts, caption and the widest value the panel shows.
  std::function<void(i_gui_window*, s_graph::i_font* small, s_graph::i_font* large)> dress;
  int height;
  std::vector<int> widths;
};

// The number panels: caption from the English texts, value set as the
// dispatcher would leave it.
template <class T, class I>
s_layout_row number_layout_row(const char* name, I* (*factory)(), const wchar_t* value,
                               std::vector<int> widths) {
  auto make = [factory]() -> i_gui_window* { return factory(); };
  // The large font is ignored, since number panels get only the small one. dynamic_cast to a
  // reference throws std::bad_cast if the factory's panel is not a T.
  auto dress = [value](i_gui_window* w, s_graph::i_font* small, s_graph::i_font*) {
    auto& panel = dynamic_cast<T&>(*w);
    s_resources::s_english_lang english;
    panel.set_fonts(small, nullptr);
    panel.update_texts(&english);
    // Runs after update_texts, so the caption comes from the English texts before the value is
    // set.
    panel.sync_labels();
    panel.set_value_text(value);
  };
  // Every number panel is 40 pixels high.
  return {name, make, dress, 40, std::move(widths)};
}

// one_line 0 gives the two-line value in the large font, and 1 gives the one-line value in the
// small font.
s_layout_row coord_layout_row(const char* name, unsigned char one_line, int height, std::vector<int> widths) {
  auto make = [one_line]() -> i_gui_window* { return create_coord_panel(one_line); };
  auto dress = [one_line](i_gui_window* w, s_graph::i_font* small, s_graph::i_font* large) {
    auto& panel = dynamic_cast<s_gui_coord_panel&>(*w);
    panel.set_caption_font(small);
    panel.set_value_font(one_line ? small : large);
    panel.set_caption_text(L"LAT\nLON");
    panel.sync_labels();
    // The newline splits latitude and longitude onto two lines; the one-line form puts a space
    // between them.
    panel.set_value_text(one_line ? L"69\u00b038.953N 118\u00b057.319E"
                                  : L"69\u00b038.953N\n118\u00b057.319E");
  };
  return {name, make, dress, height, std::move(widths)};
}

// The full-width panels of the side strip are 208 wide, speed and heading
// share a row; 200 is a narrower strip's.
std::vector<s_layout_row> layout_rows() {
  // Half widths are speed's and heading's share of the strip row, 104 of 208 and 100 of 200.
  const std::vector<int> full{200, 208}, half{100, 104};
  return {
      number_layout_row<s_gui_time_panel>("time", create_time_panel, L"12:30:05 24-06-21", full),
      number_layout_row<s_gui_speed_panel>("speed", create_speed_panel, L"12.3KT", half),
      number_layout_row<s_gui_heading_panel>("heading", create_heading_panel, L"274.5\u00b0", half),
      number_layout_row<s_gui_temperature_echo_panel>("water temperature", create_temperature_echo_panel,
                                                      L"-12.5 \u00b0C", full),
      number_layout_row<s_gui_temperature_trawl_panel>("trawl temperature", create_temperature_trawl_panel,
                                                       L"-12.5 \u00b0C", full),
      number_layout_row<s_gui_depth_trawl_panel>("trawl depth", create_depth_trawl_panel, L"1212.4 M", full),
      coord_layout_row("position, two lines", 0, 85, full),
      coord_layout_row("position, one line", 1, 40, {200, 210}),
  };
}

// Both fonts are built on one atlas and released before it.
class panelset_value_layout : public ::testing::Test {
protected:
  ~panelset_value_layout() override {
    small->release();
    large->release();
    atlas->release();
  }

  s_test::s_fake_bitmap* atlas = new s_test::s_fake_bitmap(1024, 64);
  // As wide and high as the theme's 18 and 36 pixel fonts.
  s_graph::i_font* small = s_test::create_fixed_font(layout_glyphs, 10, 18, atlas);
  s_graph::i_font* large = s_test::create_fixed_font(layout_glyphs, 20, 36, atlas);
  // Reused for every panel, so it is cleared before each paint.
  s_test::s_recording_surface surface{640, 480};
};

TEST_F(panelset_value_layout, values_stay_inside_the_panel_and_off_the_caption) {
  for (const s_layout_row& row : layout_rows())
    for (int width : row.widths) {
      SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(width));
      i_gui_window* panel = row.make();
      ASSERT_NE(panel, nullptr);
      panel->set_size(width, row.height);
      row.dress(panel, small, large);
      // Drops the previous panel's calls, so drawn_texts sees only this paint.
      surface.forget();
      panel->paint(&surface);
      const std::vector<s_text_box> texts = drawn_texts(surface);
      // The one-line position panel is expected to draw a single text; every other panel draws a
      // caption and a value.
      EXPECT_EQ(texts.size(), row.name == std::string("position, one line") ? 1u : 2u);
      for (const s_text_box& text : texts) {
        // Edges may touch the panel's border: bounds are checked inclusively, from 0 to width and
        // 0 to height.
        EXPECT_GE(text.left, 0);
        EXPECT_LE(text.right, float(width));
        EXPECT_GE(text.top, 0);
        EXPECT_LE(text.bottom, float(row.height));
      }
      // Each pair is compared once.
      for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(texts_overlap(texts[i], texts[j]))
              << "text " << i << " (" << texts[i].left << ".." << texts[i].right << ") covers text " << j
              << " (" << texts[j].left << ".." << texts[j].right << ")";
      // Releases the panel made for this width before the next width makes another.
      panel->i_ref::release();
    }
}

} // namespace
