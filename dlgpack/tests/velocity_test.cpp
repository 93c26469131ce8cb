// The sound-velocity page: the formula, Calculate, Apply, and the velocity
// that comes back.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <cwchar>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/velocity_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "platform/utf16.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

using velocity_dlg = CVelocityDlg;

// Each row is compared exactly with a whole number, so sound_velocity must come back already
// rounded down, as the first row shows: 1500.4801 is expected as 1500.
TEST(sound_velocity, follows_temperature_depth_and_salinity) {
  const struct {
    double t, d, s, velocity;
  } rows[] = {
      {13, 85, 35, 1500}, // 1500.4801 rounded down
      {0, 0, 0, 1410},     {25, 100, 35, 1534},
      {10, 0, 35, 1488},   {-1.5, 0, 35, 1444}, // Arctic water below freezing fresh water
      {50, 500, 45, 1589},                      // beyond what a transceiver takes: Calculate says so
  };
  // The streamed inputs name the failing row in the report.
  for (const auto& r : rows)
    EXPECT_EQ(sound_velocity(r.t, r.d, r.s), r.velocity) << r.t << " " << r.d << " " << r.s;
}

// The page is opened on the fake view, given its texts and connected before any test runs; every
// velocity sent through the delegate lands in fired.
class velocity_page : public testing::Test {
protected:
  velocity_page() {
    // These texts must be in the language before update_texts, because the page's refusals are
    // read from them.
    language.texts["loc_enter_number"] = L"Please enter a number.";
    language.texts["loc_enter_number_range"] = L"Please enter a number from %s to %s.";
    page.open(view);
    page.update_texts(&language);
    page.connect_delegates(&sounder, nullptr);
    subscribe(sounder.s_set_velocity_dlgt, this, &velocity_page::sent);
  }
  // Teardown goes in reverse: the page leaves the delegates before its window closes.
  ~velocity_page() override {
    page.disconnect_delegates(&sounder, nullptr);
    view.close();
  }
  void sent(double value) { fired.push_back(value); }

  // What the page answered since the last look, and where the caret went.
  std::vector<std::wstring> answers() {
    // Reading drains view.messages, so each look sees only what was answered since the one before.
    std::vector<std::wstring> texts;
    for (const auto& m : view.messages)
      texts.push_back(m.text);
    view.messages.clear();
    return texts;
  }

  s_test::s_fake_language language;
  CVelocityDlg page;
  s_fake_view view{&page};
  s_gui::s_gui_sounder_delegates sounder;
  std::vector<double> fired;
};

// A spin's value printed as text must equal its edit's text, so each edit and its up-down start in
// step.
TEST_F(velocity_page, starts_with_its_defaults_in_edits_and_spins) {
  const struct {
    int edit, spin, low, high;
    const wchar_t* text;
  } rows[] = {{velocity_dlg::id_temperature, velocity_dlg::id_temperature_spin, -2, 50, L"13"},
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

// Numbers are read as typed, with a point or a comma; one that is no number
// or lies outside its range is refused with its message, the caret in its
// edit, and nothing is computed.
TEST_F(velocity_page, calculate_reads_what_is_typed_and_refuses_what_it_cannot_take) {
  const std::wstring no_number = L"Please enter a number.";
  const struct {
    const wchar_t *t, *d, *s;
    const wchar_t* velocity; // shown after
    // An empty answer means no message is expected; the caret is checked only when one is.
    std::wstring answer;     // empty: none
    int focused;
  } rows[] = {
      {L"13", L"85", L"35", L"1500", L"", 0},
      {L"3,8", L"0", L"35", L"1465", L"", 0},  // 3.8, not 3
      {L"-1,5", L"0", L"35", L"1444", L"", 0}, // Arctic water
      {L" 25.0 ", L"100", L"35", L"1534", L"", 0},
      {L"warm", L"85", L"35", L"1534", no_number, velocity_dlg::id_temperature},
      {L"13", L"abc", L"35", L"1534", no_number, velocity_dlg::id_depth},
      {L"13", L"85", L"3,5,1", L"1534", no_number, velocity_dlg::id_salinity},
      {L"60", L"85", L"35", L"1534", L"Please enter a number from -2 to 50.", velocity_dlg::id_temperature},
      {L"-2,5", L"85", L"35", L"1534", L"Please enter a number from -2 to 50.", velocity_dlg::id_temperature},
      {L"13", L"501", L"35", L"1534", L"Please enter a number from 0 to 500.", velocity_dlg::id_depth},
      {L"13", L"85", L"45,1", L"1534", L"Please enter a number from 0 to 45.", velocity_dlg::id_salinity},
      // Shown as it is, and said to be out of the range at once.
      {L"50", L"500", L"45", L"1589", L"Please enter a number from 1400 to 1550.", velocity_dlg::id_velocity},
      {L"45", L"100", L"35", L"1567", L"Please enter a number from 1400 to 1550.", velocity_dlg::id_velocity},
      {L"-2", L"0", L"0", L"1402", L"", 0}, // the lowest velocity there is lies in the range
  };
  // All rows run on one page in order, so a refused row keeps the last velocity Calculate showed:
  // the " 25.0 " row leaves 1534, which every refusal until the 1589 row still shows.
  for (const auto& r : rows) {
    SCOPED_TRACE(s_platform::to_utf8(std::wstring(r.t) + L" " + r.d + L" " + r.s));
    // Focus is cleared first, so a refused row's caret is the page's doing and not left over from
    // the row before.
    view.focused = 0;
    view.type(velocity_dlg::id_temperature, r.t);
    view.type(velocity_dlg::id_depth, r.d);
    view.type(velocity_dlg::id_salinity, r.s);
    view.click(velocity_dlg::id_calculate);
    EXPECT_EQ(view[velocity_dlg::id_velocity].text, r.velocity);
    EXPECT_EQ(answers(),
              r.answer.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{r.answer});
    if (!r.answer.empty()) {
      EXPECT_EQ(view.focused, r.focused);
    }
    // Calculate never rewrites what the operator typed, even when it refuses it.
    EXPECT_EQ(view[velocity_dlg::id_temperature].text, r.t) << "what was typed stays";
  }
  // Calculate only shows a velocity; across every row, in range or not, nothing is sent.
  EXPECT_TRUE(fired.empty());
}

// A row with an empty answer must send exactly one velocity; any other must send none and leave
// the caret in the velocity edit.
TEST_F(velocity_page, apply_sends_the_typed_velocity_or_says_why_not) {
  const std::wstring range = L"Please enter a number from 1400 to 1550.";
  const struct {
    const wchar_t* typed;
    std::wstring answer; // empty: sent
  } rows[] = {
      {L"1480", L""},
      {L"1480,5", L""},
      {L"1400", L""},
      {L"99999", range},
      {L"1300", range},
      {L"-5", range},
      {L"1550.5", range},
      {L"fast", L"Please enter a number."},
      {L"1e3", L"Please enter a number."},
      {L"", L"Please enter a number."},
  };
  // Accepted values are gathered across rows: 1480, then 1480,5 read with its comma as 1480.5,
  // then 1400, which shows the low bound is inclusive.
  std::vector<double> sent;
  for (const auto& r : rows) {
    SCOPED_TRACE(s_platform::to_utf8(r.typed));
    // Cleared per row so each row's count is its own.
    fired.clear();
    view.type(velocity_dlg::id_velocity, r.typed);
    view.click(velocity_dlg::id_apply);
    EXPECT_EQ(answers(),
              r.answer.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{r.answer});
    if (r.answer.empty()) {
      ASSERT_EQ(fired.size(), 1u);
      sent.push_back(fired[0]);
    } else {
      EXPECT_TRUE(fired.empty()) << "nothing clamped, nothing sent";
      EXPECT_EQ(view.focused, velocity_dlg::id_velocity);
    }
  }
  EXPECT_THAT(sent, ElementsAre(1480, 1480.5, 1400));
  // The last row typed an empty text; the refusal leaves it in the edit.
  EXPECT_EQ(view[velocity_dlg::id_velocity].text, L""); // the refused text stays to be put right
}

// In the operator's language.
TEST_F(velocity_page, refusals_are_said_in_the_operators_language) {
  // New texts take effect only through update_texts; the range refusal fills the page's own
  // limits, 1400 and 1550, into the two %s.
  language.texts["loc_enter_number"] = L"Введите число.";
  language.texts["loc_enter_number_range"] = L"Введите число от %s до %s.";
  page.update_texts(&language);
  view.type(velocity_dlg::id_velocity, L"быстро");
  view.click(velocity_dlg::id_apply);
  view.type(velocity_dlg::id_velocity, L"1600");
  view.click(velocity_dlg::id_apply);
  EXPECT_THAT(answers(), ElementsAre(L"Введите число.", L"Введите число от 1400 до 1550."));
  EXPECT_TRUE(fired.empty());
}

// Sliding writes the spin's number into its edit; typing moves the spin to the typed number, held
// in its range, so 700 puts the depth spin at 500.
TEST_F(velocity_page, spins_write_their_number_and_go_on_from_a_typed_one) {
  view.slide(velocity_dlg::id_depth_spin, 86);
  EXPECT_EQ(view[velocity_dlg::id_depth].text, L"86");
  view.type(velocity_dlg::id_depth, L"700");
  EXPECT_EQ(view[velocity_dlg::id_depth_spin].value, 500); // clamped to the spin's range
  view.type(velocity_dlg::id_salinity, L"40");
  EXPECT_EQ(view[velocity_dlg::id_salinity_spin].value, 40);
}

// The edit rounds to the nearest whole number while the spin cuts: 1467.6 shows as 1468 in the
// edit and 1467 in the spin.
TEST_F(velocity_page, shows_the_velocity_of_the_event_whoever_fired_it) {
  sounder.s_set_velocity_dlgt.invoke(1467.6);
  EXPECT_EQ(view[velocity_dlg::id_velocity].text, L"1468");
  EXPECT_EQ(view[velocity_dlg::id_velocity_spin].value, 1467);
}

} // namespace

// For every temperature, depth and salinity in their ranges, Calculate
// shows the velocity and says it is out of range exactly when a
// transceiver would not take it; Apply then sends what Calculate let pass.
RC_GTEST_PROP(velocity_page_calculate, tells_an_unusable_velocity_at_once, ()) {
  // This property builds its own page and listener, since each generated case needs a fresh one.
  s_test::s_fake_language language;
  language.texts["loc_enter_number_range"] = L"from %s to %s";
  CVelocityDlg page;
  s_fake_view view{&page};
  page.open(view);
  page.update_texts(&language);
  s_gui::s_gui_sounder_delegates sounder;
  page.connect_delegates(&sounder, nullptr);
  std::vector<double> sent;
  // The listener refers to sent, a local, so it is removed below before either goes out of scope.
  struct s_sent {
    std::vector<double>& to;
    void on(double v) { to.push_back(v); }
  } listener{sent};
  subscribe(sounder.s_set_velocity_dlgt, &listener, &s_sent::on);

  // rc::gen::inRange excludes its upper bound, so these draw -2 to 50, 0 to 500 and 0 to 45, each
  // field's whole range.
  const int t = *rc::gen::inRange(-2, 51), d = *rc::gen::inRange(0, 501), s = *rc::gen::inRange(0, 46);
  view.type(velocity_dlg::id_temperature, std::to_wstring(t));
  view.type(velocity_dlg::id_depth, std::to_wstring(d));
  view.type(velocity_dlg::id_salinity, std::to_wstring(s));
  view.click(velocity_dlg::id_calculate);
  const double velocity = sound_velocity(t, d, s);
  // Both limits are inclusive, as the 1400 row of the Apply test shows.
  const bool usable = velocity >= velocity_dlg::min_velocity && velocity <= velocity_dlg::max_velocity;
  RC_ASSERT(s_platform::to_utf8(view[velocity_dlg::id_velocity].text) == std::to_string(int(velocity)));
  // Exactly one message exactly when the velocity is unusable; the shown text is the velocity cut
  // to an integer either way.
  RC_ASSERT(view.messages.size() == (usable ? 0u : 1u));
  if (!usable)
    RC_ASSERT(s_platform::to_utf8(view.messages[0].text) == "from 1400 to 1550");
  view.messages.clear();
  view.click(velocity_dlg::id_apply);
  // Apply sends the shown velocity only when Calculate let it pass; an unusable one such as 1589
  // stays in the edit and Apply refuses it.
  RC_ASSERT(sent == (usable ? std::vector<double>{velocity} : std::vector<double>{}));

  // The listener is taken off the delegate before the page disconnects and the window closes.
  sounder.s_set_velocity_dlgt.remove(&listener, &s_sent::on);
  page.disconnect_delegates(&sounder, nullptr);
  view.close();
}
