// The trawl sonar's work mode as the skipper left it: a profile that holds
// "Down and up" for the trawl records (the layout kept from the mode before,
// as a profile saved after the mode was chosen holds it) opens with both
// trawl views drawn and the sonar told; ended by SIGTERM the profile still
// holds it, and the next start draws both views again. With
// KVR_NOTICE_PICTURES set to a folder, the screens are saved there.
#include <gmock/gmock.h>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tests/support/profile_file.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

constexpr int views_drawn_ms = 20000;
constexpr int sigterm_end_ms = 60000;
constexpr size_t trawl_sonar = 1;
// Where the settings frame carries the trawl mode.
constexpr size_t trawl_mode_byte = 12;

class trawl_mode : public s_one_station_test {
protected:
  void operator_settings(s_profile_settings& p) const override {
    for (s_sounder_profile& sounder : p.sounders) {
      sounder.trawl.trawl_mode = s_sounder::e_trawl_mode::upper_lower;
      sounder.trawl.ext_view = 0; // the downward view's, from before
    }
  }

  // The trawl sonar's views fill the rightmost third of the echogram area;
  // each view draws its colour scale down its left edge, red at its top.
  // One view has its scale's red at the top alone; two stacked views have
  // it again halfway down.
  int trawl_views() const {
    const s_screen_rect w = m_x.geometry(m_station->window());
    const int area = w.width - s_sim_station::strip_width;
    const s_screen_rect column{w.x + area * 2 / 3, w.y, area / 3 / 4, w.height - 30};
    const std::vector<uint8_t> rgba = m_x.pixels(column);
    const auto red_row = [&](int y) {
      for (int x = 0; x < column.width; ++x) {
        const uint8_t* p = &rgba[size_t((y * column.width + x) * 4)];
        if (p[0] > 150 && p[1] < 60 && p[2] < 60)
          return true;
      }
      return false;
    };
    const int half = column.height / 2;
    if (!red_row(40))
      return 0;
    return red_row(half + 40) ? 2 : 1;
  }
  bool both_views_drawn() const {
    return screen_until([&] { return trawl_views() == 2; }, views_drawn_ms);
  }
  std::filesystem::path profile_file() const { return m_station->folder().bin() / "profile.dat"; }
};

} // namespace

TEST_F(trawl_mode, down_and_up_is_kept_through_sigterm_with_both_views_drawn) {
  EXPECT_TRUE(both_views_drawn()) << "views: " << trawl_views();
  m_station->picture(m_x, "trawl-mode-start.png");
  m_station->click(m_x, s_demo::ping_button);
  EXPECT_TRUE(poll_until(
      [&] {
        const s_fake_heard heard = m_vessel.heard(trawl_sonar);
        return heard.pinging && heard.settings[trawl_mode_byte] == 2;
      },
      views_drawn_ms))
      << "the sonar's mode byte: " << int(m_vessel.heard(trawl_sonar).settings[trawl_mode_byte]);

  ASSERT_EQ(m_station->terminate(sigterm_end_ms), 0);
  const std::optional<s_profile_settings> kept = read_profile_file(profile_file());
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->sounders[trawl_sonar].trawl.trawl_mode, s_sounder::e_trawl_mode::upper_lower);

  ASSERT_TRUE(m_station->start(m_x, 150)) << m_station->log();
  EXPECT_TRUE(both_views_drawn()) << "views: " << trawl_views();
  m_station->picture(m_x, "trawl-mode-restart.png");
  EXPECT_EQ(m_station->terminate(sigterm_end_ms), 0);
}
