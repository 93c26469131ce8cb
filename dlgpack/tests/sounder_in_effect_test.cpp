// The transceiver page shows what is in effect: whatever set a channel's
// settings (a profile, the main screen, the page's own controls), whether
// the values came before the page's window or the transceiver's
// announcement, the sub-pages of the transceiver selected read the values
// the program holds, over generated sequences of changes.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/sounder_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/operator_steps.h"
#include "dlgpack/tests/transceivers.h"
#include "platform/utf16.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using namespace s_core::s_sounder;
using s_core::s_test::s_fake_view;
using s_core::s_test::transceiver;

namespace {

using t_trn_channel = const s_gui::i_id_trn_channel*;
using trn_snd_page = CSubTrnSndDlg;
using trn_trawl_page = CSubTrnTrawlDlg;

// A channel's settings as the program last set them, of either kind.
struct s_channel_in_effect {
  // Each field holds the value of its bundle event as an int, starting at zero; the check compares
  // against only the fields that the shown sub-page has controls for.
  int chirp = 0, power = 0, tvg = 0, add_12db = 0, gain = 0;
  bool auto_gain = false;
  int tvg_up = 0, tvg_down = 0, gain_up = 0, gain_down = 0, mode = 0;
};

// What the program holds, heard on the bundle before the page hears it.
struct s_trn_in_effect {
  // Keyed by device id and channel number, so each of A's two channels and B's trawl channel 0
  // keeps its own values.
  std::map<std::pair<std::wstring, int>, s_channel_in_effect> channels;
  std::map<std::wstring, bool> online; // of the transceivers announced

  // std::map's operator[] makes a zeroed entry the first time a channel is named, so an event on a
  // channel never set before still has a record to write into.
  s_channel_in_effect& of(t_trn_channel c) { return channels[{c->get_device_id(), c->get_channel()}]; }
  // Only the online state is kept; the last argument is ignored here.
  void installed(const s_data::s_cfg_sounder_struct& cfg, bool on, unsigned char) {
    online[cfg.source_id] = on;
  }
  void fm(t_trn_channel c, e_fm_state s) { of(c).chirp = int(s); }
  void power(t_trn_channel c, e_power_state s) { of(c).power = int(s); }
  void tvg(t_trn_channel c, e_tvg_sd_state s) { of(c).tvg = int(s); }
  void add_12db(t_trn_channel c, e_12db_state s) { of(c).add_12db = int(s); }
  void gain(t_trn_channel c, unsigned char g, bool a) {
    of(c).gain = g;
    of(c).auto_gain = a;
  }
  void tvg_trawl(t_trn_channel c, bool up, e_tvg_tr_state s) {
    (up ? of(c).tvg_up : of(c).tvg_down) = int(s);
  }
  void gain_trawl(t_trn_channel c, bool up, e_gain_trawl_state s) {
    (up ? of(c).gain_up : of(c).gain_down) = int(s);
  }
  void mode(t_trn_channel c, e_trawl_mode m) { of(c).mode = int(m); }
};

class s_sounder_in_effect {
public:
  // Transceiver A has two sounder channels, B a trawl channel of a type.
  explicit s_sounder_in_effect(uint32_t trawl_type)
      : m_configs{transceiver(L"A", 1), transceiver(L"B", 2, 1, 1, trawl_type)} {
    // These subscriptions are made before the page connects at the end of the constructor.
    subscribe(m_sounder.s_snd_installed_dlgt, &m_effect, &s_trn_in_effect::installed);
    subscribe(m_sounder.s_set_fm_dlgt, &m_effect, &s_trn_in_effect::fm);
    subscribe(m_sounder.s_set_power_dlgt, &m_effect, &s_trn_in_effect::power);
    subscribe(m_sounder.s_set_tvg_dlgt, &m_effect, &s_trn_in_effect::tvg);
    subscribe(m_sounder.s_set_12db_dlgt, &m_effect, &s_trn_in_effect::add_12db);
    subscribe(m_sounder.s_set_gain_dlgt, &m_effect, &s_trn_in_effect::gain);
    subscribe(m_sounder.s_set_tvg_trawl_dlgt, &m_effect, &s_trn_in_effect::tvg_trawl);
    subscribe(m_sounder.s_set_gain_trawl_dlgt, &m_effect, &s_trn_in_effect::gain_trawl);
    subscribe(m_sounder.s_set_trawl_mode_dlgt, &m_effect, &s_trn_in_effect::mode);
    // The page is connected before it has any window, so a profile applied before open() reaches a
    // page with no views, and the check later requires that those values show once the window is
    // made.
    m_page.connect_delegates(&m_sounder, &m_ctrl);
  }
  // The page leaves the bundles first, so closing the view fires nothing back into them.
  ~s_sounder_in_effect() {
    m_page.disconnect_delegates(&m_sounder, &m_ctrl);
    if (m_view)
      m_view->close();
  }

  // The page's window made, as the panel makes it once.
  void open() {
    RC_LOG() << "the page's window made\n";
    // m_view stays null until this point, so operator_input, click_tab, run_posted and check all
    // do nothing before the window exists.
    m_view = std::make_unique<s_fake_view>(&m_page);
    m_page.open(*m_view);
    m_page.update_texts(&m_language);
    // Work the page posted while being made or given texts runs now, as it would on the UI thread.
    m_view->run_posted();
  }

  void announce() {
    // 0 picks A's config (two sounder channels) and 1 picks B's (the trawl channel); a transceiver
    // may be announced again, online or offline.
    const int which = *rc::gen::inRange(0, 2);
    const bool online = *rc::gen::arbitrary<bool>();
    RC_LOG() << "transceiver " << (which ? "B" : "A") << " announced, " << (online ? "online" : "offline")
             << "\n";
    m_sounder.s_snd_installed_dlgt.invoke(m_configs[which], online, 0);
  }

  // Every setting of every channel, as a profile applied sets them.
  void load_profile() {
    RC_LOG() << "a profile applied\n";
    // Two devices, two channels and nine kinds make 36 events, including kinds the channel has no
    // control for; m_loaded is then set, so every field the check reads has been set at least
    // once.
    for (const wchar_t* device : {L"A", L"B"})
      for (int number : {0, 1})
        for (int kind = 0; kind < event_kinds; ++kind)
          fire(s_gui::s_id_trn_channel(device, number), kind);
    m_loaded = true;
  }

  // One change by the program on one channel.
  void program_event() {
    // Any device and channel 0 or 1, whether or not that channel is shown.
    const s_gui::s_id_trn_channel c((*rc::gen::inRange(0, 2) != 0 ? L"B" : L"A"), *rc::gen::inRange(0, 2));
    RC_LOG() << "the program sets\n";
    fire(c, *rc::gen::inRange(0, event_kinds));
  }

  // One input of the operator on a sub-page shown.
  void operator_input() {
    if (!m_view)
      return;
    // Picks one of the three sub-pages made by the page; a hidden one takes no input and the step
    // is skipped.
    const size_t index = size_t(*rc::gen::inRange(0, 3));
    s_fake_view& sub = *m_view->children.at(index).view;
    if (!sub.window_visible)
      return;
    RC_LOG() << "on sub-page " << index << ":\n";
    if (&sub == m_view->child(trn_trawl_page::template_id)) {
      const int control = *rc::gen::inRange(0, 5);
      static const char* const names[] = {"TVG up", "TVG down", "gain up", "gain down", "mode"};
      const int ids[] = {trn_trawl_page::id_tvg_up, trn_trawl_page::id_tvg_down, trn_trawl_page::id_gain_up,
                         trn_trawl_page::id_gain_down, trn_trawl_page::id_mode};
      // Each trawl list offers three items.
      s_test::choose_step(sub, ids[control], names[control], 3);
      return;
    }
    switch (*rc::gen::inRange(0, 5)) {
    case 0: s_test::click_step(sub, trn_snd_page::id_chirp, "chirp"); break;
    case 1: s_test::choose_step(sub, trn_snd_page::id_power, "power", 3); break;
    // The TVG list has four items, while power has three.
    case 2: s_test::choose_step(sub, trn_snd_page::id_tvg, "TVG", 4); break;
    case 3: s_test::click_step(sub, trn_snd_page::id_add_12db, "+12 dB"); break;
    default:
      s_test::slide_step(sub, trn_snd_page::id_gain_slider, "the gain", 0, trn_snd_page::max_gain);
      break;
    }
  }

  void click_tab() {
    // There are no tabs until a transceiver has been announced.
    if (!m_view || (*m_view)[CSounderDlg::id_tabs].tabs.empty())
      return;
    const int tab = *rc::gen::inRange<int>(0, int((*m_view)[CSounderDlg::id_tabs].tabs.size()));
    RC_LOG() << "the operator clicks tab " << tab << "\n";
    m_view->click_row(CSounderDlg::id_tabs, tab);
  }

  void run_posted() {
    if (m_view)
      m_view->run_posted();
  }

  // The sub-pages of the transceiver selected read its values in effect,
  // once there is something in effect.
  void check() {
    const std::wstring& selected = m_page.selected_id();
    // Until a profile has set everything there is nothing defined to compare; std::map's
    // operator[] counts a transceiver never announced as offline.
    if (!m_view || !m_loaded || selected.empty() || !m_effect.online[selected])
      return;
    // The first sub-page shows channel 1 of either kind of transceiver.
    s_fake_view& high = *m_view->children.at(0).view;
    check_sounder(high, m_effect.channels[{selected, 1}]);
    if (selected == L"A") {
      // A has two sounder channels, so the second sub-page shows channel 0.
      check_sounder(*m_view->children.at(1).view, m_effect.channels[{selected, 0}]);
      return;
    }
    // B's channel 0 is a trawl channel, shown on the trawl sub-page and found by its template id.
    s_fake_view& trawl = *m_view->child(trn_trawl_page::template_id);
    const s_channel_in_effect& e = m_effect.channels[{selected, 0}];
    RC_ASSERT(trawl.window_visible);
    RC_ASSERT(trawl[trn_trawl_page::id_tvg_up].selection == e.tvg_up);
    RC_ASSERT(trawl[trn_trawl_page::id_tvg_down].selection == e.tvg_down);
    RC_ASSERT(trawl[trn_trawl_page::id_gain_up].selection == e.gain_up);
    RC_ASSERT(trawl[trn_trawl_page::id_gain_down].selection == e.gain_down);
    RC_ASSERT(trawl[trn_trawl_page::id_mode].selection == e.mode);
    RC_ASSERT(trawl[trn_trawl_page::id_add_12db].checked == (e.add_12db != 0));
    RC_ASSERT(trawl[trn_trawl_page::id_auto_gain].checked == e.auto_gain);
    // The trawl slider reads upside down and stops at 7, so any gain above 7 shows at the slider's
    // top: gain 9 gives 7 - 7 = 0, and gain 3 gives 4.
    RC_ASSERT(trawl[trn_trawl_page::id_gain_slider].value == trn_trawl_page::max_gain - std::min(e.gain, 7));
  }

  s_sounder_in_effect(const s_sounder_in_effect&) = delete;
  s_sounder_in_effect& operator=(const s_sounder_in_effect&) = delete;

private:
  // This matches the nine names and the nine cases of fire().
  static constexpr int event_kinds = 9;

  void fire(const s_gui::s_id_trn_channel& c, int kind) {
    static const char* const names[event_kinds] = {"chirp",          "power",      "TVG",
                                                   "+12 dB",         "gain",       "trawl TVG up",
                                                   "trawl TVG down", "trawl gain", "trawl mode"};
    RC_LOG() << "  " << s_platform::to_utf8(c.get_device_id()) << "/" << c.get_channel() << ": "
             << names[kind];
    // inRange excludes its upper bound, hence the + 1: up_to(2) yields 0, 1 or 2.
    const auto up_to = [](int high) {
      const int value = *rc::gen::inRange(0, high + 1);
      RC_LOG() << " " << value;
      return value;
    };
    const auto flag = [](const char* name) {
      const bool on = *rc::gen::arbitrary<bool>();
      RC_LOG() << " " << name << (on ? " on" : " off");
      return on;
    };
    switch (kind) {
    case 0: m_sounder.s_set_fm_dlgt.invoke(&c, e_fm_state(up_to(1))); break;
    case 1: m_sounder.s_set_power_dlgt.invoke(&c, e_power_state(up_to(2))); break;
    case 2: m_sounder.s_set_tvg_dlgt.invoke(&c, e_tvg_sd_state(up_to(3))); break;
    case 3: m_sounder.s_set_12db_dlgt.invoke(&c, e_12db_state(up_to(1))); break;
    case 4: {
      // Gain runs from 0 to 15, with auto on or off at random.
      const auto gain = (unsigned char)up_to(15);
      m_sounder.s_set_gain_dlgt.invoke(&c, gain, flag("auto"));
      break;
    }
    case 5: m_sounder.s_set_tvg_trawl_dlgt.invoke(&c, true, e_tvg_tr_state(up_to(2))); break;
    case 6: m_sounder.s_set_tvg_trawl_dlgt.invoke(&c, false, e_tvg_tr_state(up_to(2))); break;
    case 7: {
      // The trawl gain event carries its direction, while the TVG direction is fixed by kinds 5
      // and 6.
      const bool up = flag("up");
      m_sounder.s_set_gain_trawl_dlgt.invoke(&c, up, e_gain_trawl_state(up_to(2)));
      break;
    }
    default: m_sounder.s_set_trawl_mode_dlgt.invoke(&c, e_trawl_mode(up_to(2))); break;
    }
    RC_LOG() << "\n";
  }

  // The sounder slider also reads upside down: gain 3 with a top of 15 puts the slider at 12.
  static void check_sounder(s_fake_view& sub, const s_channel_in_effect& e) {
    RC_ASSERT(sub.window_visible);
    RC_ASSERT(sub[trn_snd_page::id_chirp].checked == (e.chirp != 0));
    RC_ASSERT(sub[trn_snd_page::id_power].selection == e.power);
    RC_ASSERT(sub[trn_snd_page::id_tvg].selection == e.tvg);
    RC_ASSERT(sub[trn_snd_page::id_add_12db].checked == (e.add_12db != 0));
    RC_ASSERT(sub[trn_snd_page::id_auto_gain].checked == e.auto_gain);
    RC_ASSERT(sub[trn_snd_page::id_gain_slider].value == trn_snd_page::max_gain - e.gain);
  }

  s_test::s_fake_language m_language;
  s_gui::s_gui_sounder_delegates m_sounder;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_trn_in_effect m_effect;
  // Built from the trawl type given to the constructor, before the page and its window exist.
  const s_data::s_cfg_sounder_struct m_configs[2];
  CSounderDlg m_page;
  // Declared last, so it is destroyed before the page.
  std::unique_ptr<s_fake_view> m_view;
  bool m_loaded = false;
};

} // namespace

// The window is made once, after a profile or not; transceivers are
// announced (again, online or not) at any time after it.
RC_GTEST_PROP(sounder_in_effect, the_selected_transceivers_channels_read_the_values_in_effect, ()) {
  // The trawl type for B runs from 1 to 4.
  s_sounder_in_effect program(uint32_t(*rc::gen::inRange(1, 5)));
  // Half the runs set every channel before the page has a window.
  if (*rc::gen::arbitrary<bool>())
    program.load_profile();
  program.open();
  const int steps = *rc::gen::inRange(1, 40);
  for (int step = 0; step < steps; ++step) {
    // Cases 4 and 5 both fall to program_event, making program changes twice as likely as each
    // other step.
    switch (*rc::gen::inRange(0, 6)) {
    case 0: program.announce(); break;
    case 1: program.load_profile(); break;
    case 2: program.operator_input(); break;
    case 3: program.click_tab(); break;
    default: program.program_event(); break;
    }
    // Announcements and some updates wait as posted work, so it runs before each check, as the UI
    // thread would run it.
    program.run_posted();
    program.check();
  }
}
