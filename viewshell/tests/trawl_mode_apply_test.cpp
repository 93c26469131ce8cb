// A profile's trawl record lays the trawl panel out: its trawl mode is fired
// before anything else of the record, and its layout only where it shows
// that mode, so that the panel ends showing the record's mode whatever
// layout the record kept. Whether a layout shows a mode is told by the views
// the operator sees in it, and the panel's answer to the events by how it
// takes a mode and a layout.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// What the trawl panel shows in each layout, top first, as the operator
// sees it.
enum class e_view { up, down, extended, graph };
const std::vector<std::vector<e_view>> layout_views = {
    {e_view::down},
    {e_view::up},
    {e_view::up, e_view::down},
    {e_view::down, e_view::extended},
    {e_view::down, e_view::graph},
    {e_view::up, e_view::extended},
    {e_view::up, e_view::graph},
};
// The directions a trawl mode looks in: up, down, or both.
const std::vector<std::set<e_view>> mode_directions = {
    {e_view::up}, {e_view::down}, {e_view::up, e_view::down}};

// A layout shows a mode when the echogram directions it shows are the
// mode's, no more and no fewer.
bool shows(int mode, int layout) {
  std::set<e_view> directions;
  for (e_view v : layout_views[size_t(layout)])
    if (v == e_view::up || v == e_view::down)
      directions.insert(v);
  return directions == mode_directions[size_t(mode)];
}

// The trawl panel as the events leave it: a new mode brings the layout that
// shows it alone, the same mode changes nothing, a layout is taken as it
// comes.
struct s_panel {
  int mode, layout;
  void take(const std::string& event) {
    int value = 0;
    if (std::sscanf(event.c_str(), "set_trawl_mode(KTRB2/0, %d)", &value) == 1) {
      if (value != mode)
        layout = std::vector<int>{1, 0, 2}[size_t(value)];
      mode = value;
    } else if (std::sscanf(event.c_str(), "activate_ext_view(KTRB2/0, %d)", &value) == 1) {
      layout = value;
    }
  }
};

} // namespace

// Whatever modes and layouts the trawl records of the profiles an operator
// applies one after another hold, and whatever the panel showed before:
// each time the trawl sonar's first event is the record's mode, and the
// panel ends showing that mode, in the record's own layout wherever that
// layout shows it.
RC_GTEST_PROP(trawl_mode_apply, the_panel_ends_showing_the_records_mode_in_its_layout_where_that_shows_it,
              ()) {
  s_manager_rig rig;
  const int before_mode = *rc::gen::inRange(0, 3);
  const int before_layout =
      *rc::gen::suchThat(rc::gen::inRange(0, 7), [before_mode](int l) { return shows(before_mode, l); });
  RC_LOG() << "the panel shows mode " << before_mode << " in layout " << before_layout << "\n";
  s_panel panel{before_mode, before_layout};
  const auto records = *rc::gen::container<std::vector<std::pair<int, int>>>(
      size_t(*rc::gen::inRange(1, 9)), rc::gen::pair(rc::gen::inRange(0, 3), rc::gen::inRange(0, 7)));
  for (const auto& [mode, layout] : records) {
    RC_LOG() << "the operator applies a profile whose trawl record holds mode " << mode << ", layout "
             << layout << "\n";
    s_profile_settings record;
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
    for (const std::string& event : trawl) {
      if (event.find("trawl_mode(") != std::string::npos || event.find("ext_view(") != std::string::npos)
        RC_LOG() << "  " << event << "\n";
      panel.take(event);
    }
    RC_LOG() << "  the panel shows mode " << panel.mode << " in layout " << panel.layout << "\n";
    RC_ASSERT(panel.mode == mode);
    RC_ASSERT(shows(mode, panel.layout));
    if (shows(mode, layout))
      RC_ASSERT(panel.layout == layout);
  }
}
