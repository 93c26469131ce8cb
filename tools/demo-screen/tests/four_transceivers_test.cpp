// Four transceivers, two sounders and two trawl sonars, as a skipper runs
// them with tools/demo on this test's X display: six echogram views, each
// naming its transceiver and showing its bottom depth, read off the screen
// with the a-scope column on (the start-up state), off, and beside the
// docked settings panel, in English and in Russian; and every transceiver
// tab of the settings pages reached by a click.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "panelset/echogram/s_gui_digit_panel.h"
#include "panelset/echogram/view_overlays.h"
#include "platform/utf16.h"
#include "tests/support/poll_until.h"
#include "tools/demo-screen/display_layout.h"
#include "tools/demo-screen/tests/demo_reading.h"
#include "tools/demo-screen/tests/demo_session.h"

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
  return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 60;
}

// One channel view as the screen shows it: its palette bar at its left, the
// echogram right of it (and the a-scope right of that, when shown).
struct s_view_at {
  int left = 0, width = 0;    // the view, from its palette bar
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
  // (a grey column and a black one, two pixels wide, the next view's grey);
  // the last ends where that frame begins.
  for (size_t i = 0; i + 1 < views.size(); ++i)
    views[i].width = views[i + 1].left - views[i].left - 6;
  if (!views.empty()) {
    s_view_at& v = views.back();
    const auto black = [&](int x, int yy) {
      const uint8_t* p = at(shot, x, yy);
      return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    for (int x = v.left + 30; x + 1 < shot.width && v.width == 0; ++x)
      if (black(x, y) && black(x + 1, y) && black(x, y + 9) && black(x + 1, y + 9))
        v.width = x - 1 - v.left;
  }
  return views;
}

// What a view shows: its caption and its bottom depth, where they stand.
struct s_read_view {
  std::optional<s_spot_xy> caption, depth;
  int caption_width = 0, depth_width = 0;
  int room = 0;
};

struct s_language {
  const char* option;
  std::wstring khz, ts;
};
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

  void start(const s_language& language, int k) {
    m_session.emplace(folder_of(testing::UnitTest::GetInstance()->current_test_info()->name()), port_of(k),
                      std::string("--transceivers 4 --language ") + language.option);
    std::string why;
    ASSERT_TRUE(m_session->started(why)) << why;
    // The demo's hand pressed the ping button: lines and depths come.
    ASSERT_TRUE(poll_until([&] { return views_in(m_session->shot()).size() == 6; }, 60000))
        << m_session->log();
  }

  // The captions the six views carry, left to right.
  static std::vector<std::wstring> captions(const s_language& l) {
    return {L"1. 200 " + l.khz, L"1. 38 " + l.khz, L"2. " + l.ts, L"3. 200 " + l.khz, L"3. 38 " + l.khz, L"4. " + l.ts};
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

  std::string views_faults(const s_language& l, const s_picture::s_png_image& shot, int64_t now, bool ascope,
                           size_t expected_views) {
    const std::vector<s_view_at> views = views_in(shot);
    if (views.size() < expected_views)
      return std::to_string(views.size()) + " views, not " + std::to_string(expected_views) + "\n";
    const s_journal sent = read_journal(m_session->journal());
    const std::vector<std::wstring> texts = captions(l);
    std::string faults;
    for (size_t i = 0; i < views.size() && i < texts.size(); ++i) {
      const s_view_at& v = views[i];
      const std::string view = "view " + std::to_string(i + 1) + " (" + s_platform::to_utf8(texts[i]) + "): ";
      const s_gui::s_overlay_places room = places(v, ascope);
      const int left = v.echogram_left();
      // Its own caption; the others' nowhere in it.
      const s_area top{left - 2, v.bar_top - 12, left + std::max(room.caption_right, 1) + 2, v.bar_top + 45};
      std::optional<s_spot_xy> caption;
      int caption_width = 0;
      for (size_t j = 0; j < texts.size(); ++j) {
        const s_text_shape shape = m_look.shapes.caption(m_look.font(L"sns_font_36"), texts[j], room.caption_right);
        const std::vector<s_spot_xy> found = find_text(shot, shape, top);
        if (j == i && !found.empty()) {
          caption = found.front();
          caption_width = shape.width;
        }
        if (j != i && texts[j] != texts[i] && !found.empty())
          faults += view + "reads as " + s_platform::to_utf8(texts[j]) + "\n";
      }
      if (!caption)
        faults += view + "no caption\n";
      // Its depth, one the transceiver sent in the last seconds.
      const auto [device, down] = depth_source(i);
      const s_area bottom{left - 2, v.bar_bottom - 110, left + room.readout_right + 2, v.bar_bottom + 30};
      std::optional<s_spot_xy> depth;
      int depth_width = 0;
      for (long value : hundredths_near(sent.pings, device, down, now)) {
        const s_text_shape shape = m_look.shapes.depth_readout(m_look.font(L"sns_font_72"),
                                                               m_look.font(L"sns_font_36"), value / 100.0,
                                                               room.readout_right);
        const std::vector<s_spot_xy> found = find_text(shot, shape, bottom);
        if (!found.empty()) {
          depth = found.front();
          depth_width = shape.width;
          break;
        }
      }
      if (!depth)
        faults += view + "no depth\n";
      // Inside the view, short of the labels' column, clear of each other.
      const int echogram_right = v.left + v.width - (ascope ? ascope_width : 0);
      const int last = room.labels ? echogram_right - s_gui::s_gui_digit_panel::label_column
                                   : echogram_right + (ascope ? ascope_width : 0);
      if (caption && caption->x + caption_width - 2 > last)
        faults += view + "the caption runs into the scale or out of the view\n";
      if (depth && depth->x + depth_width - 2 > last)
        faults += view + "the depth runs into the scale or out of the view\n";
    }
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
};

// The tabs of the dialogs' tab strips in a row of the docked panel: spans
// between the strip's sides, columns of the colour of its leftmost side,
// darker than the faces beside them, that run further up and down than any
// letter (two tabs side by side share a side of two such columns).
struct s_span {
  int left = 0, right = 0;
};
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
  std::vector<s_span> spans;
  for (size_t i = 0; i + 1 < sides.size(); ++i)
    if (sides[i + 1] - sides[i] > 12)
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
    // The page's own strip below the settings' tabs: four tabs, each wholly
    // in the panel, each taken by a click.
    std::vector<s_tab_at> transceivers;
    poll_until(
        [&] {
          shot = m_session->shot();
          transceivers = tab_strip(shot, x0, x1, below_pages, 300, 2);
          return transceivers.size() == 4 && selected_tab(shot, transceivers) >= 0;
        },
        look_ms);
    m_session->keep(std::string("page-") + names[k] + "-" + l.option, shot);
    ASSERT_EQ(transceivers.size(), 4u) << "four transceiver tabs in the panel";
    for (const s_tab_at& t : transceivers)
      EXPECT_LE(t.span.right, x1 - 1);
    for (size_t t = 0; t < 4; ++t) {
      m_session->click((transceivers[t].span.left + transceivers[t].span.right) / 2, transceivers[t].y + 6);
      EXPECT_TRUE(poll_until([&] { return selected_tab(m_session->shot(), transceivers) == int(t); }, look_ms))
          << "tab " << t + 1 << " taken by a click";
    }
  }
  EXPECT_EQ(m_session->close(), 0) << m_session->log();
}

INSTANTIATE_TEST_SUITE_P(languages, four_transceivers_in, testing::Values(english, russian),
                         [](const testing::TestParamInfo<s_language>& info) {
                           return std::string(info.param.option);
                         });
