// The tab control: tabs sized by their captions, which page shows, who hears
// of a switch, clicks on tabs and beside them, and what it draws.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "panelset/controls/s_gui_tab_ctrl.h"
#include "panelset/tests/controls/probe_ctrl.h"
#include "platform/utf16.h"
#include "tests/support/fixed_font.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A tab control that notes every switch it hears of into the journal.
class s_noting_tabs final : public s_gui_tab_ctrl<i_gui_tab_ctrl> {
public:
  // Holds a reference to the fixture's journal, which is declared before the control and so
  // outlives it.
  explicit s_noting_tabs(s_journal& journal) : m_journal(journal) {}
  // Notes the switch before forwarding to the base, so in the journal the note comes before
  // anything the base call does to the page. For example, "tab two taken" precedes "two.visible
  // true", and "tab one left" precedes "one.visible false".
  void on_tab_selection(const wchar_t* name, bool selected, i_gui_ctrl* page) override {
    m_journal.push_back("tab " + s_platform::to_utf8(name) + (selected ? " taken" : " left"));
    s_gui_tab_ctrl::on_tab_selection(name, selected, page);
  }
  // Replaces the base handler without calling it, so a finished switch shows up only as the single
  // "tab changed" entry.
  void on_tab_changed() override { m_journal.push_back("tab changed"); }

private:
  // Not owned; it must stay alive as long as the control can hear of a switch.
  s_journal& m_journal;
};

// A 400 x 300 control with a font of 10 x 16 letters: a caption of n letters
// is 10n wide, so its tab is 10n + 20.
class panelset_tab_ctrl : public ::testing::Test {
protected:
  // Names the three probes and the atlas on the recording surface so its lines read "atlas" rather
  // than an unnamed bitmap. The control gets the font before any tab is added, so every caption is
  // laid out with it.
  panelset_tab_ctrl() {
    for (auto* p : {&one, &two, &three})
      p->name_on(surface);
    surface.name(atlas, "atlas");
    tabs.set_font(font);
  }
  // Empties the row first, letting the pages go while the probes still exist. Then the font is
  // released before the atlas it was created on.
  ~panelset_tab_ctrl() override {
    tabs.remove_all_tabs();
    font->release();
    atlas->release();
  }
  // The captions of 6, 4 and 2 letters give tabs 80, 60 and 40 wide at a 400 x 300 size. The
  // journal is cleared because adding the first tab already selects it and notes that.
  void add_three() {
    ASSERT_TRUE(tabs.add_tab(L"one", L"ABCDEF", &one));
    ASSERT_TRUE(tabs.add_tab(L"two", L"ABCD", &two));
    ASSERT_TRUE(tabs.add_tab(L"three", L"AB", &three));
    tabs.set_size(400, 300);
    journal.clear();
  }
  // Returns whatever the control reports for the press, which the click test reads as "handled".
  bool ldown(int x, int y) {
    const s_point p{x, y};
    return tabs.on_lbutton_down(&p, mk_lbutton);
  }

  // Declared first so the probes and the control, which push into it, are all destroyed before it.
  s_journal journal;
  s_probe one{"one", journal};
  s_probe two{"two", journal};
  s_probe three{"three", journal};
  // Raw pointers released by hand in the destructor rather than by a member's own destructor.
  s_fake_bitmap* atlas = new s_fake_bitmap(256, 16);
  // The font covers only the letters A to F and the dot, each 10 x 16, drawn from the atlas.
  s_graph::i_font* font = create_fixed_font(L"ABCDEF.", 10, 16, atlas);
  s_noting_tabs tabs{journal};
  s_recording_surface surface;
};

TEST_F(panelset_tab_ctrl, tabs_hang_below_the_body_each_as_wide_as_its_caption_and_5_pixels_into_the_last) {
  add_three();
  ASSERT_EQ(tabs.tabs().size(), 3u);
  // The row starts 5 in and sits at y 278 = 300 - 22. Each tab starts 5 before the previous one
  // ends: 5 + 80 - 5 = 80, then 80 + 60 - 5 = 135.
  EXPECT_EQ(rect_text(tabs.tabs()[0].rect), "5 278 80 22");
  EXPECT_EQ(rect_text(tabs.tabs()[1].rect), "80 278 60 22");
  EXPECT_EQ(rect_text(tabs.tabs()[2].rect), "135 278 40 22");
  // Each caption starts 7 pixels into its tab, centred in the tab's first 20
  // pixels of height.
  for (const s_tab_entry& tab : tabs.tabs()) {
    // Bounds are read only after update_bounds, so they reflect the latest layout.
    tab.text->update_bounds();
    const s_graph::s_rectf b = tab.text->bounds();
    EXPECT_EQ(b.x, float(tab.rect.x + 7));
    // 278 plus (20 - 16) / 2 = 280 for letters 16 high.
    EXPECT_EQ(b.y, 280.f);
  }
  // A new caption lays the row out again.
  tabs.set_tab_caption(L"one", L"AB");
  // With "one" down to 2 letters its tab is 40, so tab two starts at 5 + 40 - 5 = 40.
  EXPECT_EQ(rect_text(tabs.tabs()[1].rect), "40 278 60 22");
  // A name no tab has changes nothing; the row keeps the previous layout.
  tabs.set_tab_caption(L"nobody", L"ABCDEF");
  EXPECT_EQ(rect_text(tabs.tabs()[1].rect), "40 278 60 22");
}

// The y of every quad's top: one value per line of the caption.
std::vector<float> line_tops(s_graph::i_text& text) {
  // Counts lines by collapsing consecutive quads that share a top, so quads on one line count
  // once. A line returned to later, after another, would count again. The loop ends when
  // get_quad_corners reports no quad at index i.
  std::vector<float> tops;
  float corners[8];
  // corners holds four x,y pairs; index 3 is the y of the second corner.
  for (unsigned i = 0; text.get_quad_corners(corners, i); ++i)
    if (tops.empty() || tops.back() != corners[3])
      tops.push_back(corners[3]);
  return tops;
}

TEST_F(panelset_tab_ctrl, a_caption_of_several_words_stays_on_one_line_and_whole_where_the_row_has_room) {
  // 14 letters and 3 blanks: 155 pixels at full size.
  ASSERT_TRUE(tabs.add_tab(L"one", L"ABCD EF ABC DEFAB", &one));
  ASSERT_TRUE(tabs.add_tab(L"two", L"AB", &two));
  tabs.set_size(400, 300);
  const s_tab_entry& tab = tabs.tabs()[0];
  EXPECT_EQ(line_tops(*tab.text).size(), 1u) << "never wrapped";
  EXPECT_EQ(s_platform::to_utf8(tab.text->text()), "ABCD EF ABC DEFAB") << "whole, not cut";
  tab.text->update_bounds();
  const s_graph::s_rectf b = tab.text->bounds();
  EXPECT_GE(b.x, float(tab.rect.x));
  EXPECT_LE(b.x + b.width, float(tab.rect.x + tab.rect.width));
  // 155 + 20 = 175 wide, starting at 5.
  EXPECT_EQ(rect_text(tab.rect), "5 278 175 22");
  // The next tab overlaps this one by 5: it starts at 5 + 175 - 5 = 175.
  EXPECT_EQ(rect_text(tabs.tabs()[1].rect), rect_text({tab.rect.x + tab.rect.width - 5, 278, 40, 22}));
}

// Any captions in a control of any width: each stays on one line inside its
// tab, the row ends inside the control where the least scale lets it, and
// where the whole captions leave the row room (5 pixels before it, 20 a
// tab, 5 shared at each joint, 1 for the last edge) every caption is shown
// whole at full size. Letters are 10 pixels, blanks 5.
RC_GTEST_FIXTURE_PROP(panelset_tab_ctrl, every_caption_is_whole_where_the_row_has_room, ()) {
  // rapidcheck's inRange leaves out its upper bound, so n is 1 to 5 and the width is 60 to 1399.
  const int n = *rc::gen::inRange(1, 6);
  const int width = *rc::gen::inRange(60, 1400);
  std::vector<std::wstring> captions;
  int natural = 0;
  for (int i = 0; i < n; ++i) {
    // Captions may be empty or all blanks, and have no upper length, so some rows must shrink.
    const std::string c = *rc::gen::container<std::string>(rc::gen::element('A', 'B', 'C', 'D', ' '));
    std::wstring caption(c.begin(), c.end());
    captions.push_back(caption);
    for (wchar_t ch : caption)
      natural += ch == L' ' ? 5 : 10;
    RC_LOG() << "tab " << i << ": \"" << c << "\"\n";
  }
  RC_LOG() << "control " << width << " wide\n";
  // Tabs past the third get no page, so a tab without a page must still lay out.
  s_probe* pages[] = {&one, &two, &three};
  // Starts from an empty row whatever the fixture already holds.
  tabs.remove_all_tabs();
  for (int i = 0; i < n; ++i)
    RC_ASSERT(tabs.add_tab((L"t" + std::to_wstring(i)).c_str(), captions[size_t(i)].c_str(),
                           i < 3 ? pages[i] : nullptr));
  tabs.set_size(width, 300);
  // The row needs room for every whole caption. For example, n = 2 with 100 pixels of captions
  // needs 5 + 100 + 40 - 5 + 1 = 141, so a 140-pixel control has no room.
  const bool room = 5 + natural + 20 * n - 5 * (n - 1) + 1 <= width;
  for (int i = 0; i < n; ++i) {
    const s_tab_entry& tab = tabs.tabs()[size_t(i)];
    // An empty caption has no quads, so neither its line count nor its bounds can be checked.
    if (captions[size_t(i)].empty())
      continue;
    RC_ASSERT(line_tops(*tab.text).size() == 1u);
    tab.text->update_bounds();
    const s_graph::s_rectf b = tab.text->bounds();
    RC_ASSERT(b.x >= float(tab.rect.x));
    // The 0.01 allows for rounding when a caption is drawn at a reduced scale.
    RC_ASSERT(b.x + b.width <= float(tab.rect.x + tab.rect.width) + 0.01f);
    if (room)
      RC_ASSERT(std::wstring(tab.text->text()) == captions[size_t(i)]);
  }
  // The end of the row is checked only when the formula says it fits at full size.
  if (room) {
    const s_rect& last = tabs.tabs().back().rect;
    RC_ASSERT(last.x + last.width <= width);
  }
}

TEST_F(panelset_tab_ctrl, a_row_wider_than_the_control_narrows_its_longest_captions_to_fit) {
  ASSERT_TRUE(tabs.add_tab(L"one", L"AB", &one));
  ASSERT_TRUE(tabs.add_tab(L"two", L"ABCDEFABC", &two));
  ASSERT_TRUE(tabs.add_tab(L"three", L"ABCDEFAB", &three));
  tabs.set_size(400, 300);
  // Captions of 2, 9 and 8 letters give tabs of 40, 110 and 100. The third starts at 5 + 40 - 5 +
  // 110 - 5 = 145 and ends at 245, past a 200-wide control.
  EXPECT_EQ(rect_text(tabs.tabs()[2].rect), "145 278 100 22") << "room enough: as wide as the captions";
  tabs.set_size(200, 300);
  const auto& row = tabs.tabs();
  EXPECT_EQ(rect_text(row[0].rect), "5 278 40 22") << "a short caption keeps its width";
  const s_rect& last = row[2].rect;
  EXPECT_LE(last.x + last.width, 200) << "the last tab ends inside the control";
  for (const s_tab_entry& tab : row) {
    tab.text->update_bounds();
    EXPECT_LE(tab.text->bounds().x + tab.text->bounds().width, float(tab.rect.x + tab.rect.width));
    EXPECT_EQ(line_tops(*tab.text).size(), 1u);
  }
  // Narrowing is not kept: a wider size lays the row out from the full captions again.
  tabs.set_size(400, 300);
  EXPECT_EQ(rect_text(tabs.tabs()[2].rect), "145 278 100 22") << "and back when there is room";
}

TEST_F(panelset_tab_ctrl, the_first_tab_shows_its_page_and_a_switch_is_heard_once) {
  EXPECT_TRUE(tabs.add_tab(L"one", L"ABCDEF", &one));
  // The first tab is selected as it is added. Its page is hidden before the switch, shown during
  // it, and the switch ends with one "tab changed".
  EXPECT_THAT(journal, ElementsAre("one.visible false", "tab one taken", "one.visible true", "tab changed"));
  EXPECT_TRUE(tabs.add_tab(L"two", L"ABCD", &two));
  // The duplicate is refused without touching its page: three gets no parent and two, not
  // selected, stays hidden.
  EXPECT_FALSE(tabs.add_tab(L"two", L"ABCDEF", &three)) << "a name is taken once";
  EXPECT_FALSE(two.is_visible());
  EXPECT_EQ(three.get_parent(), nullptr);
  EXPECT_TRUE(tabs.is_tab_selected(L"one"));
  EXPECT_EQ(tabs.get_selected_name(), L"one");

  journal.clear();
  tabs.select_tab(L"one");
  tabs.select_tab(L"nobody");
  EXPECT_THAT(journal, IsEmpty()) << "the current tab or a name no tab has";
  // Cleared here so the check after the switch shows that the switch itself asked for a repaint.
  tabs.reset_invalidated();
  tabs.select_tab(L"two");
  EXPECT_THAT(journal, ElementsAre("tab one left", "one.visible false", "tab two taken", "two.visible true",
                                   "tab changed"));
  EXPECT_TRUE(tabs.is_invalidated());
  EXPECT_FALSE(tabs.is_tab_selected(L"one"));
  EXPECT_EQ(tabs.get_selected_index(), 1);

  journal.clear();
  // Selecting the current index reports success but causes no events. Index 2 is past the two
  // tabs, and unsigned(-1) is refused as out of range.
  EXPECT_TRUE(tabs.select_index(1)) << "the current tab";
  EXPECT_FALSE(tabs.select_index(2));
  EXPECT_FALSE(tabs.select_index(unsigned(-1)));
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_TRUE(tabs.select_index(0));
  EXPECT_EQ(tabs.get_selected_name(), L"one");
}

TEST_F(panelset_tab_ctrl, a_click_on_another_tab_switches_anything_else_reaches_the_page) {
  add_three();
  // Tab two spans x 80 to 140 and y 278 to 300.
  EXPECT_TRUE(ldown(100, 290)) << "on tab two";
  EXPECT_EQ(tabs.get_selected_name(), L"two");
  // The press that switches tabs is consumed by the control and never reaches the new page.
  EXPECT_FALSE(two.is_pressed());
  // Without frame borders the page reaches down to the tabs' top 2 pixels.
  tabs.set_frame_skin(nullptr, 0, 0, 0, 0, nullptr);
  // Resized again so the pages are laid out with the borders gone.
  tabs.set_size(400, 300);
  journal.clear();
  // The page, at the origin, gets the press at its own coordinates, 100,279, first being
  // activated.
  EXPECT_TRUE(ldown(100, 279)) << "the selected tab, over the page";
  EXPECT_TRUE(ldown(300, 279)) << "beside the tabs";
  // Below the body and on no tab, the press is not handled and the page is deactivated.
  EXPECT_FALSE(ldown(300, 290)) << "beside the tabs, below the page";
  EXPECT_THAT(journal, ElementsAre("two.activate", "two.ldown 100,279", "two.activate", "two.ldown 300,279",
                                   "two.deactivate"));
  EXPECT_EQ(tabs.get_selected_name(), L"two");
}

TEST_F(panelset_tab_ctrl, pages_fill_the_body_inside_the_frame_borders) {
  add_three();
  s_fake_bitmap* skin = new s_fake_bitmap(32, 32);
  const s_rect whole{0, 0, 32, 32};
  tabs.set_frame_skin(skin, 4, 4, 4, 4, &whole);
  tabs.set_size(400, 300);
  // Borders of 4 on each side: 400 - 8 = 392 wide, 280 - 8 = 272 high, the body ending 2 pixels
  // into the tabs at 278.
  EXPECT_EQ(rect_text(*one.get_rect()), "4 4 392 272");
  EXPECT_EQ(rect_text(*three.get_rect()), "4 4 392 272");
  // A control too small for its frame gives its pages no size at all.
  tabs.set_size(6, 20);
  EXPECT_EQ(one.get_width(), 0);
  EXPECT_EQ(one.get_height(), 0);
  // Drops the test's own reference; the control keeps whatever it holds.
  skin->release();
}

TEST_F(panelset_tab_ctrl, without_skins_the_body_is_a_rounded_gradient_with_the_selected_tab_over_it) {
  const tpl_s_color<uint8_t> active{1, 1, 1, 255}, inactive{2, 2, 2, 255};
  // Set before the tabs are added, so every caption uses these colours.
  tabs.set_text_colors(&active, &inactive);
  add_three();
  tabs.select_tab(L"two");
  tabs.draw(&surface);
  // Every tab is drawn with the inactive text colour: unselected tabs filled 100s, the selected
  // one 200s, then the body. The selected tab is then redrawn over the body with the active
  // colour, one quad per letter.
  EXPECT_THAT(
      surface.lines(),
      ElementsAre("fill_round_bottom(rect 5 278 80 22, 0.1, rgba 100 100 100 255)",
                  "draw_round_bottom(rect 5 278 80 22, 0.1, rgba 50 50 50 255, 1, true)",
                  "draw_quads(atlas, 6 quads, rgba 2 2 2 255)",
                  "fill_round_bottom(rect 80 278 60 22, 0.1, rgba 200 200 200 255)",
                  "draw_round_bottom(rect 80 278 60 22, 0.1, rgba 50 50 50 255, 1, true)",
                  "draw_quads(atlas, 4 quads, rgba 2 2 2 255)",
                  "fill_round_bottom(rect 135 278 40 22, 0.1, rgba 100 100 100 255)",
                  "draw_round_bottom(rect 135 278 40 22, 0.1, rgba 50 50 50 255, 1, true)",
                  "draw_quads(atlas, 2 quads, rgba 2 2 2 255)",
                  "fill_round_rect(rect 0 0 400 280, 5, 0.1, rgba 100 100 100 255, rgba 200 200 200 255)",
                  "draw_round_rect(rect 0 0 400 280, 5, 0.1, rgba 50 50 50 255, 1, true)",
                  "fill_round_bottom(rect 80 278 60 22, 0.1, rgba 200 200 200 255)",
                  "draw_round_bottom(rect 80 278 60 22, 0.1, rgba 50 50 50 255, 1, true)",
                  "draw_quads(atlas, 4 quads, rgba 1 1 1 255)"));
}

TEST_F(panelset_tab_ctrl, with_skins_the_left_half_dresses_the_other_tabs_and_the_right_half_the_selected) {
  s_fake_bitmap* skin = new s_fake_bitmap(150, 23);
  surface.name(skin, "tab");
  const s_rect strip{0, 0, 150, 23};
  // The skin is 150 wide, so each half is 75. Each of the two end pieces takes 8 of a half,
  // leaving 59 for the stretched middle.
  tabs.set_tab_skin(skin, 8, 8, 0, 23, &strip);
  add_three();
  tabs.draw(&surface);
  const auto drawn = surface.lines({e_surface_op::draw_bitmap});
  // 3 pieces for each of 3 tabs, then 3 for the selected tab over the body.
  ASSERT_EQ(drawn.size(), 12u) << "three tabs, then the selected one again";
  // A bottom strip of three pieces: the right end, the left end, the middle.
  EXPECT_THAT(std::vector<std::string>(drawn.begin(), drawn.begin() + 6),
              ElementsAre("draw_bitmap(tab, rect 77 277 8 23, rect 142 0 8 23, rgba 255 255 255 255)",
                          "draw_bitmap(tab, rect 5 277 8 23, rect 75 0 8 23, rgba 255 255 255 255)",
                          "draw_bitmap(tab, rect 13 277 64 23, rect 83 0 59 23, rgba 255 255 255 255)",
                          "draw_bitmap(tab, rect 132 277 8 23, rect 67 0 8 23, rgba 255 255 255 255)",
                          "draw_bitmap(tab, rect 80 277 8 23, rect 0 0 8 23, rgba 255 255 255 255)",
                          "draw_bitmap(tab, rect 88 277 44 23, rect 8 0 59 23, rgba 255 255 255 255)"));
  // With a tab skin, no rounded fill is drawn for any tab.
  EXPECT_EQ(surface.count(e_surface_op::fill_round_bottom), 0u);
  skin->release();
}

TEST_F(panelset_tab_ctrl, removing_every_tab_hides_the_page_lets_the_pages_go_and_draws_nothing) {
  add_three();
  // One reference is the probe's own, one is the control's.
  EXPECT_EQ(one.ref_count(), 2);
  tabs.remove_all_tabs();
  EXPECT_FALSE(one.is_visible());
  EXPECT_EQ(one.ref_count(), 1);
  EXPECT_EQ(three.ref_count(), 1);
  EXPECT_EQ(tabs.get_ctrls_count(), 0);
  EXPECT_EQ(tabs.get_selected_index(), -1);
  EXPECT_EQ(tabs.get_selected_name(), L"");
  // Forgets earlier calls so the counts cover only this paint.
  surface.forget();
  tabs.paint(&surface);
  EXPECT_EQ(surface.count(e_surface_op::fill_round_rect) + surface.count(e_surface_op::draw_quads), 0u);
  // A page removed by hand no longer belongs to its tab.
  ASSERT_TRUE(tabs.add_tab(L"one", L"AB", &one));
  tabs.remove_ctrl(&one);
  // The tab stays in the row, but with its page pointer cleared.
  EXPECT_EQ(tabs.tabs()[0].page, nullptr);
}

} // namespace
