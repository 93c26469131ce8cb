// The demo's sounder and trawl sonar, the skipper looking at the 200 kHz
// channel alone for 20 s, then at the 38 kHz channel and at the trawl
// sonar's view again. The 38 kHz channel was not pinged while its view was
// hidden: its echogram marks where its time jumps with a column of a colour
// that stands out from the colour of no echo. The trawl sonar pinged all
// along behind its hidden view: its echogram holds the lines of that time
// (echo columns against the simulator's journal), and has no mark.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/contrast.h"
#include "tests/support/poll_until.h"
#include "tools/demo-screen/tests/demo_reading.h"
#include "tools/demo-screen/tests/demo_session.h"
#include "tools/demo-screen/tests/ship_checks.h"

using namespace s_core;
using namespace s_core::s_test;

// Named: the suite is built as one unit, beside other tests' helpers.
namespace echogram_history {

namespace fs = std::filesystem;

constexpr int look_ms = 20000; // for what a loaded machine draws slowly
constexpr int hidden_ms = 20000;

// The tabs along the bottom of the 1280 x 1024 window, from its left:
// "200 kHz", "38 kHz", the trawl sonar's, "User panel" (all three views),
// found on the screen and clicked in the middle of their upper half; the
// selected one's face, at their foot, is darker than the others'.
enum e_tab { tab_200khz, tab_38khz, trawl_tab, user_tab };
constexpr size_t tab_count = 4;
constexpr int tab_from_bottom = 20, face_from_bottom = 4;
// The echograms' rows read: below the captions, above the depth readouts.
constexpr int top_row = 60, rows_below = 130;

const uint8_t* at(const s_picture::s_png_image& shot, int x, int y) {
  return shot.rgba.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
}
bool hued(const uint8_t* p) {
  return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 40;
}
uint32_t rgb(const uint8_t* p) {
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
double luminance(uint32_t c) {
  const uint8_t bytes[] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
  return relative_luminance(bytes);
}

// A view's echogram as the screen shows it: columns of echo colours (a
// clear hue in nearly every row), with the columns among them that mark a
// jump in time: one colour without hue in nearly every row, standing out
// by 3 : 1 from the colour of a column without a line (the view's blank
// left part, just left of the echogram).
struct s_echogram {
  int left = 0, width = 0;
  std::vector<int> marks; // counted from the echogram's right edge: 0 its newest column
};

std::vector<s_echogram> echograms(const s_picture::s_png_image& shot) {
  const int top = top_row, bottom = shot.height - rows_below, rows = bottom - top;
  enum e_kind { other, echo, mark };
  std::vector<e_kind> kinds(size_t(shot.width), other);
  std::vector<uint32_t> colours(size_t(shot.width), 0);
  for (int x = 0; x < shot.width; ++x) {
    int hue = 0;
    std::map<uint32_t, int> counts;
    for (int y = top; y < bottom; ++y) {
      hue += hued(at(shot, x, y));
      ++counts[rgb(at(shot, x, y))];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (hue * 100 >= rows * 85)
      kinds[size_t(x)] = echo;
    else if (most->second * 100 >= rows * 85 && !hued(at(shot, x, top + rows / 2))) {
      kinds[size_t(x)] = mark;
      colours[size_t(x)] = most->first;
    }
  }
  std::vector<s_echogram> found;
  for (int x = 0; x < shot.width;) {
    if (kinds[size_t(x)] != echo) {
      ++x;
      continue;
    }
    s_echogram e{x, 0, {}};
    const uint32_t blank = x >= 4 ? rgb(at(shot, x - 4, top + rows / 2)) : 0;
    int end = x;
    for (; end < shot.width; ++end) {
      const e_kind k = kinds[size_t(end)];
      const bool is_mark = k == mark && end + 1 < shot.width && kinds[size_t(end + 1)] == echo &&
                           contrast_ratio(luminance(colours[size_t(end)]), luminance(blank)) >= 3;
      if (k != echo && !is_mark)
        break;
      if (is_mark)
        e.marks.push_back(end);
    }
    e.width = end - x;
    for (int& m : e.marks)
      m = end - 1 - m;
    if (e.width >= 20) // a palette bar is narrower
      found.push_back(e);
    x = end;
  }
  return found;
}

std::string described(const std::vector<s_echogram>& found) {
  std::string text;
  for (const s_echogram& e : found) {
    text += " " + std::to_string(e.left) + "+" + std::to_string(e.width);
    for (int m : e.marks)
      text += " mark " + std::to_string(m) + " from the right";
  }
  return text;
}

fs::path folder_of(const std::string& name) {
  return fs::path(KVR_BIN_DIR).parent_path() / "tests" / "demo" / (std::to_string(::getpid()) + "-" + name);
}

int port_of() {
  return 24000 + int(::getpid() % 1000) * 16;
}

int middle(const s_span& tab) {
  return (tab.left + tab.right) / 2;
}

// The tab whose face differs from all the others', or -1.
int selected_tab(const s_picture::s_png_image& shot, const std::vector<s_span>& tabs) {
  uint32_t faces[tab_count];
  for (size_t k = 0; k < tab_count; ++k)
    faces[k] = rgb(at(shot, middle(tabs[k]), shot.height - face_from_bottom));
  for (size_t k = 0; k < tab_count; ++k)
    if (std::count(std::begin(faces), std::end(faces), faces[k]) == 1 &&
        std::count(std::begin(faces), std::end(faces), faces[(k + 1) % tab_count]) == 3)
      return int(k);
  return -1;
}

size_t down_pings(const fs::path& journal, int64_t after_ms, int64_t until_ms) {
  size_t n = 0;
  for (const s_sent& p : read_journal(journal).pings)
    n += p.device == "KTRB2" && p.down && p.ms > after_ms && p.ms <= until_ms;
  return n;
}

} // namespace echogram_history

TEST(echogram_history, a_hidden_view_keeps_the_lines_that_came_and_a_jump_in_time_is_marked) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  namespace h = echogram_history;
  using h::described, h::echograms, h::s_echogram;
  s_demo_session session(h::folder_of("echogram_history"), h::port_of(), "--transceivers 2");
  std::string why;
  ASSERT_TRUE(session.started(why)) << why;
  std::vector<s_echogram> views;
  int64_t before_ms = 0;
  s_picture::s_png_image shot;
  // All three views pinged for a while.
  ASSERT_TRUE(poll_until(
      [&] {
        shot = session.shot(&before_ms);
        views = echograms(shot);
        return views.size() == 3 &&
               std::all_of(views.begin(), views.end(), [](const s_echogram& e) { return e.width >= 25; });
      },
      60000))
      << "echograms:" << described(views) << "\n"
      << session.log();
  const int trawl_before = views[2].width;
  std::vector<s_span> tabs;
  ASSERT_TRUE(poll_until([&] { return (tabs = view_tabs(session.shot())).size() == h::tab_count; }, 30000))
      << tabs.size() << " tabs\n"
      << session.log();

  // A tab taken as a hand takes it: the pointer comes to rest on it, then
  // it clicks (again if the tab is not selected in a while).
  const auto take_tab = [&](h::e_tab tab) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      session.hover(h::middle(tabs[tab]), shot.height - h::tab_from_bottom);
      poll_until([] { return false; }, 150);
      session.click(h::middle(tabs[tab]), shot.height - h::tab_from_bottom);
      if (poll_until([&] { return h::selected_tab(shot = session.shot(), tabs) == tab; }, h::look_ms / 3)) {
        // Laid out again and drawn.
        poll_until([] { return false; }, 500);
        views = echograms(shot = session.shot());
        return true;
      }
    }
    return false;
  };
  // The trawl sonar's tab, the 38 kHz one (the trawl's view goes), the 200
  // kHz one (the 38 kHz view goes): the trawl sonar's view and the 38 kHz
  // one hidden for a while.
  for (const h::e_tab tab : {h::trawl_tab, h::tab_38khz, h::tab_200khz})
    ASSERT_TRUE(take_tab(tab)) << "tab " << int(tab) << " not taken";
  session.keep("echogram-history-hidden", shot);
  ASSERT_EQ(views.size(), 1u) << described(views);
  poll_until([] { return false; }, h::hidden_ms);

  // The 38 kHz view again: its echogram shows one mark where its pinging
  // resumed.
  ASSERT_TRUE(take_tab(h::tab_38khz));
  const bool marked = poll_until(
      [&] {
        views = echograms(shot = session.shot());
        return views.size() == 1 && views[0].marks.size() == 1 && views[0].marks[0] >= 2;
      },
      h::look_ms);
  session.keep("echogram-history-38khz", shot);
  EXPECT_TRUE(marked) << "echograms:" << described(views);
  if (views.size() == 1 && views[0].marks.size() == 1) {
    EXPECT_GE(views[0].width - 1 - views[0].marks[0], 10)
        << "the lines from before the jump left of the mark";
  }

  // The trawl sonar's view again: its echogram grew by the lines sent while
  // it was hidden.
  ASSERT_TRUE(take_tab(h::trawl_tab));
  int64_t shown_ms = 0;
  size_t sent = 0;
  const bool kept = poll_until(
      [&] {
        views = echograms(shot = session.shot(&shown_ms));
        sent = h::down_pings(session.journal(), before_ms, shown_ms);
        return views.size() == 1 && size_t(views[0].width - trawl_before) * 10 >= sent * 9;
      },
      h::look_ms / 2);
  session.keep("echogram-history-trawl", shot);
  EXPECT_TRUE(kept) << "echograms:" << described(views) << "; the trawl sonar's echogram had " << trawl_before
                    << " columns, " << sent << " lines sent since";
  EXPECT_GT(sent, size_t(h::hidden_ms / 1000 * 2)) << "the trawl sonar pinged while its view was hidden";
  if (views.size() == 1) {
    EXPECT_TRUE(views[0].marks.empty()) << "trawl:" << described(views);
  }
  EXPECT_EQ(session.close(), 0);
}
