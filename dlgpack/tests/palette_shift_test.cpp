// The display page's palette shift: the active view's, and the event that
// takes it to the views of its kind and into the profile.
#include <gmock/gmock.h>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/display_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/transceivers.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

// Records each palette gain event as "<channel> <gain> main|ext", so the test can check both the
// order of what was fired and which view kind each one was for.
struct s_gains {
  std::vector<std::string> fired;
  void gain(const s_gui::i_id_trn_channel* c, signed char g, bool ext) {
    fired.push_back(s_test::channel_name(c) + " " + std::to_string(g) + (ext ? " ext" : " main"));
  }
};

// With a main view, sliding to -30 fires "SND1/1 -30 main"; once the channel is extended and
// activated again, sliding to 12 fires "SND1/1 12 ext".
TEST(palette_shift, is_fired_for_the_active_view_whether_main_or_extended) {
  s_test::s_fake_language language;
  CDisplayDlg page(false, nullptr);
  s_fake_view view{&page};
  page.open(view);
  page.update_texts(&language);
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  page.connect_delegates(&sounder, &ctrl);
  s_gains gains;
  subscribe(sounder.s_set_palette_gain_dlgt, &gains, &s_gains::gain);

  s_test::s_fake_channel active;
  sounder.s_activate_channel_dlgt.invoke(&active);
  view.slide(CDisplayDlg::id_palette_shift, -30);
  active.ext = true;
  // The channel is activated again after its ext flag changes, so the page takes it as the active
  // view with the new flag.
  sounder.s_activate_channel_dlgt.invoke(&active);
  view.slide(CDisplayDlg::id_palette_shift, 12);
  EXPECT_THAT(gains.fired, ElementsAre("SND1/1 -30 main", "SND1/1 12 ext"));
  // The gain is compared as a signed char because it is a signed byte; 12 is the last value the
  // slider sent.
  EXPECT_EQ((signed char)active.gain, 12);
  EXPECT_EQ(view[CDisplayDlg::id_shift_number].text, L"12");

  // Disconnected before the view closes, the reverse of the order in which they were set up.
  page.disconnect_delegates(&sounder, &ctrl);
  view.close();
}

} // namespace
