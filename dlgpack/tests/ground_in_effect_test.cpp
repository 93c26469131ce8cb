// The bottom-search page shows what is in effect: whatever set a channel's
// bottom search (a profile, another station, the page's own controls),
// whether it came before the transceiver's announcement or after, the
// sub-pages of the transceiver selected read the values the program holds,
// over generated sequences of changes.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <map>
#include <memory>
#include <utility>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/ground_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/operator_steps.h"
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

using t_search_channel = const s_gui::i_id_trn_channel*;
using search_page = CSubGroundDlg;

// A channel's bottom search as the program last set it.
struct s_search_in_effect {
  // Until something sets a channel these defaults stand, but check reads them only after a profile
  // has set every field of each channel of A and B.
  bool enabled = true, depth_out = false;
  int type = 0, level = -12;
};

struct s_searches_in_effect {
  std::map<std::pair<std::wstring, int>, s_search_in_effect> channels;

  // Entries are keyed by device id and channel number; operator[] creates one with the defaults on
  // first use.
  s_search_in_effect& of(t_search_channel c) { return channels[{c->get_device_id(), c->get_channel()}]; }
  void enable(t_search_channel c, bool on) { of(c).enabled = on; }
  // Any nonzero byte counts as on.
  void depth_out(t_search_channel c, unsigned char on) { of(c).depth_out = on != 0; }
  // Type and level arrive together in one delegate call, so both are stored at once.
  void type(t_search_channel c, s_sounder::e_type_search t, signed char level) {
    of(c).type = int(t);
    of(c).level = level;
  }
};

class s_ground_in_effect {
public:
  // Transceiver A has two sounder channels, B a trawl channel of a type.
  explicit s_ground_in_effect(uint32_t trawl_type)
      : m_configs{transceiver(L"A", 1), transceiver(L"B", 2, 1, 1, trawl_type)} {
    // The recorder listens to the same delegates the page does, so every change is noted: those
    // fired by the test and those the page's own controls send.
    subscribe(m_sounder.s_enable_search_ground_dlgt, &m_effect, &s_searches_in_effect::enable);
    subscribe(m_sounder.s_set_depth_out_channel_dlgt, &m_effect, &s_searches_in_effect::depth_out);
    subscribe(m_sounder.s_set_type_search_ground_dlgt, &m_effect, &s_searches_in_effect::type);
    m_page.connect_delegates(&m_sounder, &m_ctrl);
    m_page.open(m_view);
    // The fake language answers unknown keys with "T:<key>", so any key the page asks for has a
    // text.
    m_page.update_texts(&m_language);
  }
  ~s_ground_in_effect() {
    m_page.disconnect_delegates(&m_sounder, &m_ctrl);
    m_view.close();
  }

  void announce() {
    // rapidcheck's inRange is half-open, so this picks 0 (A) or 1 (B).
    const int which = *rc::gen::inRange(0, 2);
    const bool online = *rc::gen::arbitrary<bool>();
    RC_LOG() << "transceiver " << (which ? "B" : "A") << " announced, " << (online ? "online" : "offline")
             << "\n";
    m_sounder.s_snd_installed_dlgt.invoke(m_configs[which], online, 0);
  }

  // Every channel's bottom search, as a profile applied sets them.
  void load_profile() {
    RC_LOG() << "a profile applied\n";
    // Two devices by two channels by three kinds makes twelve events, each with a fresh random
    // value. After this every channel has a known value, so check may start asserting.
    for (const wchar_t* device : {L"A", L"B"})
      for (int number : {0, 1})
        for (int kind = 0; kind < 3; ++kind)
          fire(s_gui::s_id_trn_channel(device, number), kind);
    m_loaded = true;
  }

  void program_event() {
    RC_LOG() << "the program sets\n";
    // A random device, channel 0 or 1, and one of the three kinds of change.
    fire(s_gui::s_id_trn_channel((*rc::gen::inRange(0, 2) != 0 ? L"B" : L"A"), *rc::gen::inRange(0, 2)),
         *rc::gen::inRange(0, 3));
  }

  void operator_input() {
    // The first sub-page shows channel 1, the second channel 0.
    const int index = *rc::gen::inRange(0, 2);
    // A hidden sub-page is skipped, since the operator cannot reach its controls.
    s_fake_view& sub = *m_view.children.at(size_t(index)).view;
    if (!sub.window_visible)
      return;
    // Index 0 maps to channel 1 and index 1 to channel 0.
    RC_LOG() << "on channel " << 1 - index << "'s sub-page:\n";
    switch (*rc::gen::inRange(0, 4)) {
    case 0: s_test::click_step(sub, search_page::id_enable, "search"); break;
    case 1: s_test::click_step(sub, search_page::id_depth_out, "depth out"); break;
    case 2: s_test::choose_step(sub, search_page::id_type, "type", 2); break;
    default:
      s_test::slide_step(sub, search_page::id_level_spin, "the level", search_page::min_level,
                         search_page::max_level);
      break;
    }
  }

  void click_tab() {
    // With no tabs there is nothing to click, and inRange(0, 0) would have no value to give.
    if (m_view[CGroundDlg::id_tabs].tabs.empty())
      return;
    // Gives a valid tab index from 0 to tabs.size() - 1.
    const int tab = *rc::gen::inRange<int>(0, int(m_view[CGroundDlg::id_tabs].tabs.size()));
    RC_LOG() << "the operator clicks tab " << tab << "\n";
    m_view.click_row(CGroundDlg::id_tabs, tab);
  }

  // Work the page posted for later is run, so check sees the page after it has settled.
  void run_posted() { m_view.run_posted(); }

  // Each sub-page shown reads its channel of the transceiver selected.
  void check() {
    const std::wstring& current = m_page.current_id();
    // Before a profile, some channels still hold defaults the page may not share; with no
    // transceiver selected, no sub-page reads one.
    if (!m_loaded || current.empty())
      return;
    for (int number : {1, 0}) {
      // Mirrors operator_input: channel 1 is in child 0 and channel 0 in child 1.
      s_fake_view& sub = *m_view.children.at(number == 1 ? 0 : 1).view;
      if (!sub.window_visible)
        continue;
      const s_search_in_effect& e = m_effect.channels[{current, number}];
      RC_ASSERT(sub[search_page::id_enable].checked == e.enabled);
      RC_ASSERT(sub[search_page::id_depth_out].checked == e.depth_out);
      RC_ASSERT(sub[search_page::id_type].selection == e.type);
      RC_ASSERT(sub[search_page::id_level_spin].value == e.level);
      // The level's text must be its decimal form, for example -12 gives "-12".
      RC_ASSERT(s_platform::to_utf8(sub[search_page::id_level].text) == std::to_string(e.level));
    }
  }

  s_ground_in_effect(const s_ground_in_effect&) = delete;
  s_ground_in_effect& operator=(const s_ground_in_effect&) = delete;

private:
  void fire(const s_gui::s_id_trn_channel& c, int kind) {
    // Builds a label such as "B/1" for the log.
    const std::string channel =
        s_platform::to_utf8(c.get_device_id()) + "/" + std::to_string(c.get_channel());
    switch (kind) {
    case 0: {
      const bool on = *rc::gen::arbitrary<bool>();
      RC_LOG() << "  " << channel << ": search " << (on ? "on" : "off") << "\n";
      m_sounder.s_enable_search_ground_dlgt.invoke(&c, on);
      break;
    }
    case 1: {
      const int on = *rc::gen::inRange(0, 2);
      RC_LOG() << "  " << channel << ": depth out " << (on ? "on" : "off") << "\n";
      m_sounder.s_set_depth_out_channel_dlgt.invoke(&c, (unsigned char)on);
      break;
    }
    default: {
      // Type is 0 or 1 and level runs from -60 to 0, since the upper bounds are exclusive.
      const int type = *rc::gen::inRange(0, 2), level = *rc::gen::inRange(-60, 1);
      RC_LOG() << "  " << channel << ": type " << type << ", level " << level << "\n";
      m_sounder.s_set_type_search_ground_dlgt.invoke(&c, s_sounder::e_type_search(type), (signed char)level);
      break;
    }
    }
  }

  s_test::s_fake_language m_language;
  s_gui::s_gui_sounder_delegates m_sounder;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_searches_in_effect m_effect;
  const s_data::s_cfg_sounder_struct m_configs[2];
  CGroundDlg m_page;
  // Declared after m_page, so the page exists when the view takes its address; the view is
  // destroyed before the page.
  s_fake_view m_view{&m_page};
  bool m_loaded = false;
};

} // namespace

RC_GTEST_PROP(ground_in_effect, the_selected_transceivers_searches_read_the_values_in_effect, ()) {
  // Trawl type 1 to 4.
  s_ground_in_effect program(uint32_t(*rc::gen::inRange(1, 5)));
  // Each run has 1 to 39 steps.
  const int steps = *rc::gen::inRange(1, 40);
  for (int step = 0; step < steps; ++step) {
    // Values 4 and 5 both go to program_event, so it is picked two times in six.
    switch (*rc::gen::inRange(0, 6)) {
    case 0: program.announce(); break;
    case 1: program.load_profile(); break;
    case 2: program.operator_input(); break;
    case 3: program.click_tab(); break;
    default: program.program_event(); break;
    }
    // Posted work runs before each check, so the assertions hold after every single step.
    program.run_posted();
    program.check();
  }
}
