// The sound-velocity page: the formula, Calculate, Apply, and the velocity
// that comes back.
#include <gmock/gmock.h>

#include <cwchar>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/velocity_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

using velocity_dlg = CVelocityDlg;

TEST(sound_velocity, follows_temperature_depth_and_salinity_within_its_range) {
  const struct {
    double t, d, s, velocity;
  } rows[] = {
      {13, 85, 35, 1500}, // 1500.4801 rounded down
      {0, 0, 0, 1410},
      {25, 100, 35, 1534},
      {10, 0, 35, 1488},
      {50, 500, 45, 1550}, // 1589 is beyond the range
      {60, 0, 35, sound_velocity(50, 0, 35)},
      {-5, -10, 50, sound_velocity(0, 0, 45)},
  };
  for (const auto& r : rows)
    EXPECT_EQ(sound_velocity(r.t, r.d, r.s), r.velocity) << r.t << " " << r.d << " " << r.s;
}

class velocity_page : public testing::Test {
protected:
  velocity_page() {
    page.open(view);
    page.connect_delegates(&sounder, nullptr);
    subscribe(sounder.s_set_velocity_dlgt, this, &velocity_page::sent);
  }
  ~velocity_page() override {
    page.disconnect_delegates(&sounder, nullptr);
    view.close();
  }
  void sent(double value) { fired.push_back(value); }

  CVelocityDlg page;
  s_fake_view view{&page};
  s_gui::s_gui_sounder_delegates sounder;
  std::vector<double> fired;
};

TEST_F(velocity_page, starts_with_its_defaults_in_edits_and_spins) {
  const struct {
    int edit, spin, low, high;
    const wchar_t* text;
  } rows[] = {{velocity_dlg::id_temperature, velocity_dlg::id_temperature_spin, 0, 50, L"13"},
              {velocity_dlg::id_depth, velocity_dlg::id_depth_spin, 0, 500, L"85"},
              {velocity_dlg::id_salinity, velocity_dlg::id_salinity_spin, 0, 45, L"35"},
              {velocity_dlg::id_velocity, velocity_dlg::id_velocity_spin, 1400, 1550, L"1500"}};
  for (const auto& r : rows) {
    EXPECT_EQ(view[r.edit].text, r.text);
    EXPECT_EQ(view[r.spin].low, r.low);
    EXPECT_EQ(view[r.spin].high, r.high);
    EXPECT_EQ(std::to_wstring(view[r.spin].value), r.text);
  }
}

TEST_F(velocity_page, calculate_fills_the_page_and_sends_nothing) {
  view.type(velocity_dlg::id_temperature, L"60");
  view.type(velocity_dlg::id_depth, L"abc");
  view.type(velocity_dlg::id_salinity, L"35");
  view.click(velocity_dlg::id_calculate);
  EXPECT_EQ(view[velocity_dlg::id_temperature].text, L"50");
  EXPECT_EQ(view[velocity_dlg::id_depth].text, L"0");
  EXPECT_EQ(view[velocity_dlg::id_velocity].text, L"1550");
  EXPECT_TRUE(fired.empty());
}

TEST_F(velocity_page, apply_sends_the_typed_velocity_within_its_range) {
  const struct {
    const wchar_t* typed;
    double sent;
  } rows[] = {{L"1600", 1550}, {L"1300", 1400}, {L"1480", 1480}};
  for (const auto& r : rows) {
    view.type(velocity_dlg::id_velocity, r.typed);
    view.click(velocity_dlg::id_apply);
  }
  EXPECT_THAT(fired, ElementsAre(1550, 1400, 1480));
  EXPECT_EQ(view[velocity_dlg::id_velocity].text, L"1480"); // as it came back
  EXPECT_TRUE(view.messages.empty());
}

// A velocity that is no plain decimal is reported in the operator's
// language; the kept one goes on, never 0 or the range's end it would be
// clamped to.
TEST_F(velocity_page, a_velocity_that_is_no_number_keeps_the_last_one) {
  s_test::s_fake_language language;
  language.texts["loc_enter_number"] = L"Введите число.";
  page.update_texts(&language);
  sounder.s_set_velocity_dlgt.invoke(1490);
  for (const wchar_t* typed : {L"fast", L"1e999", L"1e3", L"-1e999", L"1500 m/s", L"inf", L""}) {
    SCOPED_TRACE(std::string(typed, typed + std::wcslen(typed)));
    view.messages.clear();
    fired.clear();
    view.type(velocity_dlg::id_velocity, typed);
    view.click(velocity_dlg::id_apply);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, L"Введите число.");
    EXPECT_EQ(view.focused, velocity_dlg::id_velocity);
    EXPECT_THAT(fired, ElementsAre(1490));
  }
}

TEST_F(velocity_page, spins_write_their_number_and_go_on_from_a_typed_one) {
  view.slide(velocity_dlg::id_depth_spin, 86);
  EXPECT_EQ(view[velocity_dlg::id_depth].text, L"86");
  view.type(velocity_dlg::id_depth, L"700");
  EXPECT_EQ(view[velocity_dlg::id_depth_spin].value, 500); // clamped to the spin's range
  view.type(velocity_dlg::id_salinity, L"40");
  EXPECT_EQ(view[velocity_dlg::id_salinity_spin].value, 40);
}

TEST_F(velocity_page, shows_the_velocity_of_the_event_whoever_fired_it) {
  sounder.s_set_velocity_dlgt.invoke(1467.6);
  EXPECT_EQ(view[velocity_dlg::id_velocity].text, L"1468");
  EXPECT_EQ(view[velocity_dlg::id_velocity_spin].value, 1467);
}

} // namespace
