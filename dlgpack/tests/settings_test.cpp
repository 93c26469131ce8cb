// The settings panel: its pages from the registry as tabs, which page shows,
// what reaches the pages, the close box, the window's end, and how the
// panel scrolls.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <algorithm>

#include "dlgpack/framework/settings.h"
#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/recorder_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_runner;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

// The templates of the registered pages in tab order, as each page makes
// its window: the pages the panel should make.
std::vector<int> registered_templates() {
  std::vector<int> out;
  s_fake_runner runner;
  for (int tab = 0; tab < settings_tab_count; ++tab)
    if (t_page_factory factory = s_page_registry::at(tab)) {
      s_fake_view scratch;
      std::unique_ptr<CBaseDlg> page = factory({false, &runner, L"quorle"});
      if (page && page->create_page(scratch, 0)) {
        out.push_back(scratch.children.at(0).template_id);
        page->destroy_page(scratch);
      }
    }
  return out;
}

// Where the page of a template is among the registered ones.
size_t index_of(int template_id) {
  const std::vector<int> templates = registered_templates();
  return size_t(std::find(templates.begin(), templates.end(), template_id) - templates.begin());
}

class settings_panel : public testing::Test {
protected:
  settings_panel() { panel.set_context({false, &runner, L"quorle"}); }
  ~settings_panel() override { view.close(); }

  void open() { panel.open(view); }
  s_fake_view& page_view(size_t i) { return *static_cast<s_fake_view*>(panel.pages().at(i)->view()); }
  std::vector<bool> shown() {
    std::vector<bool> out;
    for (size_t i = 0; i < panel.pages().size(); ++i)
      out.push_back(page_view(i).window_visible);
    return out;
  }

  s_fake_runner runner;
  CSettings panel;
  s_fake_view view{&panel};
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
};

TEST(page_registry, takes_one_page_a_tab) {
  const t_page_factory any = [](const s_page_context&) -> std::unique_ptr<CBaseDlg> { return nullptr; };
  EXPECT_FALSE(s_page_registry::add(tab_about, any)); // taken by the about page
  EXPECT_FALSE(s_page_registry::add(e_settings_tab(settings_tab_count), any));
  EXPECT_FALSE(s_page_registry::add(e_settings_tab(-1), any));
  EXPECT_EQ(s_page_registry::at(settings_tab_count), nullptr);
  EXPECT_NE(s_page_registry::at(tab_velocity), nullptr);
}

TEST_F(settings_panel, pages_are_made_in_tab_order_below_their_tabs_and_the_first_is_shown) {
  open();
  const std::vector<int> templates = registered_templates();
  const int count = int(templates.size());
  EXPECT_THAT(templates, testing::IsSupersetOf({7013, 7015, 7017, 7018, 7020}));
  EXPECT_EQ(templates.back(), 7020); // the about page last
  ASSERT_EQ(panel.pages().size(), templates.size());
  std::vector<int> made;
  for (const auto& child : view.children) {
    made.push_back(child.template_id);
    EXPECT_EQ(child.parent_id, CSettings::id_tabs);
  }
  EXPECT_EQ(made, templates);
  ASSERT_EQ(view.tab_count(CSettings::id_tabs), count);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(view[CSettings::id_tabs].tabs[size_t(i)].text, L"temp");
    EXPECT_EQ(view.tab_data(CSettings::id_tabs, i), i + 1);
    // x 4, y the tabs' top + bottom: 0 + 20 in the fake's one row of tabs.
    EXPECT_EQ(page_view(size_t(i)).window_x, 4);
    EXPECT_EQ(page_view(size_t(i)).window_y, s_fake_view::tab_height);
  }
  EXPECT_EQ(panel.current(), panel.pages()[0].get());
  std::vector<bool> first_only(templates.size(), false);
  first_only[0] = true;
  EXPECT_EQ(shown(), first_only);
}

TEST_F(settings_panel, a_page_that_cannot_be_made_ends_the_making_and_none_is_shown) {
  view.refused_templates = {7017};
  open();
  // The pages before the recorder's; the about page is not made.
  const size_t before = index_of(7017);
  ASSERT_GE(before, 1u);
  ASSERT_EQ(panel.pages().size(), before);
  EXPECT_EQ(view.tab_count(CSettings::id_tabs), int(before));
  EXPECT_EQ(view.children.size(), before);
  EXPECT_EQ(panel.current(), nullptr);
  EXPECT_EQ(shown(), std::vector<bool>(before, false));

  // Selecting a tab with no page current shows that page only.
  view.click_row(CSettings::id_tabs, int(before - 1));
  std::vector<bool> last_only(before, false);
  last_only.back() = true;
  EXPECT_EQ(shown(), last_only);
}

// Tabs that wrap to more rows push every page below the last row, with the
// gap above the first row below it too: the pages never cover a tab. The
// rows change with the tabs' texts and with the panel's width.
TEST_F(settings_panel, pages_sit_below_every_row_of_tabs) {
  const auto page_tops = [this] {
    std::vector<int> tops;
    for (size_t i = 0; i < panel.pages().size(); ++i)
      tops.push_back(page_view(i).window_y);
    return tops;
  };
  const auto all_at = [this](int y) { return std::vector<int>(panel.pages().size(), y); };
  constexpr int h = s_fake_view::tab_height;
  view.tab_top = 2;
  view.tabs_per_row = 3;
  open();
  const int rows = int(panel.pages().size() + 2) / 3;
  ASSERT_GE(rows, 2);
  EXPECT_EQ(page_tops(), all_at(2 + (2 + rows * h)));

  // New texts: the tabs' rows are counted again.
  view.tabs_per_row = 2;
  s_test::s_fake_language language;
  panel.update_texts(&language);
  const int more_rows = int(panel.pages().size() + 1) / 2;
  EXPECT_EQ(page_tops(), all_at(2 + (2 + more_rows * h)));
  // A wider panel: one row.
  view.tabs_per_row = 0;
  panel.place_pages();
  EXPECT_EQ(page_tops(), all_at(2 + (2 + h)));
  for (size_t i = 0; i < panel.pages().size(); ++i)
    EXPECT_EQ(page_view(i).window_x, 4);
}

TEST_F(settings_panel, selecting_a_tab_shows_its_page_alone) {
  open();
  const size_t count = panel.pages().size();
  for (size_t tab : {count - 1, count - 2}) {
    view.click_row(CSettings::id_tabs, int(tab));
    std::vector<bool> only(count, false);
    only[tab] = true;
    EXPECT_EQ(shown(), only) << tab;
  }
  view.click_row(CSettings::id_tabs, 17); // no such tab: nothing shown
  EXPECT_EQ(shown(), std::vector<bool>(count, false));
  EXPECT_EQ(panel.current(), nullptr);
}

TEST_F(settings_panel, the_close_box_asks_to_hide_through_the_kept_bundle) {
  std::vector<bool> asked;
  struct s_listener {
    std::vector<bool>* asked;
    void on(bool show) { asked->push_back(show); }
  } listener{&asked};
  subscribe(ctrl.s_settings_dlgt, &listener, &s_listener::on);
  open();
  panel.on_close_command(); // not connected: nothing
  panel.connect_delegates(&sounder, &ctrl);
  panel.on_close_command();
  panel.disconnect_delegates(&sounder, &ctrl);
  panel.on_close_command();
  EXPECT_THAT(asked, ElementsAre(false));
  EXPECT_FALSE(view.closed); // the window stays
}

TEST_F(settings_panel, pages_hear_the_bundles_while_connected_and_never_after_they_go) {
  open();
  panel.connect_delegates(&sounder, &ctrl);
  const size_t recorder = index_of(CRecorderDlg::template_id);
  ctrl.s_set_player_speed_dlgt.invoke(120);
  EXPECT_EQ(page_view(recorder)[CRecorderDlg::id_speed].text, L"120");

  // The window goes while connected: its pages leave the bundles first.
  view.close();
  EXPECT_TRUE(panel.pages().empty());
  ctrl.s_set_player_speed_dlgt.invoke(130); // no page left to call
  panel.disconnect_delegates(&sounder, &ctrl);

  // A window made again while connected has its pages connected at once.
  s_fake_view again(&panel);
  panel.connect_delegates(&sounder, &ctrl);
  panel.open(again);
  ctrl.s_set_player_speed_dlgt.invoke(140);
  EXPECT_EQ((*static_cast<s_fake_view*>(
                panel.pages()[index_of(CRecorderDlg::template_id)]->view()))[CRecorderDlg::id_speed]
                .text,
            L"140");
  panel.disconnect_delegates(&sounder, &ctrl);
  again.close();
}

TEST_F(settings_panel, texts_reach_every_page_its_tab_and_the_caption) {
  open();
  s_test::s_fake_language language;
  language.texts["log_velocity_settings"] = L"Sound velocity";
  panel.update_texts(&language);
  std::vector<std::wstring> tabs;
  for (const auto& tab : view[CSettings::id_tabs].tabs)
    tabs.push_back(tab.text);
  ASSERT_EQ(tabs.size(), panel.pages().size());
  EXPECT_EQ(tabs[index_of(7018)], L"Sound velocity");
  EXPECT_EQ(tabs[index_of(CRecorderDlg::template_id)], L"T:log_recorder_settings");
  EXPECT_EQ(tabs.back(), L"T:log_about_settings");
  EXPECT_EQ(view.title, L"T:loc_settings");
  EXPECT_EQ(page_view(index_of(CRecorderDlg::template_id))[CRecorderDlg::id_save_nav].text,
            L"T:loc_save_navigational_data");
}

// The pages need 521 pixels; a lower panel scrolls them.
TEST(settings_scroll, the_bar_shows_below_521_pixels_and_keeps_within_its_range) {
  s_settings_scroll scroll;
  scroll.resize(600);
  EXPECT_FALSE(scroll.bar_shown());
  scroll.resize(521);
  EXPECT_FALSE(scroll.bar_shown());
  scroll.resize(520);
  EXPECT_TRUE(scroll.bar_shown());
  EXPECT_EQ(scroll.range(), 1);

  scroll.resize(400);
  EXPECT_EQ(scroll.range(), 121);
  // Pages that need 1000 pixels in 300: a page is 300, a line 100.
  scroll.set_needed(1000);
  scroll.resize(300);
  EXPECT_EQ(scroll.range(), 700);
  using s = s_settings_scroll;
  const struct {
    s_settings_scroll::e_step step;
    int reported;
    int position;
  } steps[] = {
      {s::page_down, 0, 300}, {s::page_down, 0, 600}, {s::line_up, 0, 500}, {s::line_down, 0, 600},
      {s::thumb, 77, 77},     {s::page_up, 0, 0},     {s::bottom, 0, 700},  {s::line_down, 0, 700},
      {s::thumb, 500, 500},   {s::top, 0, 0},         {s::line_up, 0, 0},   {s::thumb, -3, 0},
  };
  for (const auto& step : steps)
    EXPECT_EQ(scroll.scroll(step.step, step.reported), step.position) << int(step.step);
  scroll.scroll(s::page_down, 0);
  scroll.resize(300); // a new size starts at the top
  EXPECT_EQ(scroll.position(), 0);
}

// The wheel over any height of panel and of pages: each notch moves the
// pages, never past either end, and a few notches from the top reach the
// bottom's page: the last control is in sight within notches_a_page per
// page the pages are longer than the panel, and one more.
RC_GTEST_PROP(settings_scroll, a_few_notches_of_the_wheel_go_through_a_page, ()) {
  const int needed = *rc::gen::inRange(521, 4000);
  const int client = *rc::gen::inRange(40, 1100);
  s_settings_scroll scroll;
  scroll.set_needed(needed);
  scroll.resize(client);
  RC_LOG() << "pages " << needed << " high in a panel " << client << " high\n";
  const int range = std::max(0, needed - client);
  RC_ASSERT(scroll.range() == range);
  const int pages = (range + client - 1) / client;
  int notches = 0;
  while (scroll.position() < range) {
    const int before = scroll.position();
    RC_LOG() << "a notch down from " << before << "\n";
    RC_ASSERT(scroll.wheel(-1) > before);
    RC_ASSERT(scroll.position() <= range);
    ++notches;
    RC_ASSERT(notches <= s_settings_scroll::notches_a_page * pages + 1);
  }
  RC_ASSERT(scroll.wheel(-3) == range);
  const auto turns = *rc::gen::container<std::vector<int>>(rc::gen::inRange(-5, 6));
  for (const int turn : turns) {
    const int before = scroll.position();
    RC_LOG() << "the wheel turned " << turn << " at " << before << "\n";
    const int after = scroll.wheel(turn);
    RC_ASSERT(after >= 0);
    RC_ASSERT(after <= range);
    if (turn > 0)
      RC_ASSERT(after < before || before == 0);
    if (turn < 0)
      RC_ASSERT(after > before || before == range);
  }
}

// Rows of tabs that push the lowest page's bottom past 521 pixels: the bar
// reaches it; a bottom above 521 still needs 521.
TEST(settings_scroll, a_page_pushed_lower_by_rows_of_tabs_stays_reachable) {
  struct s_case {
    int bottom, client, range;
  };
  const s_case cases[] = {{578, 600, 0}, {578, 578, 0}, {578, 577, 1}, {578, 400, 178}, {300, 400, 121}};
  for (const s_case& c : cases) {
    s_settings_scroll scroll;
    scroll.set_needed(c.bottom);
    scroll.resize(c.client);
    EXPECT_EQ(scroll.bar_shown(), c.range > 0) << c.bottom << " " << c.client;
    EXPECT_EQ(scroll.range(), c.range) << c.bottom << " " << c.client;
    EXPECT_EQ(scroll.scroll(s_settings_scroll::bottom, 0), c.range);
  }
}

} // namespace
