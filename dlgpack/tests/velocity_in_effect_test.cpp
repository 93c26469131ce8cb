// The sound-velocity page shows the velocity in effect whenever its window is
// made and whenever a velocity comes, whoever fired it, over generated
// sequences of the program's changes, the operator's input (typed numbers,
// Calculate, Apply) and the page's window made again.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/velocity_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_view;

namespace {

using velocity_page_dlg = CVelocityDlg;

class s_velocity_in_effect {
public:
  s_velocity_in_effect() {
    subscribe(m_sounder.s_set_velocity_dlgt, this, &s_velocity_in_effect::took);
    m_page.connect_delegates(&m_sounder, nullptr);
  }
  ~s_velocity_in_effect() {
    close();
    m_page.disconnect_delegates(&m_sounder, nullptr);
  }

  void open() {
    RC_LOG() << "the page made\n";
    close();
    m_view = std::make_unique<s_fake_view>(&m_page);
    m_page.open(*m_view);
    m_page.update_texts(&m_language);
  }
  void close() {
    if (m_view)
      m_view->close();
    m_view.reset();
  }

  // Another station, a profile or the main screen sets a velocity.
  void program_event() {
    const int velocity = *rc::gen::inRange(1400, 1551);
    RC_LOG() << "the program sets the velocity " << velocity << "\n";
    m_sounder.s_set_velocity_dlgt.invoke(double(velocity));
  }

  // Whole numbers, some outside their fields' ranges (refused).
  void operator_input() {
    if (!m_view)
      return;
    s_fake_view& v = *m_view;
    const auto type = [&v](const char* field, int id, int low, int high) {
      const int number = *rc::gen::inRange(low, high);
      RC_LOG() << "the operator types " << number << " as the " << field << "\n";
      v.type(id, std::to_wstring(number));
    };
    switch (*rc::gen::inRange(0, 5)) {
    case 0: type("temperature", velocity_page_dlg::id_temperature, -5, 55); break;
    case 1: type("depth", velocity_page_dlg::id_depth, -10, 510); break;
    case 2: type("velocity", velocity_page_dlg::id_velocity, 1390, 1560); break;
    case 3:
      RC_LOG() << "the operator clicks Calculate\n";
      v.click(velocity_page_dlg::id_calculate);
      break;
    default:
      RC_LOG() << "the operator clicks Apply\n";
      v.click(velocity_page_dlg::id_apply);
      break;
    }
    v.messages.clear();
  }

  // The velocity field and its up-down read the velocity in effect.
  void check() {
    if (!m_view)
      return;
    s_fake_view& v = *m_view;
    RC_ASSERT(v[velocity_page_dlg::id_velocity].text == std::to_wstring(m_in_effect));
    RC_ASSERT(v[velocity_page_dlg::id_velocity_spin].value == std::clamp(m_in_effect, 1400, 1550));
  }

  s_velocity_in_effect(const s_velocity_in_effect&) = delete;
  s_velocity_in_effect& operator=(const s_velocity_in_effect&) = delete;

private:
  void took(double velocity) { m_in_effect = int(velocity); }

  s_test::s_fake_language m_language;
  s_gui::s_gui_sounder_delegates m_sounder;
  int m_in_effect = 1500; // what the program starts with
  velocity_page_dlg m_page;
  std::unique_ptr<s_fake_view> m_view;
};

} // namespace

// The operator's numbers not applied stay his until the page is made again
// or a velocity comes; from then on the page shows the one in effect.
RC_GTEST_PROP(velocity_in_effect, the_velocity_field_reads_the_value_in_effect, ()) {
  s_velocity_in_effect program;
  const int steps = *rc::gen::inRange(1, 40);
  for (int step = 0; step < steps; ++step) {
    switch (*rc::gen::inRange(0, 3)) {
    case 0:
      program.open();
      program.check();
      break;
    case 1:
      program.program_event();
      program.check();
      break;
    default: program.operator_input(); break;
    }
  }
}

// A velocity calculated and not applied is not the one in effect.
TEST(velocity_in_effect, a_calculated_velocity_not_applied_is_gone_when_the_page_is_made_again) {
  s_gui::s_gui_sounder_delegates sounder;
  velocity_page_dlg page;
  page.connect_delegates(&sounder, nullptr);
  {
    s_fake_view view{&page};
    page.open(view);
    view.type(velocity_page_dlg::id_temperature, L"25");
    view.type(velocity_page_dlg::id_depth, L"100");
    view.click(velocity_page_dlg::id_calculate);
    EXPECT_EQ(view[velocity_page_dlg::id_velocity].text, L"1534");
    view.close();
  }
  s_fake_view again{&page};
  page.open(again);
  EXPECT_EQ(again[velocity_page_dlg::id_velocity].text, L"1500");
  EXPECT_EQ(again[velocity_page_dlg::id_velocity_spin].value, 1500);
  // The operator's numbers stay.
  EXPECT_EQ(again[velocity_page_dlg::id_temperature].text, L"25");
  again.close();
  page.disconnect_delegates(&sounder, nullptr);
}
