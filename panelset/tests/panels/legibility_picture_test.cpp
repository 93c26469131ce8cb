// What the operator reads on the main screen, measured in the pixels the
// built carbon theme draws on the headless window: tab captions on one line
// inside their tabs, each catch number inside its indicator, every text
// standing out from the skin under it in all four light variants, and a word
// space as wide as a word space.
//
// A text's ink is found by drawing the scene twice, the text once in a
// colour no skin has and once fully transparent: the pixels that differ are
// where the glyphs cover. The second frame holds the skin under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "language/english/s_english_lang.h"
#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/controls/s_gui_tab_ctrl.h"
#include "panelset/panel_factories.h"
#include "panelset/panels/s_gui_catch_trawl_panel.h"
#include "panelset/panels/s_gui_number_panel.h"
#include "platform/utf16.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/contrast.h"
#include "tests/support/theme_module.h"
#include "tools/picture/control_picture.h"

using namespace s_core;
using namespace s_core::s_gui;
using rgba = tpl_s_color<uint8_t>;

namespace {

const rgba marker{255, 0, 255, 255}, unseen{255, 0, 255, 0};
const char* const variant_names[] = {"day", "dusk", "night", "night inverse"};

struct s_pixel {
  int x, y;
};

// A canvas and the carbon theme in one variant.
class s_theme_canvas {
public:
  static constexpr int width = 440;
  static constexpr int height = 160;

  explicit s_theme_canvas(int variant) : canvas(width, height) {
    const s_test::s_theme_names names{
        {L"bmp_groupbox", L"bmp_tab", L"bmp_tooltip"},
        {L"sys_font", L"sns_font_14", L"sns_font_18", L"sns_font_36", L"sns_font_72"},
        {L"windows_text", L"windows_text_inactive", L"lost_value_color"}};
    loaded = s_test::fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"),
                                            variant, names, error);
  }
  // The pixels a text covers: `dress` sets the text's colour, which is
  // drawn once as the marker and once unseen; `under` is the second frame.
  std::vector<s_pixel> ink(i_gui_ctrl* ctrl, const std::function<void(const rgba&)>& dress,
                           s_graph::s_rgba_image* under = nullptr) {
    dress(marker);
    const s_graph::s_rgba_image with = s_picture::paint_controls(canvas, {ctrl});
    dress(unseen);
    const s_graph::s_rgba_image without = s_picture::paint_controls(canvas, {ctrl});
    std::vector<s_pixel> pixels;
    for (int y = 0; y < with.height; ++y)
      for (int x = 0; x < with.width; ++x) {
        const uint8_t* a = with.at(x, y);
        const uint8_t* b = without.at(x, y);
        // Covered by a third or more: red and blue rise against green,
        // about 510 for a pixel wholly covered on any skin.
        if ((a[0] - b[0]) + (a[2] - b[2]) - 2 * (a[1] - b[1]) > 170)
          pixels.push_back({x, y});
      }
    if (under)
      *under = without;
    return pixels;
  }

  s_graph::s_headless_canvas canvas;
  s_test::s_fake_theme_mgr theme;
  std::wstring error;
  bool loaded = false;
};

#define ASSERT_THEME(c)                                                                                      \
  ASSERT_NE((c).canvas.surface(), nullptr) << "no headless GL surface";                                      \
  ASSERT_TRUE((c).loaded) << s_platform::to_utf8((c).error)

s_rect whole(s_graph::i_bitmap* b) {
  return b ? s_rect{0, 0, b->width(), b->height()} : s_rect{};
}

bool inside(const s_rect& r, const s_pixel& p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// A tab control dressed as the application dresses its own.
i_gui_tab_ctrl* dressed_tabs(s_resources::i_theme_mgr& theme, int w, int h) {
  i_gui_tab_ctrl* tabs = create_gui_tab_ctrl();
  s_graph::i_bitmap* frame = theme.get_bitmap(L"bmp_groupbox");
  s_graph::i_bitmap* skin = theme.get_bitmap(L"bmp_tab");
  const s_rect frame_src = whole(frame), skin_src = whole(skin);
  tabs->set_frame_skin(frame, 4, 4, 4, 4, &frame_src);
  tabs->set_tab_skin(skin, 8, 8, 23, 23, &skin_src);
  tabs->set_font(theme.get_font(L"sys_font"));
  tabs->set_size(w, h);
  return tabs;
}

TEST(panelset_legibility, tab_captions_stay_on_one_line_inside_their_tabs) {
#if defined(__SANITIZE_THREAD__)
  // The software renderer's threads are not instrumented.
  GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
  s_theme_canvas c(0);
  ASSERT_THEME(c);
  struct s_row {
    int width; // of the control
    std::vector<const wchar_t*> captions;
  };
  // The sounder panel's tabs of a trawl transceiver looking both ways, and
  // the side strip's two tabs (210 wide) in both languages.
  for (const s_row& row : {s_row{400,
                                 {L"38 kHz", L"TS Down and Up",
                                  L"\u0422\u0417 \u041d\u0438\u0437 \u0438 "
                                  L"\u0412\u0435\u0440\u0445"}},
                           s_row{210, {L"Main", L"Settings"}},
                           s_row{210,
                                 {L"\u041e\u0431\u0449\u0438\u0435",
                                  L"\u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438"}}}) {
    i_gui_tab_ctrl* tabs = dressed_tabs(c.theme, row.width, 120);
    int n = 0;
    for (const wchar_t* caption : row.captions)
      tabs->add_tab(std::to_wstring(n++).c_str(), caption, nullptr);
    tabs->set_size(row.width, 120); // the row is laid out at a size change
    const auto& entries = dynamic_cast<s_gui_tab_ctrl<i_gui_tab_ctrl>&>(*tabs).tabs();
    for (size_t k = 0; k < entries.size(); ++k) {
      SCOPED_TRACE(s_platform::to_utf8(row.captions[k]));
      dynamic_cast<s_gui_tab_ctrl<i_gui_tab_ctrl>&>(*tabs).select_index(unsigned(k)); // drawn over the body
      const std::vector<s_pixel> ink =
          c.ink(tabs, [&](const rgba& colour) { tabs->set_text_colors(&colour, &colour); });
      const s_rect& tab = entries[k].rect;
      EXPECT_LE(tab.x + tab.width, row.width) << "the tab ends inside the control";
      const long in_tab =
          std::count_if(ink.begin(), ink.end(), [&](const s_pixel& p) { return inside(tab, p); });
      EXPECT_GT(in_tab, 20) << "the caption shows in its tab";
      // No second line below the tab, none hidden behind the body above it.
      const long stray = std::count_if(ink.begin(), ink.end(), [&](const s_pixel& p) {
        return !std::any_of(entries.begin(), entries.end(),
                            [&](const s_tab_entry& e) { return inside(e.rect, p); });
      });
      EXPECT_EQ(stray, 0);
    }
    tabs->i_ref::release();
  }
}

TEST(panelset_legibility, each_catch_number_stands_in_its_indicator) {
#if defined(__SANITIZE_THREAD__)
  // The software renderer's threads are not instrumented.
  GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
  s_theme_canvas c(0);
  ASSERT_THEME(c);
  i_gui_catch_trawl_panel* made = create_catch_trawl_panel();
  auto* panel = dynamic_cast<s_gui_catch_trawl_panel*>(made);
  ASSERT_NE(panel, nullptr);
  s_graph::i_bitmap* frame = c.theme.get_bitmap(L"bmp_groupbox");
  const s_rect frame_src = whole(frame);
  panel->set_frame_skin(frame, 4, 4, 4, 4, &frame_src);
  panel->set_fonts(c.theme.get_font(L"sns_font_18"), c.theme.get_font(L"sns_font_18"));
  const rgba white{255, 255, 255, 255};
  panel->set_text_color(&white, 0); // the indicators' outline
  panel->set_size(208, 44);         // the side strip's
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  panel->connect_delegates(&snd, &ctrl);
  const s_id_trn_channel channel{L"TRX1", 0};
  s_catch_sensor_struct shown;
  shown.sensor[0] = shown.sensor[1] = shown.sensor[2] = shown.sensor[3] = true;
  snd.s_show_catch_sensor_dlgt.invoke(&channel, shown);

  // No value yet: the numbers are in the second colour.
  const std::vector<s_pixel> ink =
      c.ink(panel, [&](const rgba& colour) { panel->set_text_color(&colour, 1); });
  ASSERT_FALSE(ink.empty());
  std::vector<s_rect> squares; // sensor 4 rightmost
  for (int k = 0; k < 4; ++k)
    squares.push_back({208 - 36 - 33 * k, 44 / 2 - 15, 30, 30});
  // Every number's pixels go to the nearest indicator; its centre must lie in it.
  struct s_sum {
    double x = 0, y = 0;
    long n = 0;
  } sums[4];
  for (const s_pixel& p : ink) {
    int nearest = 0;
    for (int k = 1; k < 4; ++k)
      if (std::abs(p.x - (squares[k].x + 15)) < std::abs(p.x - (squares[nearest].x + 15)))
        nearest = k;
    sums[nearest].x += p.x, sums[nearest].y += p.y, ++sums[nearest].n;
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("sensor " + std::to_string(4 - k));
    ASSERT_GT(sums[k].n, 0);
    const s_pixel centre{int(sums[k].x / double(sums[k].n)), int(sums[k].y / double(sums[k].n))};
    EXPECT_TRUE(inside(squares[size_t(k)], centre)) << centre.x << "," << centre.y;
  }
  panel->disconnect_delegates(&snd, &ctrl);
  made->i_ref::release();
}

// The contrast of a text colour with the mean luminance of the skin pixels
// under its ink.
double contrast(const rgba& text, const std::vector<s_pixel>& ink, const s_graph::s_rgba_image& under) {
  double mean = 0;
  for (const s_pixel& p : ink)
    mean += s_test::relative_luminance(under.at(p.x, p.y));
  mean /= double(std::max<size_t>(ink.size(), 1));
  const uint8_t colour[] = {text.r, text.g, text.b};
  return s_test::contrast_ratio(s_test::relative_luminance(colour), mean);
}

// A data panel of the side strip before its first value: the caption, and
// the value greyed.
i_gui_speed_panel* empty_speed_panel(s_resources::i_theme_mgr& theme) {
  i_gui_speed_panel* p = create_speed_panel();
  s_graph::i_bitmap* frame = theme.get_bitmap(L"bmp_groupbox");
  const s_rect src = whole(frame);
  p->set_frame_skin(frame, 4, 4, 4, 4, &src);
  p->set_size(208, 44);
  p->set_fonts(theme.get_font(L"sns_font_18"), nullptr);
  s_resources::s_english_lang english;
  p->update_texts(&english);
  dynamic_cast<s_gui_speed_panel&>(*p).sync_labels();
  return p;
}

// One text the theme draws on a skin: the control, how its colour is set,
// and the theme's colour it takes.
struct s_text_case {
  const char* what;
  const wchar_t* colour_name;
  std::function<i_gui_ctrl*(s_resources::i_theme_mgr&)> make;
  std::function<void(i_gui_ctrl*, const rgba&)> dress;
};

std::vector<s_text_case> text_cases() {
  auto framed = [](i_gui_window* w, s_resources::i_theme_mgr& theme) {
    s_graph::i_bitmap* frame = theme.get_bitmap(L"bmp_groupbox");
    const s_rect src = whole(frame);
    w->set_frame_skin(frame, 4, 4, 4, 4, &src);
    w->set_size(208, 44);
  };
  auto title = [framed](s_resources::i_theme_mgr& theme) -> i_gui_ctrl* {
    i_gui_title_panel* p = create_title_panel();
    framed(p, theme);
    p->set_font(theme.get_font(L"sns_font_18"));
    p->set_text(L"KVR-700F SOG 12.3KT");
    return p;
  };
  auto speed = [](s_resources::i_theme_mgr& theme) -> i_gui_ctrl* { return empty_speed_panel(theme); };
  auto tabs = [](s_resources::i_theme_mgr& theme) -> i_gui_ctrl* {
    i_gui_tab_ctrl* t = dressed_tabs(theme, 300, 120);
    t->add_tab(L"a", L"Main", nullptr);
    t->add_tab(L"b", L"Settings", nullptr);
    t->set_size(300, 120);
    return t;
  };
  auto tooltip = [](s_resources::i_theme_mgr& theme) -> i_gui_ctrl* {
    i_gui_tooltip_ctrl* t = create_gui_tooltip_ctrl();
    t->set_size(s_theme_canvas::width, s_theme_canvas::height);
    s_graph::i_bitmap* skin = theme.get_bitmap(L"bmp_tooltip");
    const s_rect src = whole(skin);
    t->set_skin(skin, 7, 7, 7, 7, &src);
    t->set_font(theme.get_font(L"sys_font"));
    t->set_text(L"Screenshot");
    const s_point pointer{40, 20};
    t->set_pos(&pointer);
    t->show(1);
    t->tick(1000);
    return t;
  };
  return {
      {"panel text", L"windows_text", title,
       [](i_gui_ctrl* c, const rgba& v) { dynamic_cast<i_gui_title_panel*>(c)->set_text_color(&v, 0); }},
      {"data caption", L"windows_text", speed,
       [](i_gui_ctrl* c, const rgba& v) {
         auto* p = dynamic_cast<i_gui_speed_panel*>(c);
         p->set_text_color(&v, 0);
         p->set_text_color(&unseen, 1);
       }},
      {"selected tab", L"windows_text", tabs,
       [](i_gui_ctrl* c, const rgba& v) { dynamic_cast<i_gui_tab_ctrl*>(c)->set_text_colors(&v, &unseen); }},
      {"other tab", L"windows_text_inactive", tabs,
       [](i_gui_ctrl* c, const rgba& v) { dynamic_cast<i_gui_tab_ctrl*>(c)->set_text_colors(&unseen, &v); }},
      {"tooltip", L"windows_text", tooltip,
       [](i_gui_ctrl* c, const rgba& v) { dynamic_cast<i_gui_tooltip_ctrl*>(c)->set_text_color(&v); }},
  };
}

// By day and dusk 4.5 : 1, at night (dimmed for eyes used to the dark) 3 : 1.
TEST(panelset_legibility, every_text_stands_out_from_the_skin_under_it_in_every_variant) {
#if defined(__SANITIZE_THREAD__)
  // The software renderer's threads are not instrumented.
  GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
  for (int variant = 0; variant < 4; ++variant) {
    s_theme_canvas c(variant);
    ASSERT_THEME(c);
    const double least = variant < 2 ? 4.5 : 3.0;
    for (const s_text_case& t : text_cases()) {
      SCOPED_TRACE(std::string(variant_names[variant]) + ", " + t.what);
      i_gui_ctrl* ctrl = t.make(c.theme);
      s_graph::s_rgba_image under;
      const std::vector<s_pixel> ink = c.ink(
          ctrl, [&](const rgba& v) { t.dress(ctrl, v); }, &under);
      EXPECT_GT(ink.size(), 20u) << "the text is drawn";
      EXPECT_GE(contrast(c.theme.get_color(t.colour_name), ink, under), least);
      ctrl->i_ref::release();
    }
  }
}

// A data panel's value the source lost is greyed in the theme's lost colour:
// told apart from a live value at a glance (2 : 1 from the live colour) and
// still seen on the panel (2 : 1 from the skin), in every variant. A live
// value keeps the floors above. The table is printed for the record.
TEST(panelset_legibility, a_lost_value_stands_apart_from_a_live_one_in_every_variant) {
#if defined(__SANITIZE_THREAD__)
  // The software renderer's threads are not instrumented.
  GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
  const auto ratio = [](const rgba& a, const rgba& b) {
    const uint8_t x[] = {a.r, a.g, a.b}, y[] = {b.r, b.g, b.b};
    return s_test::contrast_ratio(s_test::relative_luminance(x), s_test::relative_luminance(y));
  };
  std::printf("%-14s %14s %14s %14s\n", "variant", "live : lost", "live : panel", "lost : panel");
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant_names[variant]);
    s_theme_canvas c(variant);
    ASSERT_THEME(c);
    i_gui_speed_panel* panel = empty_speed_panel(c.theme);
    s_graph::s_rgba_image under;
    const std::vector<s_pixel> ink = c.ink(
        panel,
        [&](const rgba& v) {
          panel->set_text_color(&unseen, 0);
          panel->set_text_color(&v, 1);
        },
        &under);
    panel->i_ref::release();
    ASSERT_GT(ink.size(), 20u);
    const rgba live = c.theme.get_color(L"windows_text"), lost = c.theme.get_color(L"lost_value_color");
    const double apart = ratio(live, lost), live_seen = contrast(live, ink, under),
                 lost_seen = contrast(lost, ink, under);
    std::printf("%-14s %12.2f:1 %12.2f:1 %12.2f:1\n", variant_names[variant], apart, live_seen, lost_seen);
    EXPECT_GE(apart, 2.0) << "a lost value reads as a live one";
    EXPECT_GE(lost_seen, 2.0) << "a lost value vanishes into the panel";
    EXPECT_GE(live_seen, variant < 2 ? 4.5 : 3.0);
  }
}

// The rightmost column a text's glyphs reach.
int right_edge(s_theme_canvas& c, const wchar_t* font, const wchar_t* text) {
  s_gui_static_ctrl<i_gui_static_ctrl> label;
  label.set_font(c.theme.get_font(font));
  label.set_align_h(-1);
  label.set_text(text);
  label.set_size(s_theme_canvas::width, s_theme_canvas::height);
  int right = -1;
  for (const s_pixel& p : c.ink(&label, [&](const rgba& v) { label.set_text_color(&v, 0); }))
    right = std::max(right, p.x);
  return right;
}

// A space moves the pen about half as far as a lower-case letter, as the
// fonts' own word space does (the digit font: half a digit).
TEST(panelset_legibility, a_word_space_is_as_wide_as_the_fonts_own) {
#if defined(__SANITIZE_THREAD__)
  // The software renderer's threads are not instrumented.
  GTEST_SKIP() << "GL drawing is not checked under ThreadSanitizer";
#endif
  s_theme_canvas c(0);
  ASSERT_THEME(c);
  for (const auto& [font, letter] :
       {std::pair{L"sys_font", L"n"}, std::pair{L"sns_font_14", L"n"}, std::pair{L"sns_font_18", L"n"},
        std::pair{L"sns_font_36", L"n"}, std::pair{L"sns_font_72", L"0"}}) {
    SCOPED_TRACE(s_platform::to_utf8(font));
    const std::wstring one = letter, two = one + one, spaced = one + L" " + one;
    const int letter_travel = right_edge(c, font, two.c_str()) - right_edge(c, font, one.c_str());
    const int space_travel = right_edge(c, font, spaced.c_str()) - right_edge(c, font, two.c_str());
    ASSERT_GT(letter_travel, 0);
    EXPECT_GE(space_travel, 0.35 * letter_travel);
    EXPECT_LE(space_travel, 0.65 * letter_travel);
  }
}

} // namespace
