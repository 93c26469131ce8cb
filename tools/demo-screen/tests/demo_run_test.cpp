// The demo as a newcomer runs it: tools/demo with two simulated transceivers
// (a sounder and a trawl sonar) and ship data, a timed run that saves the
// screen and ends the display program as an operator does. The screenshot
// is read back: the echograms hold one echo column per line the simulator
// sent, each view's bottom depth is the one the simulator sounded, the side
// strip shows the position and speed it sent; the program ended with 0, the
// simulator stopped, and the log holds no ERROR line. The same run in player
// mode, by dusk (the demo's hand tells the play button enabled in the
// variant's own colours), plays the demo recording.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf16.h"
#include "tools/demo-screen/tests/demo_reading.h"
#include "tools/demo-screen/tests/screen_text.h"
#include "tools/demo-screen/tests/ship_checks.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// A screen wide enough that each of the three channel views draws its
// bottom depth at full size.
constexpr const char* screen_size = "-screen 0 1600x900x24";
constexpr int run_seconds = 15;

struct s_run {
  int status = -1;
  std::string output;
  int64_t shot_ms = 0;
  std::vector<s_sent> pings;
  std::vector<s_fix_sent> fixes;
};

class demo_run : public s_demo_folder_test {
protected:
  void TearDown() override {
    std::error_code ignored;
    if (!m_runtime.empty())
      fs::remove_all(m_runtime, ignored);
    s_demo_folder_test::TearDown();
  }

  // tools/demo on an X server of its own, as a shell runs it; ports and
  // message slots (the display program's interlock) of its own, so that
  // runs side by side do not meet.
  s_run run_demo(const std::string& options) {
    const int port = 20000 + int(::getpid() % 2000) * 16;
    const fs::path out = m_folder / "output.txt";
    m_runtime = fs::temp_directory_path() / ("kvr-demo-" + std::to_string(::getpid()));
    fs::remove_all(m_runtime);
    fs::create_directories(m_runtime);
    fs::permissions(m_runtime, fs::perms::owner_all);
    // Nothing of the user's either: settings, desktop bus.
    const std::string command =
        "cd '" KVR_SOURCE_DIR "' && XDG_RUNTIME_DIR='" + m_runtime.string() + "' HOME='" + m_folder.string() +
        "' NO_AT_BRIDGE=1 ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" "
        "tools/xvfb-session -s '" +
        std::string(screen_size) + "' tools/demo --no-build --build '" +
        fs::path(KVR_BIN_DIR).parent_path().string() + "' --folder '" + m_folder.string() + "' --port " +
        std::to_string(port) + " --transceivers 2 --seconds " + std::to_string(run_seconds) +
        " --screenshot '" + screen().string() + "' --journal '" + journal().string() + "' " + options +
        " > '" + out.string() + "' 2>&1";
    s_run run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = text_of(out);
    const size_t taken = run.output.find(" taken at ");
    if (taken != std::string::npos)
      run.shot_ms = std::stoll(run.output.substr(taken + 10));
    const s_journal sent = read_journal(journal());
    run.pings = sent.pings;
    run.fixes = sent.fixes;
    return run;
  }

  fs::path screen() const { return m_folder / "screen.png"; }
  fs::path journal() const { return m_folder / "journal.txt"; }
  std::string log() const { return text_of(m_folder / "Logs" / "sounder.log"); }
  std::string sim_log() const { return text_of(m_folder / "Logs" / "transceiver-sim.log"); }

  s_picture::s_png_image read_screen() const {
    s_picture::s_png_image png;
    std::wstring error;
    EXPECT_TRUE(s_picture::read_png(screen().wstring(), png, error)) << s_platform::to_utf8(error);
    return png;
  }

  // Both programs ended, the display program cleanly: its log ends with its
  // modules unloaded, the simulator says it stopped.
  void expect_clean_end(const s_run& run) {
    EXPECT_EQ(run.status, 0) << run.output << log();
    EXPECT_THAT(run.output, HasSubstr("the display program ended with 0"));
    EXPECT_THAT(sim_log(), HasSubstr("transceiver-sim: stopped"));
    EXPECT_THAT(log(), HasSubstr("Unloaded library"));
  }

  fs::path m_runtime;
};

std::set<long> hundredths_near(const s_run& run, const std::string& device, bool down_only) {
  return hundredths_near(run.pings, device, down_only, run.shot_ms);
}

size_t pings_of(const s_run& run, const std::string& device, bool down_only) {
  size_t n = 0;
  for (const s_sent& p : run.pings)
    n += p.device == device && (!down_only || p.down) && p.ms <= run.shot_ms;
  return n;
}

} // namespace

TEST_F(demo_run, a_timed_run_shows_the_simulated_sea_and_ship_and_ends_cleanly) {
  const s_run run = run_demo("");
  expect_clean_end(run);
  EXPECT_THAT(log(), testing::Not(HasSubstr("ERROR"))) << "the log of a live run holds no ERROR line";
  ASSERT_GT(run.shot_ms, 0) << run.output;
  const s_picture::s_png_image shot = read_screen();
  ASSERT_EQ(shot.width, 1600);

  // One echo column per line: the sounder's two views scroll with each of
  // its pings, the trawl view with each ping looking down. Columns cannot
  // outnumber the lines; a few of the first may lie under the time before
  // the first frame was drawn.
  const std::vector<s_column_run> echoes = echo_columns(shot, 60, shot.height - 130, 20);
  ASSERT_EQ(echoes.size(), 3u) << "three channel views:" << runs_text(echoes);
  const size_t sounder_lines = pings_of(run, "KTRB1", false), down_lines = pings_of(run, "KTRB2", true);
  EXPECT_GT(sounder_lines, size_t(run_seconds * 3)) << "pinging at the period the display asks for";
  const size_t expected[3] = {sounder_lines, sounder_lines, down_lines};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(echoes[i].width, int(expected[i] * 8 / 10)) << "view " << i;
    EXPECT_LE(echoes[i].width, int(expected[i]) + 2) << "view " << i;
  }

  s_theme_look look;
  ASSERT_TRUE(look.loaded) << s_platform::to_utf8(look.error);
  // The bottom depth over each view: the sounder's in both of its views, the
  // trawl sonar's distance to the bottom in its view.
  const s_area readout_band{0, shot.height - 150, shot.width, shot.height};
  std::set<size_t> sounder_views;
  const std::vector<s_readout> sounder =
      readouts(look, shot, hundredths_near(run, "KTRB1", false), readout_band);
  for (const s_readout& r : sounder)
    for (size_t i = 0; i < 2; ++i)
      if (r.at.x >= echoes[i].left - 400 && r.at.x < echoes[i].left + echoes[i].width)
        sounder_views.insert(i);
  EXPECT_EQ(sounder_views.size(), 2u) << "the sounder's bottom in both of its views";
  const s_area trawl_view{echoes[2].left - 400, readout_band.top, shot.width, shot.height};
  EXPECT_FALSE(readouts(look, shot, hundredths_near(run, "KTRB2", true), trawl_view).empty())
      << "the trawl sonar's distance to the bottom";
  // The reading tells values apart: a metre off is nowhere.
  std::set<long> metre_off;
  for (long v : hundredths_near(run, "KTRB1", false))
    metre_off.insert(v + 100);
  if (!sounder.empty()) {
    EXPECT_TRUE(readouts(look, shot, metre_off, readout_band, sounder[0].width, sounder[0].width).empty());
  }

  // The ship's position and speed in the side strip, as sent in the last
  // seconds, drawn by the side strip's own panels.
  s_ship_panels ship(look);
  ship.find(shot, run.fixes, run.shot_ms);
  EXPECT_TRUE(ship.position) << "the position sent";
  ASSERT_TRUE(ship.speed) << "the speed sent";
  // Another speed, in the same panel, is not what it shows.
  EXPECT_FALSE(ship.speed_shows(shot, ship.speed_shown + 0.3));
}

TEST_F(demo_run, in_player_mode_it_plays_the_demo_recording) {
  const s_run run = run_demo("--player --variant dusk");
  expect_clean_end(run);
  // While it plays, the live NMEA input is shut, which loses no sensor: no
  // ERROR line at all.
  EXPECT_THAT(log(), testing::Not(testing::HasSubstr("ERROR")));
  // Nothing pinged: the echo columns in each of the three views come from
  // the recording.
  EXPECT_TRUE(run.pings.empty());
  const s_picture::s_png_image shot = read_screen();
  const std::vector<s_column_run> echoes = echo_columns(shot, 60, shot.height - 130, 20);
  EXPECT_EQ(echoes.size(), 3u) << "three channel views:" << runs_text(echoes);
}
