// The docked settings panel of the display program on the simulated vessel
// (a sounder and a trawl sonar), as a skipper uses it on a ship, whose
// theme changes the system colours: the alarm page shows the profile's
// alarms from the start and steps from them; the day colour scheme chosen
// outlives an end at night; and at night every text of the panel reads
// from what it stands on, as read off the screen. The operator's hand goes
// through the X server (XTEST); an edit's text is read as the X server
// hands over what a triple click selected in it. With KVR_NOTICE_PICTURES
// set to a folder, the screens are saved there.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tests/support/contrast.h"
#include "tests/support/profile_file.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// The window fills the 1280 x 1024 screen; the settings panel docks in its
// rightmost 361 pixels (the display page first), its pages' tabs in two
// rows at its top.
constexpr int panel_x = 1280 - s_demo::docked_width;
constexpr s_demo::s_spot settings_button{31, 57};
struct s_at {
  int x, y; // from the panel's left edge and the window's top
};
constexpr s_at display_tab{35, 41}, alarms_tab{326, 41};
// The display page: the colour scheme's list, the day and night variants.
constexpr s_at scheme_list{180, 120}, day_variant{24, 226}, night_variant{24, 248},
    palette_shift_edit{332, 538};
// The alarm page with the sounder's tab: its high channel's sub-page on the
// left, its low channel's 164 pixels to the right; in each the danger
// depth and the depth alarm with their up-downs, and the three sound lists.
constexpr int low_channel_dx = 164;
constexpr s_at danger_edit{38, 166}, danger_plus{115, 166}, depth_edit{38, 226};
constexpr int sound_rows[] = {302, 353, 405}; // danger, deeper, shallower
constexpr int sound_text_x = 22, sound_text_width = 98;
// The bottom page with the sounder's tab: its high channel's sub-page on
// the left, its low channel's beside it; in each the level's field and its
// up-down.
constexpr s_at bottom_tab{196, 41};
constexpr s_screen_rect level_field{20, 256, 60, 17}, level_updown{90, 256, 50, 17};

// A view's water below its caption: the 200 kHz view at the window's left.
constexpr s_screen_rect water{40, 230, 90, 60};

constexpr int effect_ms = 15000; // a click's effect on a loaded machine
constexpr int end_ms = 60000;    // an end that saves the settings and finishes the recordings

using s_rgb = std::array<uint8_t, 3>;

double luminance(const s_rgb& c) {
  return relative_luminance(c.data());
}

// The pixels of an area, one by one.
std::vector<s_rgb> colours(const s_x_display& x, const s_screen_rect& area) {
  const std::vector<uint8_t> rgba = x.pixels(area);
  std::vector<s_rgb> out;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    out.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
  return out;
}

double mean_luminance(const s_x_display& x, const s_screen_rect& area) {
  const std::vector<s_rgb> all = colours(x, area);
  double sum = 0;
  for (const s_rgb& c : all)
    sum += luminance(c);
  return all.empty() ? -1 : sum / double(all.size());
}

// A text as it stands in a control: what it stands on (the commonest colour
// of its box) and the colour of its strokes (the one of at least three
// pixels that stands out most, a stroke's core), and how far apart.
struct s_text_look {
  s_rgb under{}, text{};
  double ratio = 0;
};

s_text_look text_look(const s_x_display& x, const s_screen_rect& box) {
  std::map<s_rgb, int> counts;
  for (const s_rgb& c : colours(x, box))
    ++counts[c];
  s_text_look look;
  int most = 0;
  for (const auto& [c, n] : counts)
    if (n > most) {
      most = n;
      look.under = c;
    }
  for (const auto& [c, n] : counts) {
    const double ratio = contrast_ratio(luminance(c), luminance(look.under));
    if (n >= 3 && ratio > look.ratio) {
      look.ratio = ratio;
      look.text = c;
    }
  }
  return look;
}

std::string rgb_text(const s_rgb& c) {
  return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

class settings_panel : public s_one_station_installed {
protected:
  settings_panel() : s_one_station_installed(true) {}
  void SetUp() override {
    s_one_station_installed::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // Sounds for the alarm lists, beside the program folder: the lists
    // show their names; nothing plays them (sound alarms are off).
    const std::filesystem::path sounds = m_station->folder().root() / "Alarm";
    std::filesystem::create_directories(sounds);
    for (const char* name : {"bell.wav", "horn.wav", "siren.wav"})
      std::ofstream(sounds / name) << "RIFF";
  }

  // The profile the station starts with, as its constructor wrote it.
  s_profile_settings profile() const {
    s_profile_settings p = s_demo::demo_profile();
    p.view.snd_blocks.temperature = true;
    p.view.trawl_blocks = {true, true, true};
    p.view.window_rect = {0, 0, 1280, 1024};
    return p;
  }
  void save(const s_profile_settings& p) const {
    std::string error;
    ASSERT_TRUE(s_demo::save_profile(p, s_platform::from_utf8(profile_file().string()), error)) << error;
  }
  std::filesystem::path profile_file() const { return m_station->folder().bin() / "profile.dat"; }

  void click(s_at at) const { m_station->click_at(m_x, panel_x + at.x, at.y); }
  // The panel as it is drawn once it holds still for a while: the toolkit
  // draws a new look or page over a few turns of its loop.
  bool panel_holds_still() const {
    const s_screen_rect panel{panel_x, 0, s_demo::docked_width, 1024};
    std::vector<uint8_t> before = m_x.pixels(panel);
    return screen_until(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          std::vector<uint8_t> now = m_x.pixels(panel);
          const bool still = now == before;
          before = std::move(now);
          return still;
        },
        effect_ms);
  }
  // The settings button; true once the panel has docked (its page's plain
  // face where a view's echoes were) and holds still.
  bool open_settings() const {
    m_station->click(m_x, settings_button);
    const bool docked = screen_until(
        [&] {
          return s_x_display::colours_in(m_x.pixels({panel_x + 2, 400, 3, 500}), 2) == 1;
        },
        effect_ms);
    return docked && panel_holds_still();
  }
  // An operator's action, given again while its effect does not show (the
  // panel lays itself out again over a few turns of its loop, and an input
  // it takes meanwhile is lost); true once it shows.
  template <class A, class F> bool until_it_shows(A act, F shows) const {
    for (int attempt = 0; attempt < 3; ++attempt) {
      act();
      if (screen_until(shows, effect_ms / 3))
        return true;
    }
    return false;
  }
  // Another page's tab; true once `shows` finds that page there and it
  // holds still.
  template <class F> bool show_page(s_at tab, F shows) const {
    return until_it_shows([&] { click(tab); }, shows) && panel_holds_still();
  }
  bool show_alarm_page() const {
    return show_page(alarms_tab, [&] { return !edit_text(danger_edit).empty(); });
  }
  bool show_display_page() const {
    return show_page(display_tab, [&] { return edit_text(palette_shift_edit) == "0"; });
  }
  // What an edit shows: a triple click selects it whole, and the X server
  // hands the selection over.
  std::string edit_text(s_at at) const {
    m_x.move_pointer(panel_x + at.x, at.y);
    for (int i = 0; i < 3; ++i)
      m_x.click();
    return m_x.primary_selection();
  }
  bool edit_shows(s_at at, const std::string& text) const {
    return screen_until([&] { return edit_text(at) == text; }, effect_ms);
  }
  // The text part of a sound list of the high channel's sub-page, or of
  // the low channel's.
  std::vector<uint8_t> sound_pixels(int row, bool low) const {
    return m_x.pixels(
        {panel_x + sound_text_x + (low ? low_channel_dx : 0), sound_rows[row] - 8, sound_text_width, 16});
  }
  // A text of the panel at night: its box, and whether its control takes
  // input (a disabled one is dimmer on purpose).
  struct s_night_text {
    const char* text;
    s_screen_rect box; // from the panel's left edge and the window's top
    bool enabled = true;
  };
  // Each text reads from what it stands on (4.5 : 1, a disabled control's
  // 3 : 1), and nothing of the page (a border, a header, a button's face) is
  // brighter than its texts.
  void check_texts(const char* page, const std::vector<s_night_text>& texts) const {
    SCOPED_TRACE(page);
    // A loaded machine may still be drawing the page's controls after the
    // panel held still for a moment: wait until each text reads, then
    // tell those that never did.
    screen_until(
        [&] {
          return std::all_of(texts.begin(), texts.end(), [&](const s_night_text& t) {
            return text_look(m_x, {panel_x + t.box.x, t.box.y, t.box.width, t.box.height}).ratio >=
                   (t.enabled ? 4.5 : 3.0);
          });
        },
        effect_ms);
    double brightest_text = 0;
    for (const s_night_text& t : texts) {
      const s_text_look look = text_look(m_x, {panel_x + t.box.x, t.box.y, t.box.width, t.box.height});
      EXPECT_GE(look.ratio, t.enabled ? 4.5 : 3.0)
          << t.text << ": " << rgb_text(look.text) << " on " << rgb_text(look.under);
      brightest_text = std::max(brightest_text, luminance(look.text));
    }
    double brightest = 0;
    s_rgb at{};
    for (const s_rgb& c : colours(m_x, {panel_x, 0, s_demo::docked_width, 1024}))
      if (luminance(c) > brightest) {
        brightest = luminance(c);
        at = c;
      }
    EXPECT_LE(brightest, brightest_text * 1.1) << "the brightest of the page: " << rgb_text(at);
  }
  double water_luminance() const { return mean_luminance(m_x, water); }
  // The view's water in the black scheme: no channel above a trace.
  bool water_is_black() const {
    const std::vector<s_rgb> all = colours(m_x, water);
    return !all.empty() && std::all_of(all.begin(), all.end(), [](const s_rgb& c) {
      return std::max({c[0], c[1], c[2]}) < 24;
    });
  }
  // The side strip's title panel: light by day, dark at night.
  double strip_luminance() const { return mean_luminance(m_x, {1280 - 150, 5, 100, 20}); }
};

} // namespace

// The profile's alarm values are on the alarm page the moment it is first
// opened (the page took the transceiver's announcement where the values
// followed it), the next press steps from them, and an end by SIGTERM keeps
// what the press made.
TEST_F(settings_panel, the_alarm_page_shows_the_profiles_alarms_and_steps_from_them) {
  s_profile_settings p = profile();
  s_channel_profile& high = p.sounders[0].hf;
  s_channel_profile& low = p.sounders[0].lf;
  high.danger_depth_alarm = 3;
  high.depth_alarm = 25;
  low.danger_depth_alarm = 7;
  low.depth_alarm = 40;
  // e_alarm_files_idx: depth more, depth less, danger; the same on both
  // channels.
  for (s_channel_profile* channel : {&high, &low}) {
    channel->alarm_files[0] = L"horn.wav";
    channel->alarm_files[1] = L"bell.wav";
    channel->alarm_files[2] = L"siren.wav";
  }
  save(p);
  ASSERT_TRUE(m_station->start(m_x, 200)) << m_station->log();

  ASSERT_TRUE(open_settings()) << m_station->log();
  ASSERT_TRUE(show_alarm_page());
  EXPECT_TRUE(edit_shows(danger_edit, "3")) << "danger depth: " << edit_text(danger_edit);
  EXPECT_EQ(edit_text(depth_edit), "25");
  EXPECT_EQ(edit_text({danger_edit.x + low_channel_dx, danger_edit.y}), "7");
  EXPECT_EQ(edit_text({depth_edit.x + low_channel_dx, depth_edit.y}), "40");
  // Each sound list shows its name: a list looks as the other channel's
  // list of its row (the same name), and the three of a channel differ
  // (none of them "None").
  const auto sounds_shown = [&] {
    std::vector<std::vector<uint8_t>> high_lists;
    for (int row = 0; row < 3; ++row) {
      high_lists.push_back(sound_pixels(row, false));
      if (high_lists.back() != sound_pixels(row, true))
        return false;
    }
    return high_lists[0] != high_lists[1] && high_lists[1] != high_lists[2] && high_lists[0] != high_lists[2];
  };
  EXPECT_TRUE(screen_until(sounds_shown, effect_ms)) << "each list its sound";
  m_station->picture(m_x, "alarm-page.png");

  // One press of the danger depth's +: 4, not 1.
  click(danger_plus);
  EXPECT_TRUE(edit_shows(danger_edit, "4")) << "after +: " << edit_text(danger_edit);
  EXPECT_EQ(edit_text(depth_edit), "25");

  EXPECT_EQ(m_station->terminate(end_ms), 0) << m_station->log();
  const std::optional<s_profile_settings> kept = read_profile_file(profile_file());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->sounders[0].hf.danger_depth_alarm, 4);
  EXPECT_EQ(kept->sounders[0].hf.depth_alarm, 25);
  EXPECT_EQ(kept->sounders[0].lf.danger_depth_alarm, 7);
  EXPECT_EQ(kept->sounders[0].hf.alarm_files[2], L"siren.wav");
}

// Black chosen by day, then night, and the end (SIGTERM): the next start
// is at night, where every text of the docked panel reads from what it
// stands on (4.5 : 1 and more, a disabled control's 3 : 1), and the day
// brings the black scheme back, not the white one.
TEST_F(settings_panel, the_day_scheme_outlives_an_end_at_night_and_the_panel_reads_at_night) {
  save(profile()); // by day, the white scheme
  ASSERT_TRUE(m_station->start(m_x, 200)) << m_station->log();
  ASSERT_TRUE(open_settings()) << m_station->log();
  // The scheme's list stepped down with the wheel: White, Blue, Black (the
  // black scheme's water is black, the blue one's blue).
  EXPECT_TRUE(until_it_shows(
      [&] {
        m_x.move_pointer(panel_x + scheme_list.x, scheme_list.y);
        m_x.click(5);
      },
      [&] { return water_is_black(); }))
      << "the views in the black scheme";
  const double day_strip = strip_luminance();
  EXPECT_TRUE(
      until_it_shows([&] { click(night_variant); }, [&] { return strip_luminance() < day_strip / 2; }))
      << "night";
  ASSERT_EQ(m_station->terminate(end_ms), 0) << m_station->log();

  ASSERT_TRUE(m_station->start(m_x, 200)) << m_station->log();
  EXPECT_TRUE(screen_until([&] { return strip_luminance() < day_strip / 2; }, effect_ms)) << "night again";
  ASSERT_TRUE(open_settings()) << m_station->log(); // on its display page
  // The display page's texts, each in a box within its control: labels,
  // group captions, the lists' texts, radio and check box labels, an
  // edit's number, the page tabs and the skinned exit button.
  check_texts("display page", {
                                  {"tab Display", {12, 35, 48, 13}},
                                  {"tab Sound velocity", {12, 60, 94, 13}},
                                  {"group Echogram", {8, 85, 66, 13}},
                                  {"label Colour scheme", {12, 113, 96, 14}},
                                  {"list Black", {128, 113, 40, 14}},
                                  {"label Scroll speed", {12, 149, 82, 14}},
                                  {"list 1:1", {128, 149, 24, 14}},
                                  {"radio Day", {36, 220, 28, 13}},
                                  {"radio Night inverse", {208, 242, 88, 13}},
                                  {"check Extended panel", {36, 330, 102, 13}},
                                  {"list Extended view (disabled)", {128, 420, 50, 14}, false},
                                  {"label Palette shift", {12, 532, 78, 13}},
                                  {"edit 0", {318, 531, 26, 15}},
                                  {"check Water temperature", {38, 647, 122, 13}},
                                  {"list Transceiver", {20, 849, 76, 13}},
                                  {"button Exit", {287, 848, 41, 14}},
                              });
  m_station->picture(m_x, "settings-night.png");
  // The alarm page: a number of an up-down's edit, a sound list, the error
  // list's header.
  ASSERT_TRUE(show_alarm_page());
  check_texts("alarm page", {
                                {"label Danger depth, m", {16, 129, 96, 14}},
                                {"edit 10", {20, 159, 36, 14}},
                                {"list sound", {26, 296, 60, 13}},
                                {"header Time", {16, 548, 40, 13}},
                                {"header Description", {80, 548, 80, 13}},
                            });
  m_station->picture(m_x, "settings-night-alarms.png");

  // The day: the skipper's black scheme.
  ASSERT_TRUE(show_display_page());
  const double night_strip = strip_luminance();
  EXPECT_TRUE(
      until_it_shows([&] { click(day_variant); }, [&] { return strip_luminance() > night_strip * 2; }))
      << "day";
  EXPECT_TRUE(water_is_black()) << "the black scheme by day, not the white: " << water_luminance();
  m_station->picture(m_x, "settings-day-again.png");
}

// In Adaptive the level takes no input, and looks it: its field stands on
// another colour than the level of the channel searching by level, the -
// and + of its up-down are drawn in another colour, and its value still
// reads from what it stands on.
TEST_F(settings_panel, a_level_that_takes_no_input_looks_disabled_and_still_reads) {
  s_profile_settings p = profile();
  p.sounders[0].hf.search_type = s_sounder::e_type_search::adaptive;
  p.sounders[0].hf.search_level = -20;
  p.sounders[0].lf.search_type = s_sounder::e_type_search::by_level;
  p.sounders[0].lf.search_level = -20;
  save(p);
  ASSERT_TRUE(m_station->start(m_x, 200)) << m_station->log();
  ASSERT_TRUE(open_settings()) << m_station->log();
  const auto box = [&](const s_screen_rect& r, bool low) {
    return s_screen_rect{panel_x + r.x + (low ? low_channel_dx : 0), r.y, r.width, r.height};
  };
  ASSERT_TRUE(show_page(bottom_tab, [&] { return text_look(m_x, box(level_field, true)).ratio >= 3.0; }));
  m_station->picture(m_x, "bottom-page-adaptive.png");
  const s_text_look disabled = text_look(m_x, box(level_field, false));
  const s_text_look enabled = text_look(m_x, box(level_field, true));
  EXPECT_NE(disabled.under, enabled.under) << "the field of each: " << rgb_text(disabled.under);
  EXPECT_GE(disabled.ratio, 3.0) << rgb_text(disabled.text) << " on " << rgb_text(disabled.under);
  EXPECT_NE(text_look(m_x, box(level_updown, false)).text, text_look(m_x, box(level_updown, true)).text)
      << "the marks of the up-downs";
}
