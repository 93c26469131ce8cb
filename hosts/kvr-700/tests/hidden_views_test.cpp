// The display program on the simulated vessel (a sounder and a trawl sonar,
// one simulator each). The skipper steps a sounder view's range from 100 to
// 40 m: the join is marked (one column of the jump mark), and no column of
// a range stepped through shows the bottom. Then he meets the trawl sonar
// stopping alone.
// Its depth greys within seconds, before its loss is declared; from the
// loss until it is back every look at the screen, half a second apart,
// finds its views saying so (the banner, its greyed caption and the greyed
// dashes where its depth stood) and its a-scope without an echo, while the
// sounder's views go on live. The same when its views were hidden (the
// operator on a sounder's tab) as it was lost and shown again: it is watched
// while hidden, and says it is lost from the first look at its tab. With
// KVR_NOTICE_PICTURES set to a folder, the screens are saved there.
#include <gmock/gmock.h>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tests/support/screen_tabs.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// A chosen tab's views drawn, with their banners.
constexpr int tab_shown_ms = 3000;
// A new range's first lines drawn: a second left out, half a second drawn,
// on a loaded machine.
constexpr int range_drawn_ms = 10000;
// A stopped transceiver's depth greyed: a few of its ping periods, in the
// display's ticks of a second, on a loaded machine.
constexpr int greyed_ms = 5000;
// How long the loss is watched, and how often.
constexpr int watch_ms = 15000, look_ms = 500;

// The view tabs along the bottom: one per frequency panel, then the
// operator's own layout of them all.
enum e_tab : size_t { high_tab = 0, trawl_tab = 2, user_tab = 3 };

// How a view's depth is drawn: live (white with a black outline), greyed
// (the outline a mid grey, no black), or not at all.
enum class e_depth { none, live, greyed };

bool dark(int r, int g, int b) {
  return r < 40 && g < 40 && b < 40;
}
// The greyed outline: black three quarters of the way to mid grey.
bool greyed_outline(int r, int g, int b) {
  return std::abs(r - 96) <= 14 && std::abs(g - 96) <= 14 && std::abs(b - 96) <= 14;
}

class hidden_views : public s_one_station_test {
protected:
  void choose_tab(e_tab index) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_tab_band band = read_tab_band(m_x.pixels(w), w.width, w.height);
    ASSERT_GT(band.captions.size(), size_t(index)) << "tabs not found";
    const s_tab_caption& tab = band.captions[index];
    m_station->click_at(m_x, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  }
  // The left edge of a view: the n-th of `views` side by side across the
  // echogram area.
  int view_left(int n, int views) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    return (w.width - s_sim_station::strip_width) * n / views;
  }
  int view_right(int n, int views) const { return view_left(n + 1, views); }
  e_depth depth(int n, int views) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_screen_rect digits{view_left(n, views) + 10, w.height - s_screen_reading::depth_digits.y, 200,
                               s_screen_reading::depth_digits.height};
    const s_screen_reading screen = m_station->screen(m_x);
    if (screen.count(digits, dark).first > 50)
      return e_depth::live;
    return screen.count(digits, greyed_outline).first > 50 ? e_depth::greyed : e_depth::none;
  }
  // The caption at the view's top left drawn greyed: its outline grey, none
  // black.
  bool caption_greyed(int n, int views) const {
    const s_screen_rect caption{view_left(n, views) + 12, 14, 100, 24};
    const s_screen_reading screen = m_station->screen(m_x);
    return screen.count(caption, dark).first == 0 && screen.count(caption, greyed_outline).first > 30;
  }
  // A "No conn" banner (its red) in the view's corner.
  bool banner(int n, int views) const {
    const s_screen_rect band{view_left(n, views) + s_screen_reading::banner.x, s_screen_reading::banner.y,
                             s_screen_reading::banner.width, s_screen_reading::banner.height};
    return m_station->screen(m_x)
               .count(band, [](int r, int g, int b) { return r > 200 && g < 110 && b < 110; })
               .first >= 1000;
  }
  // The a-scope at the view's right holds an echo: pixels of the palette's
  // colours (not its empty white, nor the grey middle line).
  bool ascope_echo(int n, int views) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const s_screen_rect scope{view_right(n, views) - 58, 40, 54, w.height - 200};
    return m_station->screen(m_x)
               .count(scope,
                      [](int r, int g, int b) {
                        return std::max({r, g, b}) - std::min({r, g, b}) > 60;
                      })
               .first > 20;
  }
  // A view's echogram between its palette bar and its a-scope, below the
  // caption: the columns all of the jump mark's black (in the day scheme),
  // and how many columns right of the last of them show the bottom's red.
  struct s_joins {
    std::vector<int> marks;
    int after = 0, red_after = 0;
  };
  s_joins joins(int n, int views) const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const int left = view_left(n, views) + 12, right = view_right(n, views) - 64, top = 60,
              bottom = w.height - 200;
    const std::vector<uint8_t> rgba = m_x.pixels({w.x + left, w.y + top, right - left, bottom - top});
    const auto at = [&](int x, int y) { return &rgba[(size_t(y) * size_t(right - left) + size_t(x)) * 4]; };
    s_joins j;
    for (int x = 0; x < right - left; ++x) {
      int black = 0, red = 0;
      for (int y = 0; y < bottom - top; ++y) {
        const uint8_t* p = at(x, y);
        black += p[0] == 0 && p[1] == 0 && p[2] == 0;
        red += p[0] > 200 && p[1] < 60 && p[2] < 60;
      }
      if (black * 10 >= (bottom - top) * 8) { // black but where a scale label lies over it
        j.marks.push_back(x);
        j.after = j.red_after = 0;
      } else if (!j.marks.empty()) {
        ++j.after;
        j.red_after += red > 0;
      }
    }
    return j;
  }
  bool lost_looks(int n, int views) const {
    return depth(n, views) == e_depth::greyed && caption_greyed(n, views) && !ascope_echo(n, views);
  }
  size_t losses() const { return occurrences("is lost: no echo lines"); }
  size_t occurrences(const std::string& part) const {
    const std::string log = m_station->log();
    size_t n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
      ++n;
    return n;
  }
  // Every look, half a second apart, for the watch: `holds` with the look's
  // time, on failure the screen kept.
  template <class P> void watch(const char* what, P holds) const {
    const auto start = std::chrono::steady_clock::now();
    for (int look = 0; look * look_ms <= watch_ms; ++look) {
      if (!holds()) {
        m_station->picture(m_x, std::string("failed-") + what + ".png");
        ADD_FAILURE() << what << ": look " << look << ", " << look * look_ms << " ms into the watch";
        return;
      }
      std::this_thread::sleep_until(start + std::chrono::milliseconds((look + 1) * look_ms));
    }
  }
};

} // namespace

TEST_F(hidden_views, a_stopped_transceiver_looks_lost_for_the_whole_loss_shown_or_hidden) {
  m_station->click(m_x, s_demo::ping_button);
  ASSERT_TRUE(screen_until([&] { return depth(2, 3) == e_depth::live; }, transceiver_loss_ms))
      << m_station->log();
  m_station->picture(m_x, "all-live.png");

  // The 38 kHz view's range stepped down three times on its scale's lower
  // half (100, 80, 60, 40 m), a press every 0.3 s.
  {
    const s_screen_rect w = m_x.geometry(m_station->window());
    m_x.move_pointer(w.x + view_right(1, 3) - 100, w.y + w.height * 3 / 4);
    for (int step = 0; step < 3; ++step) {
      m_x.click(5);
      poll_until([] { return false; }, 300);
    }
    s_joins j;
    m_x.move_pointer(w.x + 1, w.y + 1); // no tooltip over the echogram
    EXPECT_TRUE(screen_until([&] { return (j = joins(1, 3)).after >= 5; }, range_drawn_ms))
        << j.marks.size() << " marks, " << j.after << " columns after";
    m_station->picture(m_x, "range-stepped.png");
    EXPECT_EQ(j.marks.size(), 1u) << "one join marked";
    EXPECT_EQ(j.red_after, 0) << "no bottom drawn at a range stepped through";
  }

  // The trawl sonar stops, its views shown: its depth greys before its loss
  // is declared, and from the loss on its views say it, the sounder's live.
  m_vessel.stop_transceiver(1);
  EXPECT_TRUE(screen_until([&] { return depth(2, 3) == e_depth::greyed; }, greyed_ms));
  EXPECT_EQ(losses(), 0u) << "greyed before the loss is declared";
  m_station->picture(m_x, "trawl-sonar-stopped.png");
  ASSERT_TRUE(poll_until([&] { return losses() == 1; }, transceiver_loss_ms)) << m_station->log();
  // Its next frame shows the loss; from then on every look does.
  ASSERT_TRUE(screen_until([&] { return lost_looks(2, 3); }, tab_shown_ms));
  m_station->picture(m_x, "trawl-sonar-lost.png");
  watch("lost-shown", [&] {
    return lost_looks(2, 3) && banner(2, 3) && depth(0, 3) == e_depth::live && depth(1, 3) == e_depth::live &&
           !banner(0, 3) && ascope_echo(0, 3);
  });
  ASSERT_TRUE(m_vessel.start_transceiver(1));
  EXPECT_TRUE(screen_until([&] { return depth(2, 3) == e_depth::live && !caption_greyed(2, 3); },
                           transceiver_return_ms))
      << m_station->log();

  // The sounder's high frequency alone: the trawl sonar's views are hidden
  // when it stops again; its loss is declared all the same, and its tab
  // chosen shows it lost from the first look on.
  choose_tab(high_tab);
  ASSERT_TRUE(screen_until([&] { return depth(0, 1) == e_depth::live; }, tab_shown_ms));
  m_vessel.stop_transceiver(1);
  ASSERT_TRUE(poll_until([&] { return losses() == 2; }, transceiver_loss_ms)) << m_station->log();
  EXPECT_FALSE(banner(0, 1)) << "the sounder's view stays as it was";
  choose_tab(trawl_tab);
  EXPECT_TRUE(screen_until([&] { return banner(0, 1); }, tab_shown_ms)) << m_station->log();
  m_station->picture(m_x, "hidden-trawl-sonar-lost.png");
  watch("lost-hidden-then-shown", [&] { return lost_looks(0, 1) && banner(0, 1); });
  ASSERT_TRUE(m_vessel.start_transceiver(1));
  EXPECT_TRUE(screen_until([&] { return depth(0, 1) == e_depth::live && !caption_greyed(0, 1); },
                           transceiver_return_ms))
      << m_station->log();
  m_station->picture(m_x, "trawl-sonar-back.png");
}
