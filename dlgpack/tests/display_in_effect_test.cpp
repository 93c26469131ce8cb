// The display page shows what is in effect: whatever changed a setting (the
// program's events, a profile applied, the page's own controls) and whenever
// the page's window was made, every control of the page reads the value the
// program holds, over generated sequences of changes.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <string>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/display_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "platform/utf16.h"
#include "shared/color_schemes.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_channel;
using s_core::s_test::s_fake_view;
using e_main = s_sounder::e_mode_view_main;
using e_ext = s_sounder::e_mode_view_ext;
using e_filter = s_sounder::e_snd_filter;

namespace {

// The values each list of the page offers, in the order of its entries.
constexpr std::array<int, 3> grid_values{5, 10, 15};
constexpr std::array<int, 5> speed_values{1, 2, 4, 8, 16};
// Entry i of the main-mode list stands for mode main_values[i], so the last two entries swap: mode
// 2 is the fourth entry and mode 3 the third, as the display tests also show.
constexpr std::array<int, 4> main_values{0, 1, 3, 2};
// Entry 0 is step 6, entry 1 step 3 and entry 2 step 1, so a view with scale 1 selects the third
// entry.
constexpr std::array<int, 3> scale_values{6, 3, 1};

// Linear search for the first entry holding value, or -1 when the list lacks it:
// entry_of(grid_values, 10) gives 1 and entry_of(grid_values, 7) gives -1.
template <size_t N> int entry_of(const std::array<int, N>& values, int value) {
  for (size_t i = 0; i < N; ++i)
    if (values[i] == value)
      return int(i);
  return -1;
}

// rc::gen::inRange excludes its upper bound, so the index is drawn from 0 to N-1 and every
// generated event carries a value the page's list offers.
template <size_t N> int one_of(const std::array<int, N>& values) {
  return values[size_t(*rc::gen::inRange<int>(0, int(N)))];
}

// What the program holds, as the application and the panels take it from
// the events (both connected before the page): the display's settings and
// three echogram views, the main and extended views of one channel and the
// main view of another.
struct s_in_effect {
  using channel = const s_gui::i_id_trn_channel*;

  // The first two views keep the fake channel's default id, so one event for that id reaches both,
  // and the second is marked extended. The third gets the id SND1/0.
  s_in_effect() {
    views[1].ext = true;
    views[2].id = s_gui::s_id_trn_channel(L"SND1", 0);
  }

  void grid(unsigned char v) { grid_lines = v; }
  void scroll(unsigned char v) { scroll_speed = v; }
  // A name outside the day schemes leaves scheme unchanged, as the page keeps its day choice when
  // a dusk or night scheme comes.
  void palette(const char* name) {
    if (const int index = s_colors::day_scheme_index(name); index >= 0)
      scheme = index;
  }
  // The bool of the theme event is not kept, so a profile's theme and a program event's theme
  // leave the same state.
  void theme(unsigned char v, bool) { variant = v; }
  void place(bool e, unsigned char s) {
    extension = e;
    side = s;
  }
  void nav(const s_nav_blocks_struct& b) { nav_blocks = b; }
  void snd(const s_snd_blocks_struct& b) { snd_blocks = b; }
  void trawl(const s_trawl_blocks_struct& b) { trawl_blocks = b; }
  void trn(const s_trn_blocks_struct& b) { trn_blocks = b; }
  void activate(s_gui::i_echo_channel* c) { active = c; }

  // Every view whose id equals c is changed, so a channel that matches no view changes nothing.
  // The setters below then pick by main or extended view.
  template <class F> void each_view(channel c, F change) {
    for (s_fake_channel& v : views)
      if (v.id.is_equal_to(c))
        change(v);
  }
  // A main-mode event changes only main views, so the extended view sharing the same id keeps its
  // mode.
  void main_mode(channel c, e_main m) {
    each_view(c, [&](s_fake_channel& v) {
      if (!v.ext)
        v.main_mode = int(m);
    });
  }
  // The mirror of main_mode: only extended views take the extended mode.
  void ext_mode(channel c, e_ext m) {
    each_view(c, [&](s_fake_channel& v) {
      if (v.ext)
        v.ext_mode = int(m);
    });
  }
  void filter(channel c, e_filter f) {
    each_view(c, [&](s_fake_channel& v) { v.filter = int(f); });
  }
  void scale(channel c, unsigned char s) {
    each_view(c, [&](s_fake_channel& v) { v.scale = s; });
  }
  // Only the views whose ext matches the flag take the gain. The signed value is kept as its
  // unsigned char bits, e.g. -12 is stored as 244, and check casts it back to signed char.
  void gain(channel c, signed char g, bool ext) {
    each_view(c, [&](s_fake_channel& v) {
      if (v.ext == ext)
        v.gain = (unsigned char)g;
    });
  }

  // The page's starting selections: grid 5 and speed 1 are entry 0 of their lists, and the day
  // variant and the first scheme are selected. check reads them only after a profile has set them.
  int grid_lines = 5, scroll_speed = 1, scheme = 0, variant = 0, side = 0;
  bool extension = false;
  s_nav_blocks_struct nav_blocks;
  s_snd_blocks_struct snd_blocks;
  s_trawl_blocks_struct trawl_blocks;
  s_trn_blocks_struct trn_blocks;
  std::array<s_fake_channel, 3> views;
  // Null until an activation event. The page's channel controls are enabled and filled only from
  // the view this points at.
  s_gui::i_echo_channel* active = nullptr;
};

// The page's fourteen data block boxes, each with the block of the main
// screen it stands for.
using t_block_flag = bool (*)(const s_in_effect&);
// One row per data block box. check compares each box's check mark with its flag, and
// operator_input picks a row at random to click.
struct s_block_box {
  int id;
  const char* name;
  t_block_flag shown;
};
const s_block_box block_boxes[] = {
    {CDisplayDlg::id_time, "time", [](const s_in_effect& e) { return e.nav_blocks.time; }},
    {CDisplayDlg::id_coordinates, "position", [](const s_in_effect& e) { return e.nav_blocks.coordinates; }},
    {CDisplayDlg::id_speed, "speed", [](const s_in_effect& e) { return e.nav_blocks.speed; }},
    {CDisplayDlg::id_heading, "heading", [](const s_in_effect& e) { return e.nav_blocks.heading; }},
    {CDisplayDlg::id_snd_temperature, "water temperature",
     [](const s_in_effect& e) { return e.snd_blocks.temperature; }},
    {CDisplayDlg::id_trawl_temperature, "trawl temperature",
     [](const s_in_effect& e) { return e.trawl_blocks.temperature; }},
    {CDisplayDlg::id_trawl_depth, "trawl depth", [](const s_in_effect& e) { return e.trawl_blocks.depth; }},
    {CDisplayDlg::id_catch, "catch", [](const s_in_effect& e) { return e.trawl_blocks.catches; }},
    {CDisplayDlg::id_gain, "gain", [](const s_in_effect& e) { return e.trn_blocks.gain; }},
    {CDisplayDlg::id_tvg, "TVG", [](const s_in_effect& e) { return e.trn_blocks.tvg; }},
    {CDisplayDlg::id_filter, "filter", [](const s_in_effect& e) { return e.trn_blocks.filter; }},
    {CDisplayDlg::id_velocity, "sound velocity", [](const s_in_effect& e) { return e.trn_blocks.velocity; }},
    {CDisplayDlg::id_power, "power", [](const s_in_effect& e) { return e.trn_blocks.power; }},
    {CDisplayDlg::id_alarm, "alarm", [](const s_in_effect& e) { return e.trn_blocks.alarm; }},
};

// Wires the events, the model of what is in effect and the page together. The page fires its
// events through the same delegates, so the operator's inputs reach the model only by way of the
// page.
class s_display_in_effect {
public:
  // The page gets no runner, so exit is never clicked here. The model subscribes before the page
  // connects, as the model's comment asks.
  s_display_in_effect() : m_page(false, nullptr) {
    subscribe(m_sounder.s_set_cnt_gridlines_dlgt, &m_effect, &s_in_effect::grid);
    subscribe(m_sounder.s_set_scrollspeed_dlgt, &m_effect, &s_in_effect::scroll);
    subscribe(m_sounder.s_set_palette_dlgt, &m_effect, &s_in_effect::palette);
    subscribe(m_sounder.s_activate_channel_dlgt, &m_effect, &s_in_effect::activate);
    subscribe(m_sounder.s_set_view_mode_main_dlgt, &m_effect, &s_in_effect::main_mode);
    subscribe(m_sounder.s_set_view_mode_ext_dlgt, &m_effect, &s_in_effect::ext_mode);
    subscribe(m_sounder.s_set_ping_filter_dlgt, &m_effect, &s_in_effect::filter);
    subscribe(m_sounder.s_set_scale_db_dlgt, &m_effect, &s_in_effect::scale);
    subscribe(m_sounder.s_set_palette_gain_dlgt, &m_effect, &s_in_effect::gain);
    subscribe(m_ctrl.s_chg_theme_dlgt, &m_effect, &s_in_effect::theme);
    subscribe(m_ctrl.s_ctrlpanel_pos_dlgt, &m_effect, &s_in_effect::place);
    subscribe(m_ctrl.s_view_nav_blocks_dlgt, &m_effect, &s_in_effect::nav);
    subscribe(m_ctrl.s_view_snd_blocks_dlgt, &m_effect, &s_in_effect::snd);
    subscribe(m_ctrl.s_view_tw_blocks_dlgt, &m_effect, &s_in_effect::trawl);
    subscribe(m_ctrl.s_view_trn_blocks_dlgt, &m_effect, &s_in_effect::trn);
    m_page.connect_delegates(&m_sounder, &m_ctrl);
  }
  // The window is closed before the page leaves the delegates, while the page is still connected.
  ~s_display_in_effect() {
    close();
    m_page.disconnect_delegates(&m_sounder, &m_ctrl);
  }

  // The page's window made (again), its texts set, as the panel does.
  void open() {
    // Closing first lets a window be made again at any step. The new window must show the state
    // the page kept while it had no window, which check then verifies.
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

  // A profile applied: a channel's settings, then the display's, fired as
  // if the operator made each change, with no view activated.
  void load_profile() {
    // Channel SND1/1 comes first and SND1/0 second. Each channel gets both gains, the main one
    // with false and the extended one with true. No view is activated, so the page must follow the
    // active view through these events alone.
    for (int number : {1, 0}) {
      const s_gui::s_id_trn_channel c(L"SND1", number);
      m_sounder.s_set_view_mode_main_dlgt.invoke(&c, e_main(*rc::gen::inRange(0, 4)));
      m_sounder.s_set_view_mode_ext_dlgt.invoke(&c, e_ext(*rc::gen::inRange(0, 2)));
      m_sounder.s_set_scale_db_dlgt.invoke(&c, (unsigned char)one_of(scale_values));
      m_sounder.s_set_palette_gain_dlgt.invoke(&c, (signed char)*rc::gen::inRange(-30, 31), false);
      m_sounder.s_set_palette_gain_dlgt.invoke(&c, (signed char)*rc::gen::inRange(-30, 31), true);
      m_sounder.s_set_ping_filter_dlgt.invoke(&c, e_filter(*rc::gen::inRange(0, 4)));
    }
    m_sounder.s_set_scrollspeed_dlgt.invoke((unsigned char)one_of(speed_values));
    m_sounder.s_set_cnt_gridlines_dlgt.invoke((unsigned char)one_of(grid_values));
    // Extension on or off, and side 0 or 1.
    m_ctrl.s_ctrlpanel_pos_dlgt.invoke(*rc::gen::arbitrary<bool>(), (unsigned char)*rc::gen::inRange(0, 2));
    // The theme flag is true here and false in program_event. The model ignores it, so the check
    // must hold either way.
    m_ctrl.s_chg_theme_dlgt.invoke((unsigned char)*rc::gen::inRange(0, 4), true);
    // The scheme is drawn by index among the day schemes only, so the model's scheme always has an
    // entry on the page.
    m_sounder.s_set_palette_dlgt.invoke(
        s_colors::day_scheme(size_t(*rc::gen::inRange<int>(0, int(s_colors::day_scheme_count))))->name);
    fire_blocks();
    // Set after every event of the profile has fired, so check starts verifying only once all
    // settings have a value.
    m_loaded = true;
  }

  void fire_blocks() {
    // Each call draws a fresh bool, so every member of every block is independent.
    const auto b = [] { return *rc::gen::arbitrary<bool>(); };
    const s_nav_blocks_struct nav{b(), b(), b(), b()};
    const s_snd_blocks_struct snd{b()};
    const s_trawl_blocks_struct trawl{b(), b(), b()};
    const s_trn_blocks_struct trn{b(), b(), b(), b(), b(), b()};
    // Logged so that a shrunk failing case shows which blocks the program was showing.
    RC_LOG() << "the program shows the blocks: time " << nav.time << ", position " << nav.coordinates
             << ", speed " << nav.speed << ", heading " << nav.heading << ", water temperature "
             << snd.temperature << ", trawl temperature " << trawl.temperature << ", trawl depth "
             << trawl.depth << ", catch " << trawl.catches << ", gain " << trn.gain << ", TVG " << trn.tvg
             << ", filter " << trn.filter << ", sound velocity " << trn.velocity << ", power " << trn.power
             << ", alarm " << trn.alarm << "\n";
    m_ctrl.s_view_nav_blocks_dlgt.invoke(nav);
    m_ctrl.s_view_snd_blocks_dlgt.invoke(snd);
    m_ctrl.s_view_tw_blocks_dlgt.invoke(trawl);
    m_ctrl.s_view_trn_blocks_dlgt.invoke(trn);
  }

  // One change by the program: a main-screen button, a panel, another view.
  void program_event() {
    // SND1/0 matches the third view, and SND1/1 matches the fake's default id used by the first
    // two.
    const s_gui::s_id_trn_channel c(L"SND1", *rc::gen::inRange(0, 2));
    // Ten cases: the first nine fire a single event, and the last one fires all four block events.
    switch (*rc::gen::inRange(0, 10)) {
    case 0: {
      // -1 stands for a null activation. Any other value points at one of the model's own views,
      // so the page reads the settings the model holds through the channel interface.
      const int view = *rc::gen::inRange(-1, 3);
      m_sounder.s_activate_channel_dlgt.invoke(view < 0 ? nullptr : &m_effect.views[size_t(view)]);
      break;
    }
    case 1: m_sounder.s_set_view_mode_main_dlgt.invoke(&c, e_main(*rc::gen::inRange(0, 4))); break;
    case 2: m_sounder.s_set_view_mode_ext_dlgt.invoke(&c, e_ext(*rc::gen::inRange(0, 2))); break;
    case 3: m_sounder.s_set_ping_filter_dlgt.invoke(&c, e_filter(*rc::gen::inRange(0, 4))); break;
    case 4: m_sounder.s_set_scale_db_dlgt.invoke(&c, (unsigned char)one_of(scale_values)); break;
    case 5:
      m_sounder.s_set_palette_gain_dlgt.invoke(&c, (signed char)*rc::gen::inRange(-30, 31),
                                               *rc::gen::arbitrary<bool>());
      break;
    case 6: m_sounder.s_set_cnt_gridlines_dlgt.invoke((unsigned char)one_of(grid_values)); break;
    case 7: m_sounder.s_set_scrollspeed_dlgt.invoke((unsigned char)one_of(speed_values)); break;
    case 8: m_ctrl.s_chg_theme_dlgt.invoke((unsigned char)*rc::gen::inRange(0, 4), false); break;
    default: fire_blocks(); break;
    }
  }

  // One input of the operator on the page.
  void operator_input() {
    // Without a window there is no control to operate.
    if (!m_view)
      return;
    s_fake_view& v = *m_view;
    using d = CDisplayDlg;
    // Indices stay inside each list's range and the slider's range of -30 to 30. The page turns
    // each input into events that reach the model.
    switch (*rc::gen::inRange(0, 12)) {
    case 0: v.slide(d::id_palette_shift, *rc::gen::inRange(-30, 31)); break;
    case 1: v.choose(d::id_main_mode, *rc::gen::inRange(0, 4)); break;
    case 2: v.choose(d::id_ext_mode, *rc::gen::inRange(0, 2)); break;
    case 3: v.choose(d::id_ping_filter, *rc::gen::inRange(0, 4)); break;
    case 4: v.choose(d::id_color_scale, *rc::gen::inRange(0, 3)); break;
    case 5: v.choose(d::id_grid_lines, *rc::gen::inRange(0, 3)); break;
    case 6: v.choose(d::id_scroll_speed, *rc::gen::inRange(0, 5)); break;
    case 7: v.choose(d::id_scheme, *rc::gen::inRange<int>(0, int(s_colors::day_scheme_count))); break;
    // The variant buttons are taken as consecutive ids starting at id_day, as check also takes
    // them.
    case 8: v.click(d::id_day + *rc::gen::inRange(0, 4)); break;
    case 9: v.choose(d::id_side, *rc::gen::inRange(0, 2)); break;
    case 10: v.click(d::id_extension); break;
    default: {
      const s_block_box& box = block_boxes[size_t(*rc::gen::inRange<int>(0, int(std::size(block_boxes))))];
      RC_LOG() << "the operator clicks the " << box.name << " box\n";
      v.click(box.id);
      break;
    }
    }
  }

  // Every control reads what is in effect, once there is something in
  // effect (the program applies a profile at its start).
  void check() {
    // Nothing is verified before a window exists and a profile has set every value, because the
    // page starts with its own defaults.
    if (!m_view || !m_loaded)
      return;
    s_fake_view& v = *m_view;
    using d = CDisplayDlg;
    // entry_of gives -1 for an unlisted value. The model only ever holds listed values, so a -1
    // here would mean a list the page left unselected.
    RC_ASSERT(v[d::id_grid_lines].selection == entry_of(grid_values, m_effect.grid_lines));
    RC_ASSERT(v[d::id_scroll_speed].selection == entry_of(speed_values, m_effect.scroll_speed));
    // The day schemes and the page's entries are in the same order, so the scheme index is the
    // selected entry.
    RC_ASSERT(v[d::id_scheme].selection == m_effect.scheme);
    // Exactly one variant button is checked: the one whose number equals the variant in effect.
    for (int variant = 0; variant < d::variant_count; ++variant)
      RC_ASSERT(v[d::id_day + variant].checked == (variant == m_effect.variant));
    RC_ASSERT(v[d::id_side].selection == m_effect.side);
    RC_ASSERT(v[d::id_extension].checked == m_effect.extension);
    // RC_FAIL names the box and both states, so a failing sequence says which block disagrees.
    for (const s_block_box& box : block_boxes)
      if (v[box.id].checked != box.shown(m_effect))
        RC_FAIL(std::string("the ") + box.name + " box reads " + (v[box.id].checked ? "shown" : "hidden") +
                " where the program " + (box.shown(m_effect) ? "shows" : "hides") + " the block");

    // Only a view the model holds can be active here, so the page and the model read the same
    // settings.
    const s_gui::i_echo_channel* active = m_effect.active;
    RC_ASSERT(v[d::id_palette_shift].enabled == (active != nullptr));
    // The main-mode list is enabled only for a main view, and the extended-mode list only for an
    // extended one.
    RC_ASSERT(v[d::id_main_mode].enabled == (active && !active->is_ext_view()));
    RC_ASSERT(v[d::id_ext_mode].enabled == (active && active->is_ext_view()));
    if (!active)
      return;
    // The stored bits are cast back to a signed value, e.g. 244 reads as -12, for both the slider
    // and its number text.
    const int shift = (signed char)active->get_gain();
    RC_ASSERT(v[d::id_palette_shift].value == shift);
    RC_ASSERT(s_platform::to_utf8(v[d::id_shift_number].text) == std::to_string(shift));
    RC_ASSERT(v[d::id_ping_filter].selection == active->get_ping_filter());
    RC_ASSERT(v[d::id_color_scale].selection == entry_of(scale_values, active->get_scale_db()));
    // Only the list for the active view's kind is compared. The other list keeps whatever it last
    // showed.
    if (active->is_ext_view())
      RC_ASSERT(v[d::id_ext_mode].selection == active->get_view_mode_ext());
    else
      RC_ASSERT(v[d::id_main_mode].selection == entry_of(main_values, active->get_view_mode_main()));
  }

  // Handlers hold the address of m_effect and the page is connected to these delegates, so a copy
  // would leave them bound to the original.
  s_display_in_effect(const s_display_in_effect&) = delete;
  s_display_in_effect& operator=(const s_display_in_effect&) = delete;

private:
  s_test::s_fake_language m_language;
  s_gui::s_gui_sounder_delegates m_sounder;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_in_effect m_effect;
  CDisplayDlg m_page;
  std::unique_ptr<s_fake_view> m_view;
  bool m_loaded = false;
};

} // namespace

// Each run is a random sequence of one to 39 steps. Two of the five choices are program events,
// and check runs after every step, so a page with or without a window is checked in every state
// reached.
RC_GTEST_PROP(display_in_effect, every_control_reads_the_value_in_effect, ()) {
  s_display_in_effect program;
  const int steps = *rc::gen::inRange(1, 40);
  for (int step = 0; step < steps; ++step) {
    switch (*rc::gen::inRange(0, 5)) {
    case 0: program.open(); break;
    case 1: program.load_profile(); break;
    case 2: program.operator_input(); break;
    default: program.program_event(); break;
    }
    program.check();
  }
}

// The palette shift a profile holds for the active view is on the page from
// its first moment, whether the page's window was made before the profile
// came or after, though no view was activated after the profile.
TEST(display_in_effect, the_profiles_palette_shift_shows_from_the_first_moment) {
  // Both orders are run: the window made before the profile's events, and made after them.
  for (const bool made_before : {true, false}) {
    s_gui::s_gui_sounder_delegates sounder;
    s_gui::s_gui_ctrl_delegates ctrl;
    CDisplayDlg page(false, nullptr);
    s_fake_view view{&page};
    page.connect_delegates(&sounder, &ctrl);
    // The view is activated before the profile comes and never activated again.
    s_fake_channel active;
    sounder.s_activate_channel_dlgt.invoke(&active);
    if (made_before)
      page.open(view);
    // The fake's gain is set directly before the events fire, so the page can read 5 from the view
    // whether it asks during the events or when its window is made.
    active.gain = 5; // the view's panel takes the profile's shift
    sounder.s_set_palette_gain_dlgt.invoke(&active.id, 5, false);
    // The extended gain -9 must not show, because the active view is a main view.
    sounder.s_set_palette_gain_dlgt.invoke(&active.id, -9, true); // the extended view's
    if (!made_before)
      page.open(view);
    // Streaming made_before labels a failure with the order that broke.
    EXPECT_EQ(view[CDisplayDlg::id_palette_shift].value, 5) << made_before;
    EXPECT_EQ(view[CDisplayDlg::id_shift_number].text, L"5") << made_before;
    view.close();
    page.disconnect_delegates(&sounder, &ctrl);
  }
}
