// A profile's trawl record lays the trawl panel out: its trawl mode is fired
// before anything else of the record, and its layout only where it shows
// that mode, so that the panel ends showing the record's mode whatever
// layout the record kept.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <string>

#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// The layouts that show each trawl mode's direction (up, down, both).
bool shows_mode(int mode, int layout) {
  switch (mode) {
  case 0: return layout == 1 || layout == 5 || layout == 6;
  case 1: return layout == 0 || layout == 3 || layout == 4;
  default: return layout == 2;
  }
}

} // namespace

// For every mode and layout a trawl record may hold: the trawl sonar's
// first event is its mode, and its layout follows exactly when it shows
// that mode.
RC_GTEST_PROP(trawl_mode_apply, the_records_mode_comes_first_and_its_layout_only_where_it_shows_it, ()) {
  s_manager_rig rig;
  s_profile_settings record;
  const int mode = *rc::gen::inRange(0, 3), layout = *rc::gen::inRange(0, 7);
  record.sounders[1].trawl.trawl_mode = s_sounder::e_trawl_mode(mode);
  record.sounders[1].trawl.ext_view = layout;
  rig.m_mgr.apply_profile(record);

  std::vector<std::string> trawl;
  for (const std::string& event : rig.m_recorder->take()) {
    // The sounder without a trawl sonar is told no trawl mode.
    RC_ASSERT(event.find("set_trawl_mode(KTRB1") == std::string::npos);
    if (event.find("(KTRB2/0") != std::string::npos)
      trawl.push_back(event);
  }
  RC_ASSERT(!trawl.empty());
  RC_ASSERT(trawl.front() == "set_trawl_mode(KTRB2/0, " + std::to_string(mode) + ")");
  const bool laid_out =
      std::find(trawl.begin(), trawl.end(), "activate_ext_view(KTRB2/0, " + std::to_string(layout) + ")") !=
      trawl.end();
  RC_ASSERT(laid_out == shows_mode(mode, layout));
}
