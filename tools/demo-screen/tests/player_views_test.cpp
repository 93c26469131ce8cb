// Recordings chosen one after another in one player session, in the real
// program on the simulated vessel's installation: every file opens with
// the profile's views (each view deep enough to show the bottom, so its
// echo lines fill it from top to bottom, read off the screen), a recording
// of more transceivers than the installation has among them; a recorded
// loss plays as it looked live.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/kvr-700/tests/screen_reading.h"
#include "language/english/s_english_lang.h"
#include "tools/demo-screen/tests/demo_station.h"
#include "tools/demo-screen/tests/screen_text.h"
#include "tools/demo-screen/tests/ship_checks.h"
#include "tools/sim/demo_clock.h"

// Last: X's macros clash with other names.
#include "tools/demo-screen/operator_hand.h"

using namespace s_core;
using namespace s_core::s_test;
using s_demo::s_operator_hand;
namespace fs = std::filesystem;

namespace {

// A recording of the simulated vessel made by the demo's recording tool for
// the station's configuration: `options` are the tool's (seed, types).
bool make_recording(const s_demo_station& station, const std::string& options, const fs::path& file) {
  const fs::path folder = station.root() / ("made-" + file.stem().string());
  fs::create_directories(folder);
  const std::string command =
      "'" + (fs::path(KVR_BIN_DIR).parent_path() / "tools/bin/demo-recording").string() + "' --seconds 40 " +
      options + " '" + (station.bin() / "configuration.xml").string() + "' '" + folder.string() +
      "/' >/dev/null";
  if (std::system(command.c_str()) != 0)
    return false;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".kvr") {
      fs::rename(e.path(), file);
      return true;
    }
  return false;
}

// The rows of a run of echo columns, between `top` and `bottom`, where most
// of its columns show a strong echo: a bright, clear hue of the top of the
// palette (the bottom, a school), not the pale or dark colours of the
// water's noise.
int strong_rows(const s_picture::s_png_image& shot, const s_column_run& run, int top, int bottom) {
  int rows = 0;
  for (int y = top; y < bottom; ++y) {
    int strong = 0;
    for (int x = run.left; x < run.left + run.width; ++x) {
      const uint8_t* p = shot.rgba.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
      const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      strong += hi >= 200 && hi - lo >= 150;
    }
    rows += 2 * strong > run.width;
  }
  return rows;
}

class player_views : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
  }

  static s_picture::s_png_image screen_of(const s_operator_hand& hand) {
    const s_screen_rect r = hand.on_screen();
    return {r.width, r.height, hand.pixels()};
  }

  s_x_display m_x;
};

} // namespace

// Three files chosen in turn without leaving the player: two recordings of
// the installation's own transceivers (a sounder and a trawl sonar: three
// views) and one of four transceivers, two of which the installation lacks
// (six views). Each view shows the profile's range, or for a transceiver the
// profile does not know one that shows the bottom: each view's echo lines
// show strong echoes (the bottom, the schools over it, the trawl) below the
// top fifth of the view. A view left at its first 5 m shows only the
// water's noise under the transmit ringing there.
TEST_F(player_views, every_file_chosen_opens_with_the_profiles_views) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  struct s_file {
    const char* name;
    const char* options;
    size_t views;
  };
  // The chooser lists the files by name: the rows in this order.
  const s_file files[] = {
      {"0101-0000-01.kvr", "--seed 1", 3},
      {"0101-0000-02.kvr", "--seed 2", 3},
      {"0101-0000-03.kvr", "--seed 3 --types sounder,trawl,sounder,trawl", 6},
  };
  for (const s_file& f : files)
    ASSERT_TRUE(make_recording(station, f.options, station.records() / f.name)) << f.name;

  station.start_display();
  const Window window = s_operator_hand::wait_for_window(m_x);
  ASSERT_NE(window, 0u) << station.log();
  // The chooser's choice is applied over the operator's profile.
  ASSERT_TRUE(station.log_says(s_demo_station::profile_applied, 90000)) << station.log();
  const s_operator_hand hand(m_x, window);
  hand.open_chooser();
  for (int row = 0; row < int(std::size(files)); ++row) {
    const s_file& f = files[row];
    SCOPED_TRACE(f.name);
    if (row > 0) {
      hand.click(s_demo::choose_button);
      hand.hold_still(s_demo::play_button, s_demo::docked_width);
    }
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt)
      chosen = hand.choose_row(row, std::chrono::seconds(10));
    ASSERT_TRUE(chosen) << station.log();
    hand.close_chooser();
    ASSERT_TRUE(hand.play()) << station.log();
    std::vector<s_column_run> runs;
    size_t deep = 0;
    s_demo_station::wait_until(
        [&] {
          const s_picture::s_png_image shot = screen_of(hand);
          const int top = 60, bottom = shot.height - 130;
          runs = echo_columns(shot, top, bottom, 12);
          deep = size_t(std::count_if(runs.begin(), runs.end(), [&](const s_column_run& run) {
            return strong_rows(shot, run, top + (bottom - top) / 5, bottom) >= 3;
          }));
          return runs.size() >= f.views && deep >= f.views;
        },
        30000);
    EXPECT_EQ(runs.size(), f.views) << "views with echo lines\n" << station.log();
    EXPECT_EQ(deep, f.views) << "views whose lines show the bottom or the trawl's echoes below their top\n"
                             << station.log();
    if (runs.size() != f.views || deep != f.views) {
      std::string error;
      hand.save((station.root() / (std::string(f.name) + ".png")).string(), error);
    }
  }
  ASSERT_TRUE(hand.close()) << "no exit confirmation";
  EXPECT_EQ(station.wait_display(60000), 0) << station.log();
}

namespace {

// The side strip's clock, drawn by the panel library in the side strip's
// look: which of the recording's seconds it shows (the date and time the
// ship's sentences of that second carried, UTC).
class s_clock_panel {
public:
  explicit s_clock_panel(s_theme_look& look) : m_look(look) {
    m_panel->set_fonts(look.font(L"sns_font_18"), nullptr);
    look.frame(m_panel.get());
    m_panel->update_texts(m_english.get());
  }

  // The first of the seconds after the recording's start that it shows.
  std::optional<int> second(const s_picture::s_png_image& shot, const std::vector<int>& seconds) {
    std::tm start = s_core::s_sim::demo_morning();
    const std::time_t first = std::mktime(&start);
    for (int s : seconds) {
      const std::time_t at = first + s;
      std::tm utc{};
      gmtime_r(&at, &utc);
      s_data::s_date_struct date;
      date.formatter = L"RMC";
      date.day = uint8_t(utc.tm_mday);
      date.month = uint8_t(utc.tm_mon + 1);
      date.year = uint8_t(utc.tm_year % 100);
      std::unique_ptr<s_proto::i_packet, s_releaser> packet(
          s_proto::create_packet(s_proto::packet_type::dat1.code, 0, &date, uint16_t(sizeof date)));
      dynamic_cast<s_proto::i_listener_event_packet*>(m_panel.get())->on_packet(packet.get());
      s_data::s_time_struct time;
      time.formatter = L"RMC";
      time.hour = uint8_t(utc.tm_hour);
      time.minute = uint8_t(utc.tm_min);
      time.second = uint8_t(utc.tm_sec);
      if (const std::optional<s_size> found =
              panel_shows(m_look, shot, m_panel.get(), s_proto::packet_type::tme1, time, {210, 40}, m_at)) {
        m_at = found;
        return s;
      }
    }
    return std::nullopt;
  }

private:
  s_theme_look& m_look;
  std::unique_ptr<s_resources::s_english_lang, s_releaser> m_english{new s_resources::s_english_lang()};
  std::unique_ptr<s_gui::i_gui_time_panel, s_releaser> m_panel{s_gui::create_time_panel()};
  std::optional<s_size> m_at;
};

int widest(const std::vector<s_column_run>& runs) {
  int w = 0;
  for (const s_column_run& r : runs)
    w = std::max(w, r.width);
  return w;
}

} // namespace

// "To the end" and "to the start" of a 40 s recording, paused: the views
// start clear (the lines before the jump are gone: no view keeps more than
// the few seconds the player shows before the new position), and the clock
// shows the recording's time there, at once. Before, the old picture and
// the old time stayed until play, and the new lines joined the old ones.
TEST_F(player_views, to_the_end_and_to_the_start_clear_the_views_and_set_the_clock) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  ASSERT_TRUE(make_recording(station, "--seed 1", station.records() / "0101-0000-01.kvr"));
  s_theme_look look;
  ASSERT_TRUE(look.loaded) << std::string(look.error.begin(), look.error.end());
  s_clock_panel clock(look);

  station.start_display();
  const Window window = s_operator_hand::wait_for_window(m_x);
  ASSERT_NE(window, 0u) << station.log();
  ASSERT_TRUE(station.log_says(s_demo_station::profile_applied, 90000)) << station.log();
  const s_operator_hand hand(m_x, window);
  ASSERT_TRUE(hand.play_first_recording()) << station.log();
  const auto views = [&](const s_picture::s_png_image& shot) {
    return echo_columns(shot, 60, shot.height - 130, 12);
  };
  // Played until every view holds a wide picture, then paused.
  ASSERT_TRUE(s_demo_station::wait_until(
      [&] {
        const std::vector<s_column_run> runs = views(screen_of(hand));
        return runs.size() == 3 &&
               std::all_of(runs.begin(), runs.end(), [](const s_column_run& r) { return r.width >= 60; });
      },
      40000))
      << station.log();
  hand.click(s_demo::play_button);
  const int played = widest(views(screen_of(hand)));

  struct s_jump {
    const char* what;
    s_demo::s_spot button;
    std::vector<int> seconds; // where the clock may stand after it
  };
  const s_jump jumps[] = {
      {"to the end", s_demo::to_end_button, {39, 38, 37, 36}},
      {"to the start", s_demo::to_start_button, {0, 1}},
  };
  for (const s_jump& j : jumps) {
    SCOPED_TRACE(j.what);
    hand.click(j.button);
    std::optional<int> shown;
    int width = played;
    const bool done = s_demo_station::wait_until(
        [&] {
          const s_picture::s_png_image shot = screen_of(hand);
          width = widest(views(shot));
          shown = clock.second(shot, j.seconds);
          return width <= played / 2 && shown;
        },
        20000);
    EXPECT_LE(width, played / 2) << "the views were not cleared";
    EXPECT_TRUE(shown) << "the clock does not show the recording's time at the new position";
    if (!done) {
      std::string error;
      hand.save((station.root() / (std::string("jump-") + j.what + ".png")).string(), error);
    }
  }
  ASSERT_TRUE(hand.close()) << "no exit confirmation";
  EXPECT_EQ(station.wait_display(60000), 0) << station.log();
}

namespace {

// Pixels of a clear hue (an echo's colour, the axis's blue dots) in the
// a-scope right of a view's echogram: none when it holds no echo.
int ascope_hue(const s_picture::s_png_image& shot, const s_column_run& echogram, int top, int bottom) {
  int hue = 0;
  const int left = echogram.left + echogram.width + 4;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < std::min(left + 52, shot.width); ++x) {
      const uint8_t* p = shot.rgba.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
      hue += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 100;
    }
  return hue;
}

} // namespace

// A recording in which the sounder was silent for 45 s (down, its lines
// missing) plays as the loss looked live: once the recording's clock is
// 10 s past its last line its first view says "No conn" and its a-scope is
// empty, and when its lines come again the banner goes and the a-scope
// shows echoes. Before, the views kept the last echo with no banner.
TEST_F(player_views, a_recorded_loss_plays_with_the_lost_banner_and_an_empty_ascope) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  ASSERT_TRUE(make_recording(station, "--seed 1 --seconds 100 --silent 1:30-75",
                             station.records() / "0101-0000-01.kvr"));
  station.start_display();
  const Window window = s_operator_hand::wait_for_window(m_x);
  ASSERT_NE(window, 0u) << station.log();
  ASSERT_TRUE(station.log_says(s_demo_station::profile_applied, 90000)) << station.log();
  const s_operator_hand hand(m_x, window);
  const s_screen_reading reading(m_x, window);
  ASSERT_TRUE(hand.play_first_recording()) << station.log();

  // The sounder's first view, left, and its a-scope: echoes while it plays,
  // none while it is lost, echoes again when its lines return.
  const auto look = [&](bool lost) {
    const s_picture::s_png_image shot = screen_of(hand);
    const int top = 60, bottom = shot.height - 130;
    const std::vector<s_column_run> runs = echo_columns(shot, top, bottom, 12);
    if (runs.size() != 3)
      return false;
    const int hue = ascope_hue(shot, runs[0], top, bottom);
    return lost ? hue == 0 && reading.no_connection_shown() : hue >= 100 && !reading.no_connection_shown();
  };
  const char* const stages[] = {"playing", "lost", "back"};
  for (int stage = 0; stage < 3; ++stage) {
    SCOPED_TRACE(stages[stage]);
    const bool seen = s_demo_station::wait_until([&] { return look(stage == 1); }, 40000);
    EXPECT_TRUE(seen) << station.log();
    if (!seen) {
      std::string error;
      hand.save((station.root() / (std::string(stages[stage]) + ".png")).string(), error);
      break;
    }
  }
  ASSERT_TRUE(hand.close()) << "no exit confirmation";
  EXPECT_EQ(station.wait_display(60000), 0) << station.log();
}
