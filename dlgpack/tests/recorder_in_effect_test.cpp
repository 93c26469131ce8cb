// The recorder page shows what is in effect: whatever set the recording
// (a profile, the main screen, the page's own controls) and whenever the
// page's window was made, every control reads the value the program holds,
// over generated sequences of changes.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <memory>
#include <string>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/recorder_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/operator_steps.h"
#include "platform/utf16.h"
#include "shared/control_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_view;

namespace {

using recorder_page_dlg = CRecorderDlg;

// What the program holds, heard on the bundle before the page hears it.
struct s_recording_in_effect {
  // These defaults match the page before any event: type 0, both sliders at their minimum, ship
  // data not saved but available.
  int type = 0, file_size = recorder_page_dlg::min_file_size, speed = recorder_page_dlg::min_speed;
  bool save_nav = false, nav_available = true;

  // The type and the file size arrive on one event, so each call overwrites both.
  void type_record(s_gui::e_type_record t, unsigned char size) {
    type = int(t);
    file_size = size;
  }
  void player_speed(int s) { speed = s; }
  void enable_sample(const wchar_t* name, unsigned char on) {
    // Only an exact match of the whole name with the navigation group counts; any other name
    // leaves the flags as they were.
    if (std::wstring(name) == s_gui::nav_sample_group)
      save_nav = on != 0;
  }
  void sample_available(const wchar_t* name, bool on) {
    if (std::wstring(name) == s_gui::nav_sample_group)
      nav_available = on;
  }
};

class s_recorder_in_effect {
public:
  // The model is subscribed before the page connects, so it hears each event first and holds the
  // new value when the page reacts.
  s_recorder_in_effect() {
    subscribe(m_ctrl.s_recorder_set_type_record_dlgt, &m_effect, &s_recording_in_effect::type_record);
    subscribe(m_ctrl.s_set_player_speed_dlgt, &m_effect, &s_recording_in_effect::player_speed);
    subscribe(m_ctrl.s_recorder_enable_type_sample_dlgt, &m_effect, &s_recording_in_effect::enable_sample);
    subscribe(m_ctrl.s_recorder_sample_available_dlgt, &m_effect, &s_recording_in_effect::sample_available);
    m_page.connect_delegates(nullptr, &m_ctrl);
  }
  // The view is closed before the page leaves the bundle.
  ~s_recorder_in_effect() {
    close();
    m_page.disconnect_delegates(nullptr, &m_ctrl);
  }

  // Any earlier view is closed first, so there is at most one window, and a freshly made window
  // must read the held values.
  void open() {
    RC_LOG() << "the page opened\n";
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

  // A profile, the main screen or the recorder itself.
  void program_event() {
    using d = recorder_page_dlg;
    // inRange(0, 4) yields 0 to 3, so each of the four event kinds is equally likely.
    switch (*rc::gen::inRange(0, 4)) {
    case 0: {
      const int type = *rc::gen::inRange(0, 3);
      // The upper bound of inRange is exclusive, so the +1 is needed for max_file_size itself to
      // be drawn.
      const int size = *rc::gen::inRange(d::min_file_size, d::max_file_size + 1);
      RC_LOG() << "the program sets the record type " << type << ", files of " << size << "\n";
      m_ctrl.s_recorder_set_type_record_dlgt.invoke(s_gui::e_type_record(type), (unsigned char)size);
      break;
    }
    case 1: {
      const int speed = *rc::gen::inRange(d::min_speed, d::max_speed + 1);
      RC_LOG() << "the program sets the player speed " << speed << "\n";
      m_ctrl.s_set_player_speed_dlgt.invoke(speed);
      break;
    }
    case 2: {
      const bool nav = *rc::gen::arbitrary<bool>();
      const int on = *rc::gen::inRange(0, 2);
      RC_LOG() << "the program turns recording " << (nav ? "ship data" : "echo") << (on ? " on" : " off")
               << "\n";
      // "ECHO" is a group other than navigation: the model ignores it, and the page must too.
      m_ctrl.s_recorder_enable_type_sample_dlgt.invoke(nav ? s_gui::nav_sample_group : L"ECHO",
                                                       (unsigned char)on);
      break;
    }
    default: {
      const bool available = *rc::gen::arbitrary<bool>();
      RC_LOG() << "ship data to record " << (available ? "comes" : "goes") << "\n";
      m_ctrl.s_recorder_sample_available_dlgt.invoke(s_gui::nav_sample_group, available);
      break;
    }
    }
  }

  // Without a window there are no controls to act on, so the step does nothing.
  void operator_input() {
    if (!m_view)
      return;
    using d = recorder_page_dlg;
    s_fake_view& v = *m_view;
    // The operator's steps fire on the bundle, so the model learns each change through the same
    // subscriptions.
    switch (*rc::gen::inRange(0, 4)) {
    case 0: s_test::choose_step(v, d::id_save_type, "the record type", 3); break;
    case 1:
      s_test::slide_step(v, d::id_file_size_slider, "the file size", d::min_file_size, d::max_file_size);
      break;
    case 2: s_test::slide_step(v, d::id_speed_slider, "the player speed", d::min_speed, d::max_speed); break;
    default: s_test::click_step(v, d::id_save_nav, "save ship data"); break;
    }
  }

  // Each control is compared with the model; this is skipped while no window is open.
  void check() {
    if (!m_view)
      return;
    using d = recorder_page_dlg;
    s_fake_view& v = *m_view;
    RC_ASSERT(v[d::id_save_type].selection == m_effect.type);
    RC_ASSERT(v[d::id_file_size_slider].value == m_effect.file_size);
    RC_ASSERT(s_platform::to_utf8(v[d::id_file_size].text) == std::to_string(m_effect.file_size));
    RC_ASSERT(v[d::id_speed_slider].value == m_effect.speed);
    RC_ASSERT(s_platform::to_utf8(v[d::id_speed].text) == std::to_string(m_effect.speed));
    // The box is ticked only when saving is on and the group is available; whether it is enabled
    // depends on availability alone.
    RC_ASSERT(v[d::id_save_nav].checked == (m_effect.save_nav && m_effect.nav_available));
    RC_ASSERT(v[d::id_save_nav].enabled == m_effect.nav_available);
  }

  // Copying is deleted because the subscriptions hold &m_effect and the page is connected to
  // &m_ctrl, so a copy would share those pointers.
  s_recorder_in_effect(const s_recorder_in_effect&) = delete;
  s_recorder_in_effect& operator=(const s_recorder_in_effect&) = delete;

private:
  s_test::s_fake_language m_language;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_recording_in_effect m_effect;
  recorder_page_dlg m_page;
  std::unique_ptr<s_fake_view> m_view;
};

} // namespace

RC_GTEST_PROP(recorder_in_effect, every_control_reads_the_value_in_effect, ()) {
  s_recorder_in_effect program;
  // Each run has from 1 to 39 steps, and check runs after every step.
  const int steps = *rc::gen::inRange(1, 40);
  for (int step = 0; step < steps; ++step) {
    // Opening is drawn a quarter of the time, operator input a quarter, and a program event half.
    switch (*rc::gen::inRange(0, 4)) {
    case 0: program.open(); break;
    case 1: program.operator_input(); break;
    default: program.program_event(); break;
    }
    program.check();
  }
}
