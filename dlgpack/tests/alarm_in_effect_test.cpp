// The alarm page shows the alarm depths in effect: whatever set them (a
// profile, another station, the page's own controls), before the
// transceiver's announcement or after, the sub-pages of the transceiver
// selected read the depths the program holds, over generated sequences of
// changes.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/alarm_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/transceivers.h"
#include "platform/utf16.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_view;
using s_core::s_test::transceiver;

namespace {

using t_alarm_channel = const s_gui::i_id_trn_channel*;

// A channel's alarm depths as the program last set them.
struct s_depths_in_effect {
  // Each value is zero until an event sets it. depth and danger belong to a sounder channel, up
  // and down to a trawl channel's limits.
  int depth = 0, danger = 0, up = 0, down = 0;
};

struct s_alarms_in_effect {
  std::map<std::pair<std::wstring, int>, s_depths_in_effect> channels;

  // operator[] makes a zeroed entry the first time a channel is asked for, keyed by device id and
  // channel number.
  s_depths_in_effect& of(t_alarm_channel c) { return channels[{c->get_device_id(), c->get_channel()}]; }
  void depth(t_alarm_channel c, int d) { of(c).depth = d; }
  void danger(t_alarm_channel c, int d) { of(c).danger = d; }
  void limits(t_alarm_channel c, int up, int down) {
    of(c).up = up;
    of(c).down = down;
  }
};

class s_alarm_in_effect {
public:
  explicit s_alarm_in_effect(uint32_t trawl_type)
      : m_configs{transceiver(L"A", 1), transceiver(L"B", 2, 1, 1, trawl_type)} {
    // The model hears the very delegates the sub-pages fire, so the operator's presses reach it
    // just as the program's events do.
    subscribe(m_sounder.s_enable_depth_alarm_snd_dlgt, &m_effect, &s_alarms_in_effect::depth);
    subscribe(m_sounder.s_enable_danger_depth_alarm_snd_dlgt, &m_effect, &s_alarms_in_effect::danger);
    subscribe(m_sounder.s_enable_depth_alarm_ts_dlgt, &m_effect, &s_alarms_in_effect::limits);
    m_page.open(m_view);
    m_page.update_texts(&m_language);
    m_page.connect_delegates(&m_sounder, &m_ctrl);
  }
  ~s_alarm_in_effect() {
    m_page.disconnect_delegates(&m_sounder, &m_ctrl);
    m_view.close();
  }

  void announce() {
    const int which = *rc::gen::inRange(0, 2);
    const bool online = *rc::gen::arbitrary<bool>();
    RC_LOG() << "transceiver " << (which ? "B" : "A") << " announced, " << (online ? "online" : "offline")
             << "\n";
    // Only the two configs made in the constructor are announced, each with is_new 0. What the
    // page posts runs after the step.
    m_sounder.s_snd_installed_dlgt.invoke(m_configs[which], online, 0);
  }

  // Every channel's depths, as a profile applied sets them.
  void load_profile() {
    RC_LOG() << "a profile applied\n";
    // This fires twelve events: all three kinds on channels 0 and 1 of A and B, including trawl
    // limits on channel 1.
    for (const wchar_t* device : {L"A", L"B"})
      for (int number : {0, 1})
        for (int kind = 0; kind < 3; ++kind)
          fire(s_gui::s_id_trn_channel(device, number), kind);
    // From here on every channel has values in the model, and check starts comparing.
    m_loaded = true;
  }

  void program_event() {
    // One random event: device A or B, channel 0 or 1, and kind 0 depth, 1 danger or 2 trawl
    // limits.
    fire(s_gui::s_id_trn_channel(*rc::gen::inRange(0, 2) != 0 ? L"B" : L"A", *rc::gen::inRange(0, 2)),
         *rc::gen::inRange(0, 3));
  }

  void click_tab() {
    // With no tab there is nothing to click. Otherwise the tab is drawn from 0 to one less than
    // the tab count.
    if (!m_view[CAlarmDlg::id_tabs].tabs.empty()) {
      const int tab = *rc::gen::inRange<int>(0, int(m_view[CAlarmDlg::id_tabs].tabs.size()));
      RC_LOG() << "the operator clicks tab " << tab << "\n";
      m_view.click_row(CAlarmDlg::id_tabs, tab);
    }
  }

  void run_posted() { m_view.run_posted(); }

  // The operator presses an up-down of a sub-page shown: the limit it moves
  // goes a metre that way, unless that leaves 0 to the deepest limit; the
  // sounder's other depth stays, and the trawl's other limit stays unless
  // the moved one reached it, when it is pushed a metre on.
  void operator_input() {
    // The selected transceiver's id. Paired with a channel number, it names the model entry a
    // press should change.
    const std::wstring current = m_page.current();
    struct s_spin {
      s_fake_view* sub;
      int id, channel;
      const char* name;
    };
    std::vector<s_spin> shown;
    for (int nth : {0, 1}) {
      s_fake_view& sub = sub_page(CSubAlarmSndDlg::template_id, nth);
      if (sub.window_visible) {
        // The first sounder sub-page is channel 1 and the second is channel 0, the same mapping
        // check uses.
        shown.push_back({&sub, CSubAlarmSndDlg::id_depth_spin, 1 - nth, "depth alarm"});
        shown.push_back({&sub, CSubAlarmSndDlg::id_danger_spin, 1 - nth, "danger depth"});
      }
    }
    s_fake_view& trawl = sub_page(CSubAlarmTrawlDlg::template_id, 0);
    if (trawl.window_visible) {
      shown.push_back({&trawl, CSubAlarmTrawlDlg::id_up_spin, 0, "trawl's upper limit"});
      shown.push_back({&trawl, CSubAlarmTrawlDlg::id_down_spin, 0, "trawl's lower limit"});
    }
    // No press is made without a selected transceiver and a visible up-down.
    if (current.empty() || shown.empty())
      return;
    const s_spin& spin = shown[size_t(*rc::gen::inRange<int>(0, int(shown.size())))];
    const int step = *rc::gen::element(-1, 1);
    // This is read before the slide. The slide fires a delegate that updates the model, so after
    // holds the result.
    const s_depths_in_effect before = m_effect.channels[{current, spin.channel}];
    RC_LOG() << "the operator presses the " << spin.name << " of " << s_platform::to_utf8(current) << "/"
             << spin.channel << (step > 0 ? " up" : " down") << " (depth " << before.depth << ", danger "
             << before.danger << ", trawl " << before.up << " to " << before.down << ")\n";
    spin.sub->slide(spin.id, step);
    const s_depths_in_effect after = m_effect.channels[{current, spin.channel}];
    // A step that stays within 0 to deepest is taken, and one that leaves that range changes
    // nothing. Example: was 0 and step −1 want −1, so now must still be 0.
    const auto moved = [&](int was, int now, int deepest) {
      const int wanted = was + step;
      RC_ASSERT(now == (wanted >= 0 && wanted <= deepest ? wanted : was));
    };
    const int deepest = CSubAlarmDlg::max_depth;
    switch (spin.id) {
    case CSubAlarmSndDlg::id_depth_spin:
      moved(before.depth, after.depth, deepest);
      RC_ASSERT(after.danger == before.danger);
      break;
    case CSubAlarmSndDlg::id_danger_spin:
      moved(before.danger, after.danger, deepest);
      RC_ASSERT(after.depth == before.depth);
      break;
    case CSubAlarmTrawlDlg::id_up_spin:
      // The upper limit stops one short of the deepest, leaving room for the lower one. Example:
      // up 20 and down 21 with step +1 give up 21, which reaches down, so down must become 22.
      moved(before.up, after.up, deepest - 1);
      // A press refused at the limit's end pushes nothing.
      if (after.up == before.up)
        RC_ASSERT(after.down == before.down);
      else
        RC_ASSERT(after.down == (after.up < before.down ? before.down : after.up + 1));
      break;
    default:
      // Example: down 21 stepped to 20 with up 20 pulls up to 19. When down ends at 0, up is not
      // checked.
      moved(before.down, after.down, deepest);
      if (after.down > 0)
        RC_ASSERT(after.up == (before.up < after.down ? before.up : after.down - 1));
      break;
    }
  }

  // Each sub-page shown reads its channel of the transceiver selected.
  void check() {
    const std::wstring& current = m_page.current();
    if (!m_loaded || current.empty())
      return;
    // Printed in unsigned decimal, the way the edits are expected to show depths.
    const auto number = [](int value) { return std::to_string(unsigned(value)); };
    for (int nth : {0, 1}) {
      s_fake_view& sub = sub_page(CSubAlarmSndDlg::template_id, nth);
      if (!sub.window_visible)
        continue;
      // The model entry of the selected transceiver's channel 1 − nth.
      const s_depths_in_effect& e = m_effect.channels[{current, 1 - nth}];
      RC_ASSERT(s_platform::to_utf8(sub[CSubAlarmSndDlg::id_depth].text) == number(e.depth));
      RC_ASSERT(s_platform::to_utf8(sub[CSubAlarmSndDlg::id_danger].text) == number(e.danger));
    }
    s_fake_view& trawl = sub_page(CSubAlarmTrawlDlg::template_id, 0);
    if (trawl.window_visible) {
      const s_depths_in_effect& e = m_effect.channels[{current, 0}];
      RC_ASSERT(s_platform::to_utf8(trawl[CSubAlarmTrawlDlg::id_up].text) == number(e.up));
      RC_ASSERT(s_platform::to_utf8(trawl[CSubAlarmTrawlDlg::id_down].text) == number(e.down));
    }
  }

  s_alarm_in_effect(const s_alarm_in_effect&) = delete;
  s_alarm_in_effect& operator=(const s_alarm_in_effect&) = delete;

private:
  void fire(const s_gui::s_id_trn_channel& c, int kind) {
    const auto depth = [] { return *rc::gen::inRange(0, 501); };
    // rapidcheck's inRange excludes its top, so depths run from 0 to 500. A second depth is drawn
    // only for trawl limits.
    const int first = depth(), second = kind == 2 ? depth() : 0;
    RC_LOG() << "  " << s_platform::to_utf8(c.get_device_id()) << "/" << c.get_channel() << ": "
             << (kind == 0   ? "depth alarm "
                 : kind == 1 ? "danger depth "
                             : "trawl limits ")
             << first << (kind == 2 ? " to " + std::to_string(second) : "") << "\n";
    switch (kind) {
    case 0: m_sounder.s_enable_depth_alarm_snd_dlgt.invoke(&c, first); break;
    case 1: m_sounder.s_enable_danger_depth_alarm_snd_dlgt.invoke(&c, first); break;
    default: m_sounder.s_enable_depth_alarm_ts_dlgt.invoke(&c, first, second); break;
    }
  }

  s_fake_view& sub_page(int template_id, int nth) {
    int seen = 0;
    // Children are counted in creation order. The nth one with the template is returned; if none
    // exists, the property fails.
    for (auto& child : m_view.children)
      if (child.template_id == template_id && seen++ == nth)
        return *child.view;
    RC_FAIL("no sub-page");
  }

  s_test::s_fake_language m_language;
  s_gui::s_gui_sounder_delegates m_sounder;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_alarms_in_effect m_effect;
  const s_data::s_cfg_sounder_struct m_configs[2];
  CAlarmDlg m_page;
  // Declared after the page it points to, so it is built after the page and destroyed before it.
  s_fake_view m_view{&m_page};
  // False until load_profile runs. Until then check skips comparing.
  bool m_loaded = false;
};

} // namespace

RC_GTEST_PROP(alarm_in_effect, the_selected_transceivers_alarm_depths_read_the_values_in_effect, ()) {
  // Transceiver B gets a trawl type from 1 to 4.
  s_alarm_in_effect program(uint32_t(*rc::gen::inRange(1, 5)));
  const int steps = *rc::gen::inRange(1, 40);
  for (int step = 0; step < steps; ++step) {
    // Of the six outcomes, 4 and 5 are both program events, so these come twice as often as any
    // other step.
    switch (*rc::gen::inRange(0, 6)) {
    case 0: program.announce(); break;
    case 1: program.load_profile(); break;
    case 2: program.click_tab(); break;
    case 3: program.operator_input(); break;
    default: program.program_event(); break;
    }
    // Posted work runs after every step, so announcements have been taken before check looks.
    program.run_posted();
    program.check();
  }
}
