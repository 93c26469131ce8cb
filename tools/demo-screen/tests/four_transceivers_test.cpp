// Four transceivers, two sounders and two trawl sonars, as a skipper runs
// them with tools/demo on this test's X display: six echogram views, each
// naming its transceiver and showing its bottom depth, read off the screen
// with the a-scope column on (the start-up state), off, and beside the
// docked settings panel, in English and in Russian; and every transceiver
// tab of the settings pages reached by a click.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "language/english/s_english_lang.h"
#include "panelset/echogram/s_gui_digit_panel.h"
#include "panelset/echogram/s_gui_snd_ch.h"
#include "panelset/echogram/view_overlays.h"
#include "panelset/panels/i_gui_one_param_panel.h"
#include "platform/utf16.h"
#include "shared/control_delegates.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_delegates.h"
#include "tests/support/contrast.h"
#include "tests/support/few_cases_property.h"
#include "tests/support/poll_until.h"
#include "tools/demo-profile/demo_profile.h"
#include "tools/demo-screen/display_layout.h"
#include "tools/demo-screen/tests/demo_reading.h"
#include "tools/demo-screen/tests/demo_session.h"
#include "tools/demo-screen/tests/own_screen.h"

using namespace s_core;
using namespace s_core::s_test;
namespace fs = std::filesystem;

namespace {

constexpr int ascope_width = 60, bar_width = 10;
constexpr int look_ms = 20000; // for what a loaded machine draws slowly

fs::path folder_of(const std::string& name) {
  return fs::path(KVR_BIN_DIR).parent_path() / "tests" / "demo" / (std::to_string(::getpid()) + "-" + name);
}

int port_of(int k) {
  return 24000 + int(::getpid() % 1000) * 16 + k * 8;
}

const uint8_t* at(const s_picture::s_png_image& shot, int x, int y) {
  return shot.rgba.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
}
bool same(const uint8_t* a, const uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}
bool hued(const uint8_t* p) {
  // Dim enough for the night's palette, which no grey or white has.
  return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 24;
}

// One channel view as the screen shows it: its palette bar at its left, the
// echogram right of it (and the a-scope right of that, when shown).
struct s_view_at {
  int left = 0, width = 0; // the view, from its palette bar
  int bar_top = 0, bar_bottom = 0;
  int echogram_left() const { return left + bar_width; }
};

// The views of the sounder panel: their palette bars, ten pixels of one
// clear hue in a row, the same down the bar's length.
std::vector<s_view_at> views_in(const s_picture::s_png_image& shot) {
  std::vector<s_view_at> views;
  const int y = shot.height / 3;
  for (int x = 1; x + bar_width < shot.width; ++x) {
    const uint8_t* p = at(shot, x, y);
    if (!hued(p) || same(at(shot, x - 1, y), p) || same(at(shot, x + bar_width, y), p))
      continue;
    bool bar = true;
    for (int k = 1; k < bar_width && bar; ++k)
      bar = same(at(shot, x + k, y), p);
    if (!bar)
      continue;
    s_view_at v;
    v.left = x;
    const auto in_bar = [&](int yy) {
      return hued(at(shot, x + 4, yy)) && same(at(shot, x, yy), at(shot, x + bar_width - 1, yy));
    };
    for (v.bar_top = y; v.bar_top > 0 && in_bar(v.bar_top - 1); --v.bar_top) {
    }
    for (v.bar_bottom = y; v.bar_bottom + 1 < shot.height && in_bar(v.bar_bottom + 1); ++v.bar_bottom) {
    }
    // Bars run the height of the echogram: a short run is something else.
    if (v.bar_bottom - v.bar_top > shot.height / 2)
      views.push_back(v);
    x += bar_width;
  }
  // Views are as wide as the distance between bars, less the frame between
  // (the panel's grey, two columns of the frame's colour, the next view's
  // grey); the last ends where two columns of the panel's grey begin, the
  // colour just before the first bar, whichever view is the active one.
  for (size_t i = 0; i + 1 < views.size(); ++i)
    views[i].width = views[i + 1].left - views[i].left - 6;
  if (!views.empty()) {
    s_view_at& v = views.back();
    const uint8_t* grey = at(shot, views.front().left - 1, y);
    const auto panel = [&](int x, int yy) { return same(at(shot, x, yy), grey); };
    for (int x = v.left + 30; x + 1 < shot.width && v.width == 0; ++x)
      if (panel(x, y) && panel(x + 1, y) && panel(x, y + 9) && panel(x + 1, y + 9))
        v.width = x - v.left;
  }
  return views;
}

// What a view shows: its caption and its bottom depth, where they stand and
// as drawn.
struct s_read_view {
  s_view_at view;
  std::optional<s_spot_xy> caption, depth;
  s_text_shape caption_shape, depth_shape;
};

struct s_language {
  const char* option;
  std::wstring khz, ts;
};
// Tests are named by the option alone.
void PrintTo(const s_language& l, std::ostream* os) {
  *os << l.option;
}
const s_language english{"en", L"kHz", L"TS"};
const s_language russian{"ru", L"\u043a\u0413\u0446", L"\u0422\u0417"};

class four_transceivers : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_look.loaded) << s_platform::to_utf8(m_look.error);
  }

  // tools/demo with `extra` options; the folder of an earlier session kept
  // when `fresh` is false.
  void start(const s_language& language, int k, const std::string& extra = "", bool fresh = true) {
    m_session.reset();
    m_session.emplace(folder(), port_of(k),
                      std::string("--transceivers 4 --language ") + language.option + " " + extra, fresh);
    std::string why;
    ASSERT_TRUE(m_session->started(why)) << why;
    // The demo's hand pressed the ping button (or play): lines and depths come.
    ASSERT_TRUE(poll_until([&] { return views_in(m_session->shot()).size() == 6; }, 60000))
        << m_session->log();
  }
  static fs::path folder() {
    return folder_of(testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // The captions the six views carry, left to right.
  static std::vector<std::wstring> captions(const s_language& l) {
    return {L"1. 200 " + l.khz, L"1. 38 " + l.khz, L"2. " + l.ts,
            L"3. 200 " + l.khz, L"3. 38 " + l.khz, L"4. " + l.ts};
  }
  // The transceiver each view shows the bottom depth of, and whether it is
  // measured looking down from the trawl.
  static std::pair<std::string, bool> depth_source(size_t view) {
    static const char* const ids[] = {"KTRB1", "KTRB1", "KTRB2", "KTRB3", "KTRB3", "KTRB4"};
    return {ids[view], view == 2 || view == 5};
  }

  // The room a view's caption and depth take, as the view lays them out.
  static s_gui::s_overlay_places places(const s_view_at& v, bool ascope) {
    s_gui::s_overlay_room room;
    room.width = v.width - bar_width - (ascope ? ascope_width : 0);
    room.label_column = ascope || room.width > 119 ? s_gui::s_gui_digit_panel::label_column : 0;
    room.beyond = ascope ? ascope_width : 0;
    room.readout_height = 80;
    return s_gui::place_overlays(room);
  }

  // Reads every view of the screen now: its caption, which names it apart
  // from the others, and its depth; both inside the view's room, clear of
  // each other and of the scale's labels. The faults, one a line.
  std::string read_views(const s_language& l, bool ascope, size_t expected_views, const std::string& name) {
    std::string faults;
    poll_until(
        [&] {
          int64_t now = 0;
          const s_picture::s_png_image shot = m_session->shot(&now);
          faults = views_faults(l, shot, now, ascope, expected_views);
          if (!faults.empty())
            m_session->keep(name, shot);
          return faults.empty();
        },
        look_ms);
    return faults;
  }

  // The views of the screenshot and what each shows; the faults, one a line.
  // Without `depths` (a recording played) only the captions are read,
  // without `read_captions` only the depths.
  std::vector<s_read_view> read_now(const s_language& l, const s_picture::s_png_image& shot, int64_t now,
                                    bool ascope, size_t expected_views, std::string& faults,
                                    bool depths = true, bool read_captions = true) {
    const std::vector<s_view_at> views = views_in(shot);
    faults.clear();
    if (views.size() < expected_views) {
      faults = std::to_string(views.size()) + " views, not " + std::to_string(expected_views) + "\n";
      return {};
    }
    const s_journal sent = read_journal(m_session->journal());
    const std::vector<std::wstring> texts = captions(l);
    std::vector<s_read_view> read;
    for (size_t i = 0; i < views.size() && i < texts.size(); ++i) {
      s_read_view& r = read.emplace_back();
      const s_view_at& v = r.view = views[i];
      const std::string view = "view " + std::to_string(i + 1) + " (" + s_platform::to_utf8(texts[i]) + "): ";
      // A view too narrow for its a-scope beside an echogram shows none.
      const bool ascope_here =
          ascope && v.width - bar_width - ascope_width >= s_gui::s_gui_snd_ch::least_echogram;
      const s_gui::s_overlay_places room = places(v, ascope_here);
      const int left = v.echogram_left();
      // Its own caption; the others' nowhere in it.
      const s_area top{left - 2, v.bar_top - 12, left + std::max(room.caption_right, 1) + 2, v.bar_top + 45};
      for (size_t j = 0; read_captions && j < texts.size(); ++j) {
        const s_text_shape shape =
            m_look.shapes.caption(m_look.font(L"sns_font_36"), texts[j], room.caption_right);
        const std::vector<s_spot_xy> found = find_text(shot, shape, top);
        if (j == i && !found.empty()) {
          r.caption = found.front();
          r.caption_shape = shape;
        }
        if (j != i && texts[j] != texts[i] && !found.empty())
          faults += view + "reads as " + s_platform::to_utf8(texts[j]) + "\n";
      }
      if (read_captions && !r.caption)
        faults += view + "no caption\n";
      if (!depths)
        continue;
      // Its depth, one the transceiver sent in the last seconds.
      const auto [device, down] = depth_source(i);
      const s_area bottom{left - 2, v.bar_bottom - 110, left + room.readout_right + 2, v.bar_bottom + 30};
      for (long value : hundredths_near(sent.pings, device, down, now, m_depth_span_ms)) {
        const s_text_shape shape = m_look.shapes.depth_readout(
            m_look.font(L"sns_font_72"), m_look.font(L"sns_font_36"), value / 100.0, room.readout_right,
            m_look.font(L"sns_font_18")->line_height());
        const std::vector<s_spot_xy> found = find_text(shot, shape, bottom);
        if (!found.empty()) {
          r.depth = found.front();
          r.depth_shape = shape;
          break;
        }
      }
      if (!r.depth)
        faults += view + "no depth\n";
      // Inside the view, short of the labels' column (at the echogram's
      // right, or over the a-scope's), clear of each other; the depth where
      // that leaves it too little inside the view, the labels giving way.
      const int echogram_right = v.left + v.width - (ascope_here ? ascope_width : 0);
      const int view_right = echogram_right + (ascope_here ? ascope_width : 0);
      const int last = room.labels          ? echogram_right - s_gui::s_gui_digit_panel::label_column
                       : room.labels_beyond ? view_right - s_gui::s_gui_digit_panel::label_column
                                            : view_right;
      if (r.caption && r.caption->x + r.caption_shape.width - 2 > last)
        faults += view + "the caption runs into the scale or out of the view\n";
      if (r.depth && r.depth->x + r.depth_shape.width - 2 > (room.readout_over_labels ? view_right : last))
        faults += view + "the depth runs into the scale or out of the view\n";
    }
    return read;
  }

  std::string views_faults(const s_language& l, const s_picture::s_png_image& shot, int64_t now, bool ascope,
                           size_t expected_views) {
    std::string faults;
    read_now(l, shot, now, ascope, expected_views, faults);
    return faults;
  }

  // A spot of the main screen counted from its bottom-right corner, `shift`
  // further left (the docked panel's width).
  void press(s_demo::s_spot spot, int shift = 0) {
    const s_screen_rect r = m_session->area();
    m_session->click(r.width - spot.from_right - shift, r.height - spot.from_bottom);
    poll_until([] { return false; }, 500);
  }

  s_theme_look m_look;
  std::optional<s_demo_session> m_session;
  // How long before a screenshot a depth it shows may have been sent.
  int64_t m_depth_span_ms = 3000;
};

// The tabs of the dialogs' tab strips in a row of the docked panel: spans
// between the strip's sides, columns of the colour of its leftmost side,
// darker than the faces beside them, that run further up and down than any
// letter (two tabs side by side share a side of two such columns).
std::vector<s_span> tabs_in_row(const s_picture::s_png_image& shot, int y, int x0, int x1) {
  std::vector<int> sides;
  const uint8_t* line = nullptr;
  for (int x = x0 + 1; x + 1 < x1; ++x) {
    const uint8_t* p = at(shot, x, y);
    if (line && !same(p, line))
      continue;
    bool side = y >= 8 && y + 8 < shot.height;
    for (int dy = -8; dy <= 8 && side; ++dy)
      side = same(at(shot, x, y + dy), p);
    if (!side || (!sides.empty() && sides.back() == x - 1 && (sides.back() = x)))
      continue;
    const auto luma = [](const uint8_t* q) { return (q[0] * 3 + q[1] * 6 + q[2]) / 10; };
    if (luma(at(shot, x - 1, y)) - luma(p) < 40 && luma(at(shot, x + 1, y)) - luma(p) < 40)
      continue;
    line = line ? line : p;
    sides.push_back(x);
  }
  // A span nearly as wide as the row is the frame round a page, not a tab.
  std::vector<s_span> spans;
  for (size_t i = 0; i + 1 < sides.size(); ++i)
    if (sides[i + 1] - sides[i] > 12 && (sides[i + 1] - sides[i]) * 10 < (x1 - x0) * 9)
      spans.push_back({sides[i], sides[i + 1]});
  return spans;
}

// A strip of the dialogs' tabs in the docked panel, read from `top` down:
// its first row holds at least `least` tabs, the rows after it follow each
// other a row's height apart. Its tabs in order, with the row each is in.
struct s_tab_at {
  s_span span;
  int y = 0; // where the row's sides were first read
};
std::vector<s_tab_at> tab_strip(const s_picture::s_png_image& shot, int x0, int x1, int top, int bottom,
                                size_t least) {
  std::vector<s_tab_at> tabs;
  int last = -1;
  for (int y = top; y < bottom; ++y) {
    if (last >= 0 && y > last + 32)
      break;
    if (tabs_in_row(shot, y, x0, x1).empty())
      continue;
    // A few pixels lower every tab of the row shows its sides (the
    // selected one stands a pixel higher than the rest).
    const int row = y + 4;
    const std::vector<s_span> spans = tabs_in_row(shot, row, x0, x1);
    if (spans.empty() || (last < 0 && spans.size() < least))
      continue;
    // The rows of one strip begin at its left edge; a strip below begins
    // further in.
    if (last >= 0 && std::abs(spans.front().left - tabs.front().span.left) > 2)
      break;
    for (const s_span& s : spans)
      tabs.push_back({s, row});
    last = row;
    y = row + 15; // on to the next row of tabs
  }
  return tabs;
}

// Which tab of a strip is selected: the one whose face differs from all the
// others' (none for a strip of two or fewer).
int selected_tab(const s_picture::s_png_image& shot, const std::vector<s_tab_at>& tabs) {
  std::vector<const uint8_t*> faces;
  for (const s_tab_at& t : tabs)
    faces.push_back(at(shot, t.span.left + 3, t.y + 6));
  for (size_t i = 0; i < faces.size(); ++i) {
    size_t alike = 0;
    for (size_t j = 0; j < faces.size(); ++j)
      alike += j != i && same(faces[i], faces[j]);
    if (alike == 0 && faces.size() > 2)
      return int(i);
  }
  return -1;
}

} // namespace

TEST(four_transceivers_reading, a_dialogs_tab_row_is_read_by_its_side_lines) {
  s_picture::s_png_image shot;
  shot.width = 60;
  shot.height = 24;
  shot.rgba.assign(size_t(shot.width * shot.height) * 4, 240);
  for (int y = 0; y < shot.height; ++y)
    for (int x : {2, 20, 21, 45}) {
      uint8_t* p = shot.rgba.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
      p[0] = p[1] = p[2] = 130;
    }
  const std::vector<s_span> spans = tabs_in_row(shot, 12, 0, 60);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].left, 2);
  EXPECT_EQ(spans[0].right, 21);
  EXPECT_EQ(spans[1].right, 45);
}

// Run as the issue found it: the a-scope column on at start-up, then off,
// then beside the docked settings panel, whose transceiver tabs each take
// a click on the Transceivers, Bottom, Sensors and Alarms pages.
class four_transceivers_in : public four_transceivers, public testing::WithParamInterface<s_language> {};

TEST_P(four_transceivers_in, every_view_names_its_transceiver_and_shows_its_depth_and_every_tab_is_reached) {
  const s_language& l = GetParam();
  start(l, l.option == std::string("en") ? 0 : 1);
  EXPECT_EQ(read_views(l, true, 6, std::string("ascope-") + l.option), "") << "with the a-scope";
  press(s_demo::s_spot{178, 106}); // the a-scope button
  EXPECT_EQ(read_views(l, false, 6, std::string("no-ascope-") + l.option), "") << "without the a-scope";

  // The settings panel docks on the right, the views narrow; the views laid
  // out beside it read as before.
  press(s_demo::s_spot{31, 57}); // the settings button
  const int docked = s_demo::docked_width;
  EXPECT_EQ(read_views(l, false, 5, std::string("docked-") + l.option), "") << "beside the docked panel";

  // The pages with a tab per transceiver: the second to fifth of the
  // settings' tabs.
  const s_screen_rect r = m_session->area();
  const int x0 = r.width - docked, x1 = r.width;
  s_picture::s_png_image shot;
  std::vector<s_tab_at> pages;
  ASSERT_TRUE(poll_until(
      [&] {
        shot = m_session->shot();
        pages = tab_strip(shot, x0, x1, 20, 200, 3);
        return pages.size() >= 8;
      },
      look_ms));
  const int below_pages = pages.back().y + 20;
  const char* const names[] = {"transceivers", "bottom", "sensors", "alarms"};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(names[k]);
    const s_tab_at& page = pages[k + 1];
    m_session->click((page.span.left + page.span.right) / 2, page.y + 6);
    ASSERT_TRUE(poll_until([&] { return selected_tab(m_session->shot(), pages) == int(k + 1); }, look_ms))
        << "the page taken by a click";
    // The page's own strip below the settings' tabs: four tabs, each wholly
    // in the panel, each taken by a click.
    std::vector<s_tab_at> transceivers;
    poll_until(
        [&] {
          shot = m_session->shot();
          // Right of the page frame's left side, which runs past the strip.
          transceivers = tab_strip(shot, x0 + 3, x1, below_pages, 300, 2);
          return transceivers.size() == 4 && selected_tab(shot, transceivers) >= 0;
        },
        look_ms);
    m_session->keep(std::string("page-") + names[k] + "-" + l.option, shot);
    ASSERT_EQ(transceivers.size(), 4u) << "four transceiver tabs in the panel";
    for (const s_tab_at& t : transceivers)
      EXPECT_LE(t.span.right, x1 - 1);
    for (size_t t = 0; t < 4; ++t) {
      m_session->click((transceivers[t].span.left + transceivers[t].span.right) / 2, transceivers[t].y + 6);
      EXPECT_TRUE(
          poll_until([&] { return selected_tab(m_session->shot(), transceivers) == int(t); }, look_ms))
          << "tab " << t + 1 << " taken by a click";
    }
  }
  EXPECT_EQ(m_session->close(), 0) << m_session->log();
}

INSTANTIATE_TEST_SUITE_P(languages, four_transceivers_in, testing::Values(english, russian),
                         [](const testing::TestParamInfo<s_language>& info) {
                           return std::string(info.param.option);
                         });

namespace {

using s_rgb = std::array<uint8_t, 3>;

s_rgb rgb_at(const s_picture::s_png_image& shot, int x, int y) {
  const uint8_t* p = at(shot, x, y);
  return {p[0], p[1], p[2]};
}

// The colours of a list, the commonest first.
std::vector<std::pair<s_rgb, int>> by_count(const std::vector<s_rgb>& colours) {
  std::map<s_rgb, int> counts;
  for (const s_rgb& c : colours)
    ++counts[c];
  std::vector<std::pair<s_rgb, int>> sorted(counts.begin(), counts.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return sorted;
}

double contrast(const s_rgb& a, const s_rgb& b) {
  return contrast_ratio(relative_luminance(a.data()), relative_luminance(b.data()));
}

std::string rgb_text(const s_rgb& c) {
  return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

// A text over the echogram as it stands there: its fill, its outline and
// what it stands on, and how far each of the first two stands out from it.
struct s_text_colours {
  s_rgb fill{}, outline{}, under{};
  double fill_ratio = 0, outline_ratio = 0;
  double best() const { return std::max(fill_ratio, outline_ratio); }
};

s_text_colours measured(const s_rgb& fill, const s_rgb& outline, const s_rgb& under) {
  return {fill, outline, under, contrast(fill, under), contrast(outline, under)};
}

// A text found by its shape: the fill at its thickest stroke, the outline
// the commonest colour of its outline's pixels, what it stands on the
// commonest of the pixels round it that neither covers.
s_text_colours colours_of(const s_picture::s_png_image& shot, const s_text_shape& shape, s_spot_xy at) {
  std::vector<s_rgb> outline, clear;
  for (int y = 0; y < shape.height; ++y)
    for (int x = 0; x < shape.width; ++x) {
      const s_rgb c = rgb_at(shot, at.x + x, at.y + y);
      if (shape.ground_at(x, y))
        outline.push_back(c);
      else if (shape.at(x, y) == 0)
        clear.push_back(c);
    }
  return measured(rgb_at(shot, at.x + shape.core.x, at.y + shape.core.y), by_count(outline).front().first,
                  by_count(clear).front().first);
}

// The scale's labels in their column at the view's right: the boxes just
// above the first four grid lines (a fifth to four fifths down), where
// the labels stand, told from the echoes by the boxes as high 30 pixels
// above them. The labels' fill is the grey their boxes have most more of,
// what they stand on the commonest colour of their boxes they have not more
// of.
std::optional<s_text_colours> label_colours(const s_picture::s_png_image& shot, int left, int right, int top,
                                            int bottom) {
  std::map<s_rgb, int> more;
  std::vector<s_rgb> boxes;
  for (int k = 1; k <= 4; ++k) {
    const int line = top + (bottom - top) * k / 5;
    for (int y = line - 22; y < line - 2; ++y)
      for (int x = left; x < right; ++x) {
        boxes.push_back(rgb_at(shot, x, y));
        ++more[boxes.back()];
        --more[rgb_at(shot, x, y - 30)];
      }
  }
  // The scale's colours are greys in every scheme, the echoes' are not.
  std::vector<std::pair<s_rgb, int>> excess;
  for (const auto& [c, n] : more)
    if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) <= 8)
      excess.emplace_back(c, n);
  std::stable_sort(excess.begin(), excess.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (excess.empty() || excess[0].second < 20)
    return std::nullopt;
  const s_rgb fill = excess[0].first;
  std::optional<s_rgb> under;
  for (const auto& [c, n] : by_count(boxes))
    if (c != fill && more[c] < 5) {
      under = c;
      break;
    }
  if (!under)
    return std::nullopt;
  // The outline is a pixel wide and smoothed: the grey of its boxes that
  // stands out most from what they stand on.
  s_rgb outline = *under;
  for (const auto& [c, n] : excess)
    if (n >= 5 && c != fill && contrast(c, *under) > contrast(outline, *under))
      outline = c;
  return measured(fill, outline, *under);
}

// Whether most of the side strip (the window's rightmost 200 pixels) looks
// other than before: its skin changed, not just a value.
bool strip_changed(const s_picture::s_png_image& before, const s_picture::s_png_image& now) {
  if (before.width != now.width || before.height != now.height)
    return true;
  size_t changed = 0, all = 0;
  for (int y = 0; y < now.height; y += 2)
    for (int x = now.width - 200; x < now.width; x += 2, ++all)
      changed += !same(at(before, x, y), at(now, x, y));
  return changed * 3 > all;
}

} // namespace

// The texts over the echogram in the four light variants (the colour
// button's day, dusk, night and night inverse), measured in the program's
// own pixels on the wheelhouse screen (1280 x 1024) with the a-scope column
// on, as the program starts: every view's caption, depth and scale labels
// (the least of each; the labels stand over the a-scope where the echogram
// is too narrow for them). Each stands out from what it stands on, by its
// fill or its outline, by 4.5 : 1 by day and dusk and 3 : 1 by night. The
// table is printed.
TEST_F(four_transceivers, texts_over_the_echogram_stand_out_in_every_light_variant) {
  start(english, 2);
  const char* const variants[] = {"day", "dusk", "night", "night inverse"};
  std::printf("%-14s %-8s %-16s %-16s %-16s %7s %7s\n", "variant", "text", "fill", "outline", "on",
              "fill:", "line:");
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variants[variant]);
    if (variant > 0) {
      // The next variant is drawn once most of the side strip's skin changed
      // (night and night inverse share the echogram's colours).
      const s_picture::s_png_image before = m_session->shot();
      press(s_demo::colour_button);
      ASSERT_TRUE(poll_until([&] { return strip_changed(before, m_session->shot()); }, look_ms));
    }
    s_picture::s_png_image shot;
    std::vector<s_read_view> views;
    std::string faults;
    poll_until(
        [&] {
          int64_t now = 0;
          shot = m_session->shot(&now);
          views = read_now(english, shot, now, true, 6, faults);
          return faults.empty();
        },
        look_ms);
    m_session->keep(std::string("variant-") + std::to_string(variant), shot);
    ASSERT_EQ(faults, "");
    const double least = variant >= 2 ? 3.0 : 4.5;
    std::optional<s_text_colours> caption, depth, labels;
    for (size_t i = 0; i < views.size(); ++i) {
      const s_read_view& v = views[i];
      const s_text_colours c = colours_of(shot, v.caption_shape, *v.caption);
      const s_text_colours d = colours_of(shot, v.depth_shape, *v.depth);
      if (!caption || c.best() < caption->best())
        caption = c;
      if (!depth || d.best() < depth->best())
        depth = d;
      // The labels' column along the view's right edge: over the a-scope
      // at these widths.
      const int right = v.view.left + v.view.width;
      const std::optional<s_text_colours> l =
          label_colours(shot, right - s_gui::s_gui_digit_panel::label_column + 2, right - 2, v.view.bar_top,
                        v.view.bar_bottom);
      ASSERT_TRUE(l) << "no scale labels in view " << i + 1;
      if (!labels || l->best() < labels->best())
        labels = l;
    }
    for (const auto& [name, t] :
         {std::pair{"caption", *caption}, std::pair{"depth", *depth}, std::pair{"scale", *labels}}) {
      std::printf("%-14s %-8s %-16s %-16s %-16s %7.2f %7.2f\n", variants[variant], name,
                  rgb_text(t.fill).c_str(), rgb_text(t.outline).c_str(), rgb_text(t.under).c_str(),
                  t.fill_ratio, t.outline_ratio);
      EXPECT_GE(t.best(), least) << name << ": fill " << rgb_text(t.fill) << ", outline "
                                 << rgb_text(t.outline) << " on " << rgb_text(t.under);
    }
  }
  EXPECT_EQ(m_session->close(), 0) << m_session->log();
}

// The window narrowed as an operator narrows it, down to where each view
// still shows its echogram beside its a-scope: every view's bottom depth
// reads as a depth the transceiver sent, taller than the scale's numbers
// beside it, and stands out from what it stands on, by day and by night.
TEST_F(four_transceivers, narrow_windows_keep_every_depth_taller_than_the_scale_numbers_by_day_and_night) {
  start(english, 7);
  // Each size lays every view out again; on a loaded machine the depths
  // shown then lag the journal by seconds.
  m_depth_span_ms = 10000;
  s_x_display& x = m_session->x();
  const Window window = x.find_window("kvr-700");
  ASSERT_NE(window, 0u);
  // The scale's numbers as drawn, outlined, in the theme's font (every digit
  // of it is as high).
  const s_text_shape label_shape = m_look.shapes.caption(m_look.font(L"sns_font_18"), L"80", 200);
  const struct { int width, height; } sizes[] = {{800, 600}, {720, 540}};
  for (int variant : {0, 2}) {
    SCOPED_TRACE(variant == 0 ? "day" : "night");
    for (int k = 0; variant > 0 && k < variant; ++k) {
      const s_picture::s_png_image before = m_session->shot();
      press(s_demo::colour_button);
      ASSERT_TRUE(poll_until([&] { return strip_changed(before, m_session->shot()); }, look_ms));
    }
    for (const auto& size : sizes) {
      const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
      SCOPED_TRACE(name);
      XMoveResizeWindow(x.display(), window, 0, 0, unsigned(size.width), unsigned(size.height));
      XFlush(x.display());
      ASSERT_TRUE(poll_until(
          [&] { return m_session->area().width == size.width && m_session->area().height == size.height; },
          look_ms));
      // Drawn at that size: the six views left of the side strip.
      ASSERT_TRUE(poll_until(
          [&] {
            const std::vector<s_view_at> views = views_in(m_session->shot());
            return views.size() == 6 && views.back().left + views.back().width < size.width - 200;
          },
          3 * look_ms));
      s_picture::s_png_image shot;
      std::vector<s_read_view> views;
      std::string faults;
      poll_until(
          [&] {
            int64_t now = 0;
            shot = m_session->shot(&now);
            // The captions are cut at these widths: the depths alone.
            views = read_now(english, shot, now, true, 6, faults, true, false);
            for (const s_read_view& v : views) {
              const s_text_shape& depth = v.depth_shape;
              const std::string view = "view at " + std::to_string(v.view.left) + ": ";
              if (v.depth && depth.height <= label_shape.height)
                faults += view + "the depth " + std::to_string(depth.height) +
                          " px high, the scale's numbers " + std::to_string(label_shape.height) + "\n";
              if (v.depth && colours_of(shot, depth, *v.depth).best() < (variant == 0 ? 4.5 : 3.0))
                faults += view + "the depth does not stand out\n";
            }
            return views.size() == 6 && faults.empty();
          },
          look_ms);
      m_session->keep("narrow-" + name + (variant == 0 ? "-day" : "-night"), shot);
      EXPECT_EQ(faults, "");
      EXPECT_LT(views_in(shot).front().width, 100) << "the views as narrow as the window makes them";
    }
  }
  EXPECT_EQ(m_session->close(), 0) << m_session->log();
}

// Each view tab shows the same views whenever it is chosen, whichever tab
// came before: a frequency tab its one view, the user tab all six (a caption
// that a view's echoes leave unread is let be, one read as another's is
// not). Chosen left to right, then right to left, every tab twice.
TEST_F(four_transceivers, each_view_tab_shows_the_same_views_in_any_order) {
  start(english, 6);
  std::vector<s_span> tabs;
  ASSERT_TRUE(poll_until([&] { return (tabs = view_tabs(m_session->shot())).size() == 7; }, look_ms))
      << tabs.size() << " tabs";
  const std::vector<std::wstring> texts = captions(english);
  // The captions the views on the screen carry, left to right.
  const auto shown = [&](const s_picture::s_png_image& shot) {
    std::vector<std::wstring> read;
    for (const s_view_at& v : views_in(shot)) {
      const s_gui::s_overlay_places room = places(v, true);
      const int left = v.echogram_left();
      const s_area top{left - 2, v.bar_top - 12, left + std::max(room.caption_right, 1) + 2, v.bar_top + 45};
      std::wstring caption = L"?";
      for (const std::wstring& text : texts)
        if (!find_text(shot, m_look.shapes.caption(m_look.font(L"sns_font_36"), text, room.caption_right),
                       top)
                 .empty())
          caption = text;
      read.push_back(caption);
    }
    return read;
  };
  std::vector<size_t> order;
  for (size_t k = 0; k < tabs.size(); ++k)
    order.push_back(k);
  for (size_t k = tabs.size(); k-- > 0;)
    order.push_back(k);
  for (size_t k : order) {
    const std::vector<std::wstring> expected =
        k + 1 == tabs.size() ? texts : std::vector<std::wstring>{texts[k]};
    m_session->click((tabs[k].left + tabs[k].right) / 2, m_session->shot().height - 10);
    std::vector<std::wstring> read;
    s_picture::s_png_image shot;
    const auto as_expected = [&] {
      if (read.size() != expected.size())
        return false;
      for (size_t i = 0; i < read.size(); ++i)
        if (read[i] != expected[i] && (read[i] != L"?" || expected.size() == 1))
          return false;
      return true;
    };
    poll_until(
        [&] {
          shot = m_session->shot();
          read = shown(shot);
          return as_expected();
        },
        look_ms);
    m_session->keep("tab-" + std::to_string(k), shot);
    std::string got;
    for (const std::wstring& r : read)
      got += s_platform::to_utf8(r) + "; ";
    EXPECT_TRUE(as_expected()) << "tab " << k + 1 << " shows " << got;
  }
  EXPECT_EQ(m_session->close(), 0) << m_session->log();
}

namespace {

// What the programs wrote to standard output and error: the output of a
// tools/demo session but its own lines and its screen hand's.
std::string programs_wrote(const std::string& output) {
  std::string lines;
  for (size_t start = 0; start < output.size();) {
    const size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = output.substr(start, end - start);
    if (!line.empty() && line.rfind("tools/demo: ", 0) != 0 && line.rfind("demo-screen: ", 0) != 0)
      lines += line + "\n";
    start = end + 1;
  }
  return lines;
}

} // namespace

// The display program writes nothing to standard error in normal running:
// not at its start (the settings dialogs' pages laid out while hidden), not
// at the operator's exit, not when a shutdown ends it with SIGTERM.
TEST_F(four_transceivers, the_program_writes_nothing_to_stderr_over_a_start_an_exit_and_a_sigterm) {
  start(english, 5);
  EXPECT_EQ(m_session->close(), 0) << m_session->log();
  EXPECT_EQ(programs_wrote(m_session->output()), "") << "at the start and the exit";
  start(english, 5, "", false);
  // Pinging (the demo's hand done): the program at work.
  EXPECT_EQ(read_views(english, true, 6, "before-sigterm"), "");
  EXPECT_EQ(m_session->terminate(), 0) << m_session->output();
  EXPECT_THAT(m_session->log(), testing::HasSubstr("Ended on SIGTERM"));
  EXPECT_EQ(programs_wrote(m_session->output()), "") << "at the start and on SIGTERM";
}

namespace {

// The side strip's trawl depth and trawl temperature panels, drawn by the
// panel library in the side strip's look, looked for in a screenshot.
class s_trawl_panels {
public:
  explicit s_trawl_panels(s_theme_look& look) : m_look(look) {
    for (s_gui::i_gui_one_param_panel* p :
         {static_cast<s_gui::i_gui_one_param_panel*>(m_depth.get()),
          static_cast<s_gui::i_gui_one_param_panel*>(m_temperature.get())}) {
      p->set_fonts(look.font(L"sns_font_18"), nullptr);
      look.frame(p);
      p->update_texts(m_english.get());
    }
    // Told the installation, as the program's are: two trawl sonars, so
    // the captions name the one followed.
    m_depth->connect_delegates(&m_sounder, &m_control);
    m_temperature->connect_delegates(&m_sounder, &m_control);
    for (const wchar_t* device : {L"KTRB1", L"KTRB2", L"KTRB3", L"KTRB4"}) {
      s_data::s_cfg_sounder_struct config;
      config.source_id = device;
      config.trawl_type = config.source_id == L"KTRB2" || config.source_id == L"KTRB4" ? 1 : 0;
      m_sounder.s_snd_installed_dlgt.invoke(config, true, 0);
    }
  }
  ~s_trawl_panels() {
    m_depth->disconnect_delegates(&m_sounder, &m_control);
    m_temperature->disconnect_delegates(&m_sounder, &m_control);
  }

  // The first of the values, in tenths, that the panel shows (at the size
  // it was first found at, or round the side strip's, where the other
  // panel was found first). The panels take trawl values from a transceiver
  // they follow alone, so the values are given as a trawl sonar's.
  std::optional<double> depth(const s_picture::s_png_image& shot, const std::vector<long>& tenths) {
    std::vector<s_data::s_trawl_depth_struct> values(tenths.size());
    for (size_t i = 0; i < tenths.size(); ++i) {
      values[i].source_id = trawl_sonar;
      values[i].depth = double(tenths[i]) / 10;
    }
    const std::optional<s_panel_found> found = panel_shows_one_of(
        m_look, shot, m_depth.get(), s_proto::packet_type::tds1, values, near(), m_depth_at);
    if (!found)
      return std::nullopt;
    m_depth_at = found->size;
    return values[found->payload].depth;
  }
  std::optional<double> temperature(const s_picture::s_png_image& shot, const std::vector<long>& tenths) {
    std::vector<s_data::s_temperature_struct> values(tenths.size());
    for (size_t i = 0; i < tenths.size(); ++i) {
      values[i].source_id = trawl_sonar;
      values[i].source_kind = 2;
      values[i].temperature = double(tenths[i]) / 10;
    }
    const std::optional<s_panel_found> found = panel_shows_one_of(
        m_look, shot, m_temperature.get(), s_proto::packet_type::tpw1, values, near(), m_temperature_at);
    if (!found)
      return std::nullopt;
    m_temperature_at = found->size;
    return values[found->payload].temperature;
  }

private:
  s_theme_look& m_look;
  s_gui::s_gui_sounder_delegates m_sounder;
  s_gui::s_gui_ctrl_delegates m_control;
  std::unique_ptr<s_resources::s_english_lang, s_releaser> m_english{new s_resources::s_english_lang()};
  std::unique_ptr<s_gui::i_gui_depth_trawl_panel, s_releaser> m_depth{s_gui::create_depth_trawl_panel()};
  std::unique_ptr<s_gui::i_gui_temperature_trawl_panel, s_releaser> m_temperature{
      s_gui::create_temperature_trawl_panel()};
  std::optional<s_size> m_depth_at, m_temperature_at;

  static constexpr const wchar_t* trawl_sonar = L"KTRB2";
  // The side strip's panels are of one size.
  s_size near() const {
    return m_depth_at ? *m_depth_at : m_temperature_at ? *m_temperature_at : s_size{210, 40};
  }
};

// The trawl depths the trawl sonars sent between two times, in tenths of a
// metre, a tenth either side; the newest first, as the panel most likely
// shows them. Looking down, a trawl sonar sounds the bottom below the
// trawl: the trawl is that much shallower than the bottom the first
// sounder sounded at the same moment (the sea is one for all).
std::vector<long> trawl_tenths(const std::vector<s_sent>& pings, int64_t from_ms, int64_t to_ms) {
  std::vector<long> tenths;
  const auto add = [&](long value) {
    if (std::find(tenths.begin(), tenths.end(), value) == tenths.end())
      tenths.push_back(value);
  };
  for (auto p = pings.rbegin(); p != pings.rend(); ++p) {
    if ((p->device != "KTRB2" && p->device != "KTRB4") || !p->down || p->ms < from_ms || p->ms > to_ms)
      continue;
    const s_sent* nearest = nullptr;
    for (const s_sent& b : pings)
      if (b.device == "KTRB1" && (!nearest || std::llabs(b.ms - p->ms) < std::llabs(nearest->ms - p->ms)))
        nearest = &b;
    if (!nearest)
      continue;
    const long trawl = std::lround((nearest->bottom - p->bottom) * 10);
    for (long d : {0L, -1L, 1L})
      add(trawl + d);
  }
  return tenths;
}

// The tenths round a value, the nearest first.
std::vector<long> tenths_round(double value, long either_side) {
  std::vector<long> tenths{std::lround(value * 10)};
  for (long d = 1; d <= either_side; ++d) {
    tenths.push_back(tenths.front() - d);
    tenths.push_back(tenths.front() + d);
  }
  return tenths;
}

} // namespace

// A live run recorded, then played: the player lays the six views out in
// the live order (read by their captions) and its trawl panels show the
// trawl's depth and temperature the file holds, as the live run showed them.
TEST_F(four_transceivers, the_player_lays_the_views_out_as_live_and_shows_the_recorded_trawl_data) {
  start(english, 3, "--record");
  s_trawl_panels trawl(m_look);
  s_picture::s_png_image shot;
  std::string faults;
  std::optional<double> live_depth, live_temperature;
  int64_t read_at = 0;
  poll_until(
      [&] {
        shot = m_session->shot(&read_at);
        read_now(english, shot, read_at, true, 6, faults);
        // The trawl panels are looked for once the views show the sea: a
        // look costs far more than a shot.
        if (!faults.empty())
          return false;
        const s_journal sent = read_journal(m_session->journal());
        live_depth = trawl.depth(shot, trawl_tenths(sent.pings, read_at - 3000, read_at));
        // The sea's trawl temperature, 2.9 to 3.3 degrees.
        live_temperature = trawl.temperature(shot, tenths_round(3.1, 3));
        return live_depth && live_temperature;
      },
      2 * look_ms);
  m_session->keep("player-live", shot);
  ASSERT_EQ(faults, "") << "live";
  ASSERT_TRUE(live_depth) << "the live trawl depth";
  ASSERT_TRUE(live_temperature) << "the live trawl temperature";
  // A few seconds more on record, then the display program ends as an
  // operator ends it, which closes the record file.
  poll_until([&] { return read_journal(m_session->journal()).pings.back().ms > read_at + 8000; },
             4 * look_ms);
  ASSERT_EQ(m_session->close(), 0) << m_session->log();
  const s_journal live = read_journal(m_session->journal());

  // The recording takes the demo recording's place, which the player's hand
  // chooses.
  const fs::path records = folder() / "Data" / "EchoData", demo_recording = records / "1206-0530-00.kvr";
  fs::path recorded;
  for (const fs::directory_entry& e : fs::directory_iterator(records))
    if (e.path().extension() == ".kvr" && e.path() != demo_recording)
      recorded = e.path();
  ASSERT_FALSE(recorded.empty()) << "no record file";
  fs::rename(recorded, demo_recording);

  start(english, 3, "--player", false);
  std::optional<double> played_depth, played_temperature;
  const std::vector<long> recorded_depths = trawl_tenths(live.pings, 0, live.pings.back().ms);
  poll_until(
      [&] {
        shot = m_session->shot();
        read_now(english, shot, 0, true, 6, faults, false);
        played_depth = trawl.depth(shot, recorded_depths);
        played_temperature = trawl.temperature(shot, tenths_round(*live_temperature, 2));
        return faults.empty() && played_depth && played_temperature;
      },
      4 * look_ms);
  m_session->keep("player-played", shot);
  EXPECT_EQ(faults, "") << "the views in the live order";
  EXPECT_TRUE(played_depth) << "a trawl depth the file holds";
  EXPECT_TRUE(played_temperature) << "the trawl temperature of the live run, " << *live_temperature;
  EXPECT_EQ(m_session->close(), 0) << m_session->log();
}

namespace {

// A screen the skipper may have, the transceivers he runs, the panel he
// docks while adjusting, and what the sounders must tell him.
struct s_screen_case {
  int width = 0, height = 0, transceivers = 0;
  int docked = 0;    // 0 none, 1 the settings, 2 the profiles
  bool lost = false; // the transceivers stop answering; else a danger depth under every sounder
};
const char* const docked_names[] = {"no panel", "the settings", "the profiles"};
constexpr s_demo::s_spot settings_button{31, 57}, profiles_button{80, 57};

// The views of one to four transceivers (a sounder two, a trawl sonar one,
// as the demo alternates them), in the order of the four's six.
size_t views_of(int transceivers) {
  static const size_t views[] = {0, 2, 3, 5, 6};
  return views[transceivers];
}

// The alarm banner over a view: its red ground, rows of red that begin at
// one column and reach across half the view or more, in the view's top.
// The letters break some rows; the echoes never make such a block.
bool banner_over(const s_picture::s_png_image& shot, const s_view_at& v) {
  const int least = std::min(v.width / 2, 80);
  std::map<int, int> rows_from; // first column of a long red run: its rows
  for (int y = std::max(0, v.bar_top - 40); y < std::min(shot.height, v.bar_top + 120); ++y) {
    int run = 0, start = 0;
    for (int x = v.left; x < std::min(shot.width, v.left + v.width + 6); ++x) {
      const uint8_t* p = at(shot, x, y);
      const bool red = p[0] > 200 && p[1] < 110 && p[2] < 110;
      run = red ? run + 1 : 0;
      if (run == 1)
        start = x;
      if (run == least) {
        ++rows_from[start];
        break;
      }
    }
  }
  return std::any_of(rows_from.begin(), rows_from.end(), [](const auto& r) { return r.second >= 8; });
}

// The panel's pixels, for a scroll seen.
std::vector<uint8_t> panel_pixels(const s_picture::s_png_image& shot) {
  std::vector<uint8_t> panel;
  for (int y = 40; y < shot.height; ++y)
    panel.insert(panel.end(),
                 shot.rgba.begin() + (size_t(y) * size_t(shot.width) + size_t(shot.width - 340)) * 4,
                 shot.rgba.begin() + (size_t(y) * size_t(shot.width) + size_t(shot.width)) * 4);
  return panel;
}

} // namespace

// Generated screens (800 x 600 to 1920 x 1080), one to four transceivers,
// no panel or the settings or the profiles docked beside the views, and a
// danger depth under every sounder or every transceiver lost: every view
// that must tell it shows its banner, every sounder view its depth as sent,
// and with the settings docked the wheel over the panel goes through its
// page in a few notches. Each case runs on an X server of its own at its
// screen size; two a run (RC_PARAMS="max_success=N" asks for fewer).
TEST_F(four_transceivers, every_alarm_and_loss_and_depth_is_seen_on_every_screen_with_every_panel) {
  // Two a run: a case takes one to two minutes of a loaded machine, and the
  // test has five.
  constexpr int most_cases = 2;
  int k = 0;
  const auto one_case = [&] {
    s_screen_case c;
    const auto screen = *rc::gen::elementOf(
        std::vector<std::pair<int, int>>{{800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}});
    c.width = screen.first;
    c.height = screen.second;
    c.transceivers = *rc::gen::inRange(1, 5);
    c.docked = *rc::gen::inRange(0, 3);
    c.lost = *rc::gen::arbitrary<bool>();
    RC_LOG() << "a " << c.width << "x" << c.height << " screen, " << c.transceivers << " transceivers, "
             << docked_names[c.docked] << " docked, " << (c.lost ? "the transceivers lost" : "a danger depth")
             << "\n";
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "-" +
                             std::to_string(c.transceivers) + "-" + std::to_string(c.docked) +
                             (c.lost ? "-lost" : "-danger");
    s_own_screen own(c.width, c.height);
    // The session goes before its X server, however the case ends.
    struct s_session_end {
      std::optional<s_demo_session>& session;
      ~s_session_end() { session.reset(); }
    } session_end{m_session};
    std::string why;
    RC_ASSERT(own.ready(why));
    // The demo's first profile (the window on the whole screen, the a-scope
    // on), with a danger depth below the simulated sea's deepest bottom on
    // both channels of every sounder.
    m_session.reset();
    const fs::path case_folder = folder() / name;
    fs::remove_all(case_folder);
    fs::create_directories(case_folder / "bin");
    s_profile_settings profile = s_demo::demo_profile();
    profile.view.window_rect = {0, 0, c.width, c.height}; // the whole screen, as the demo's own
    profile.view.ascope_on = true;
    for (auto& sounder : profile.sounders)
      sounder.hf.danger_depth_alarm = sounder.lf.danger_depth_alarm = c.lost ? 0 : 90;
    std::string error;
    RC_ASSERT(s_demo::save_profile(profile, (case_folder / "bin" / "profile.dat").wstring(), error));
    m_session.emplace(case_folder, port_of(8 + k++ % 8),
                      "--transceivers " + std::to_string(c.transceivers) + " --language en", false);
    RC_ASSERT(m_session->started(why));
    const size_t expected = views_of(c.transceivers);
    RC_ASSERT(poll_until([&] { return views_in(m_session->shot()).size() == expected; }, 60000));
    // The demo's hand pressed the ping button: the transceivers ping.
    RC_ASSERT(poll_until([&] { return !read_journal(m_session->journal()).pings.empty(); }, 60000));
    if (c.docked == 1)
      press(settings_button);
    if (c.docked == 2) {
      press(s_demo::settings_tab);
      press(profiles_button);
    }
    // Beside the docked panel: the views end short of it.
    RC_ASSERT(poll_until(
        [&] {
          const std::vector<s_view_at> views = views_in(m_session->shot());
          return views.size() == expected &&
                 (c.docked == 0 || views.back().left + views.back().width < c.width - s_demo::docked_width);
        },
        60000));
    if (c.lost)
      RC_ASSERT(m_session->hold_simulator(true));
    // Every view that must tell it shows its banner at some moment (alarms
    // take turns and rest), every sounder view its depth as sent.
    std::vector<bool> told(expected, false), depth_read(expected, c.lost);
    std::string faults;
    s_picture::s_png_image shot;
    poll_until(
        [&] {
          int64_t now = 0;
          shot = m_session->shot(&now);
          const std::vector<s_view_at> views = views_in(shot);
          if (views.size() != expected)
            return false;
          std::string read_faults;
          const std::vector<s_read_view> read =
              c.lost ? std::vector<s_read_view>{}
                     : read_now(english, shot, now, true, expected, read_faults, true, false);
          for (size_t i = 0; i < expected; ++i) {
            const bool sounder = !depth_source(i).second;
            told[i] = told[i] || !(c.lost || sounder) || banner_over(shot, views[i]);
            depth_read[i] = depth_read[i] || !sounder || (i < read.size() && read[i].depth);
          }
          return std::all_of(told.begin(), told.end(), [](bool b) { return b; }) &&
                 std::all_of(depth_read.begin(), depth_read.end(), [](bool b) { return b; });
        },
        45000);
    m_session->keep("every-screen-" + name, shot);
    for (size_t i = 0; i < expected; ++i) {
      RC_LOG() << "view " << i + 1 << ": " << (told[i] ? "told" : "NOT TOLD") << ", depth "
               << (depth_read[i] ? "read" : "NOT READ") << "\n";
      faults += told[i] && depth_read[i] ? "" : "view " + std::to_string(i + 1) + "\n";
    }
    if (c.lost)
      m_session->hold_simulator(false);
    // The settings panel scrolls with the wheel over it (its caption: no
    // control there takes the wheel for itself) and goes through its page
    // in a few notches: it holds still within 8.
    if (c.docked == 1 && faults.empty()) {
      s_x_display& x = m_session->x();
      const s_screen_rect r = m_session->area();
      x.move_pointer(r.x + r.width - s_demo::docked_width / 2, r.y + 8);
      std::vector<uint8_t> before = panel_pixels(m_session->shot());
      int notches = 0;
      for (; notches < 9; ++notches) {
        x.click(5);
        const bool moved = poll_until([&] { return panel_pixels(m_session->shot()) != before; }, 3000);
        RC_LOG() << "notch " << notches + 1 << (moved ? ": the page moved" : ": the page holds still")
                 << "\n";
        if (!moved)
          break;
        before = panel_pixels(m_session->shot());
      }
      RC_ASSERT(notches <= 8);
      if (c.height <= 768)
        RC_ASSERT(notches >= 1);
    }
    EXPECT_EQ(m_session->close(), 0) << m_session->log();
    m_session.reset();
    RC_ASSERT(faults == "");
  };
  // A case is minutes of the programs' time: a failing one is told as it was
  // generated.
  check_few_cases("every_screen", most_cases, one_case, false);
}
