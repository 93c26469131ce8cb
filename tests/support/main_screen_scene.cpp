/*
 * Builds the application's main screen from the panel factories, then drives it like a running
 * system so that tests can render a picture that comes out the same each time. The constructor
 * runs build first, which skins each panel from the theme, connects it to the shared delegate sets
 * m_snd and m_ctrl, and subscribes it to the packet store. It then runs feed, which sets the
 * channels through those delegates and pushes generated echo lines one at a time, and ship_data,
 * which activates the trawl channel and delivers the navigation and trawl sensor packets. Every
 * packet put here waits for a watching listener before the next goes. The destructor undoes the
 * connections and subscriptions before it releases the panels, the store and the language.
 */
#include "tests/support/main_screen_scene.h"

#include <initializer_list>
#include <vector>

#include "language/english/s_english_lang.h"
#include "language/russian/s_russian_lang.h"
#include "panelset/echogram/s_gui_freq_panel.h"
#include "panelset/panels/s_gui_sounder_panel.h"
#include "shared/fourcc.h"
#include "shared/packet_types.h"
#include "storage/s_storage_packets.h"
#include "tests/support/echo_synth.h"
#include "tests/support/packet_watch.h"
#include "tests/support/scene_lines.h"

namespace s_core::s_test {
using namespace s_gui;
using rgba = tpl_s_color<uint8_t>;
namespace types = s_proto::packet_type;

namespace {

// The full extent of a theme bitmap, or an empty rectangle when the theme lacks it, so the skin
// setters still get a rectangle to point at.
s_rect whole(s_graph::i_bitmap* bitmap) {
  return bitmap ? s_rect{0, 0, bitmap->width(), bitmap->height()} : s_rect{};
}

s_graph::s_sprite_cell icon(int column, int row) {
  return {column, row, 6, 6};
}

// As the application tints its buttons (and the control panels' labels):
// normal in the panels' text colour.
const wchar_t* const tints[] = {L"windows_text", L"pushbutton_text_pressed",
                                L"pushbutton_text_disabled_pressed", L"pushbutton_text_disabled"};

// The channels of the screen: two of the sounder transceiver, one trawl.
const s_id_trn_channel low{L"TRX1", 0}, high{L"TRX1", 1}, trawl{L"TRX2", 0};

// Puts a payload into the store and waits until the panels have it.
template <class T>
void deliver(s_proto::i_storage_packets& store, s_proto::s_packet_type<T> type, const T& payload) {
  s_packet_watch watch;
  // The watch subscribes after the panels did in build, so by the rule on s_packet_watch a count
  // of one means the panels have handled this payload.
  store.add_listener(type.code, &watch, 0xFFFFFFFFu);
  store.put_data(type, payload, 0);
  watch.wait_for(1);
  // Removed before returning, since the watch is a local and the store must not keep a pointer to
  // it.
  store.remove_listener(type.code, &watch);
}

} // namespace

// Names every bitmap, font and colour that build asks the theme for; the colour list takes the
// three pushbutton tints from the same array as build, so the names cannot drift apart.
s_theme_names s_main_screen_scene::theme_names() {
  return {{L"bmp_btn_small", L"bmp_bkg_small", L"bmp_groupbox", L"bmp_tab", L"bmp_icon_big_normal"},
          {L"sys_font", L"sns_font_18", L"sns_font_36", L"sns_font_72"},
          {L"windows_text", L"windows_text_inactive", tints[1], tints[2], tints[3], L"catch_color_empty",
           L"catch_color_filled"}};
}

s_main_screen_scene::s_main_screen_scene(s_resources::i_theme_mgr& theme, bool night,
                                         s_graph::i_double_buffer* surface, bool russian)
    : m_language(russian ? static_cast<s_resources::i_language*>(new s_resources::s_russian_lang())
                         : new s_resources::s_english_lang()),
      m_store(s_proto::create_storage_packets()) {
  // The order matters: feed needs the panels subscribed and the delegates connected by build, and
  // ship_data reaches the trawl frequency panel that build added.
  build(theme, night);
  feed(surface);
  ship_data();
}

s_main_screen_scene::~s_main_screen_scene() {
  // Each unsubscribe and disconnect here matches a subscribe or connect in build; the title and
  // control panels were only connected, and the spacer and tool bar neither, so they appear only
  // in the release loop.
  m_sounder->unsubscribe_packets(m_store);
  m_sounder->disconnect_delegates(&m_snd, &m_ctrl);
  // m_catch shares this unsubscribe loop but is disconnected on its own below, as it is not in the
  // data panel list.
  for (i_gui_one_param_panel* p : std::initializer_list<i_gui_one_param_panel*>{
           m_time, m_speed, m_heading, m_water, m_trawl_depth, m_trawl_temperature, m_catch})
    p->unsubscribe_packets(m_store);
  m_position->unsubscribe_packets(m_store);
  for (i_gui_data_panel* p : std::initializer_list<i_gui_data_panel*>{m_time, m_speed, m_heading, m_water,
                                                                      m_trawl_depth, m_trawl_temperature})
    p->disconnect_delegates(&m_snd, &m_ctrl);
  m_catch->disconnect_delegates(&m_snd, &m_ctrl);
  m_position->disconnect_delegates(&m_snd, &m_ctrl);
  m_title->disconnect_delegates(&m_snd, &m_ctrl);
  m_control_side->disconnect_delegates(&m_snd, &m_ctrl);
  m_control_top->disconnect_delegates(&m_snd, &m_ctrl);
  // Releases each of the seventeen factory-made controls once, through the i_ref base.
  for (i_gui_ctrl* ctrl : std::initializer_list<i_gui_ctrl*>{
           m_root, m_top, m_side, m_tools, m_sounder, m_title, m_spacer, m_time, m_position, m_speed,
           m_heading, m_water, m_trawl_depth, m_trawl_temperature, m_catch, m_control_side, m_control_top})
    ctrl->i_ref::release();
  // The store goes only after every panel has unsubscribed from it, and the language after the
  // panels that took texts from it.
  safe_release(m_store);
  safe_release(m_language);
}

void s_main_screen_scene::build(s_resources::i_theme_mgr& theme, bool night) {
  s_graph::i_bitmap* frame = theme.get_bitmap(L"bmp_groupbox");
  const s_rect frame_rect = whole(frame);
  s_graph::i_bitmap* strip = theme.get_bitmap(L"bmp_btn_small");
  const s_rect strip_rect = whole(strip);
  s_graph::i_bitmap* icons = theme.get_bitmap(L"bmp_icon_big_normal");
  const rgba ink = theme.get_color(L"windows_text"), faint = theme.get_color(L"windows_text_inactive");
  s_graph::i_font* font = theme.get_font(L"sys_font");
  s_graph::i_font* big = theme.get_font(L"sns_font_18");

  // Gives a window the group box frame and two text colours: ink at index 0 and the inactive text
  // colour at index 1.
  auto framed = [&](i_gui_window* window) {
    window->set_frame_skin(frame, 6, 6, 6, 6, &frame_rect);
    window->set_text_color(&ink, 0);
    window->set_text_color(&faint, 1);
  };
  // A generic lambda, so it takes both the i_gui_data_panel pointers and the catch panel's own
  // type; it skins, sets fonts and texts, then connects and subscribes.
  auto data_panel = [&](auto* panel) {
    framed(panel);
    panel->set_fonts(font, big);
    panel->update_texts(m_language);
    panel->connect_delegates(&m_snd, &m_ctrl);
    panel->subscribe_packets(m_store);
  };

  m_title = create_title_panel();
  framed(m_title);
  m_title->set_font(big);
  m_title->set_text(m_language->get_text("title_big"));
  m_title->connect_delegates(&m_snd, &m_ctrl);
  // The spacer only gets the frame: it has no text and no connections, and later shares the
  // leftover height of the side strip with the side control panel.
  m_spacer = create_title_panel(); // left empty
  framed(m_spacer);
  m_time = create_time_panel();
  m_speed = create_speed_panel();
  m_heading = create_heading_panel();
  m_water = create_temperature_echo_panel();
  m_trawl_depth = create_depth_trawl_panel();
  m_trawl_temperature = create_temperature_trawl_panel();
  m_catch = create_catch_trawl_panel();
  for (auto* p : std::initializer_list<i_gui_data_panel*>{m_time, m_speed, m_heading, m_water, m_trawl_depth,
                                                          m_trawl_temperature})
    data_panel(p);
  data_panel(m_catch);
  const rgba empty = theme.get_color(L"catch_color_empty"), filled = theme.get_color(L"catch_color_filled");
  m_catch->set_catch_colors(&empty, &filled);
  m_position = create_coord_panel(1);
  framed(m_position);
  m_position->set_caption_font(font);
  m_position->set_value_font(big);
  m_position->connect_delegates(&m_snd, &m_ctrl);
  m_position->subscribe_packets(m_store);

  // The control panels: five step buttons each, then skin, tints and font.
  for (bool horizontal : {false, true}) {
    i_gui_control_panel* control = create_control_panel(horizontal);
    framed(control);
    const s_graph::s_sprite_cell cells[] = {icon(1, 5), icon(2, 6), icon(1, 6), icon(3, 5), icon(4, 5)};
    // Ids 100 to 104 map to cells[0] to cells[4]; id 102, for example, gets icon(1, 6).
    for (unsigned id = 100; id <= 104; ++id)
      control->add_button(icons, &cells[id - 100], id);
    control->set_button_skin(strip, 9, 9, 9, 9, &strip_rect);
    // States 0 to 3 take tints in order, so state 0 uses the ordinary text colour and the other
    // three the pushbutton colours.
    for (int state = 0; state < 4; ++state) {
      const rgba tint = theme.get_color(tints[state]);
      control->set_text_color(&tint, state);
    }
    control->set_font(font);
    control->connect_delegates(&m_snd, &m_ctrl);
    control->update_texts(m_language);
    (horizontal ? m_control_top : m_control_side) = control;
  }

  // The tool bar.
  m_tools = create_buttons_panel();
  // Ten tool icons, numbered 1 to 10 in array order by the loop below.
  const s_graph::s_sprite_cell tools[] = {icon(4, 4), icon(3, 1), icon(1, 4), icon(5, 3), icon(6, 3),
                                          icon(2, 4), icon(4, 3), icon(5, 4), icon(6, 1), icon(1, 1)};
  unsigned id = 1;
  for (const auto& cell : tools)
    m_tools->add_button(id++, icons, &cell);
  m_tools->set_button_skin(strip, 9, 9, 9, 9, &strip_rect);
  for (int state = 0; state < 4; ++state) {
    const rgba tint = theme.get_color(tints[state]);
    m_tools->set_text_color(&tint, state);
  }
  // Tool button 3, the icon(1, 4) cell, becomes a toggle and starts checked.
  m_tools->set_toggle(3, true);
  m_tools->set_button_checked(3, true);
  m_tools->set_layout(buttons_row, 36, 4, buttons_start);

  // The echogram area: two sounder channels and a trawl channel side by
  // side, all on the user tab, which is shown.
  m_sounder = create_sounder_panel();
  m_sounder->set_tab_font(font);
  m_sounder->set_font(big);
  m_sounder->set_depth_font(theme.get_font(L"sns_font_72"));
  m_sounder->set_big_font(theme.get_font(L"sns_font_36"));
  const rgba frame_text{230, 230, 230, 255};
  m_sounder->set_text_color(&frame_text);
  s_graph::i_bitmap* tab = theme.get_bitmap(L"bmp_tab");
  const s_rect tab_rect = whole(tab);
  m_sounder->set_frame_skin(frame, 6, 6, 6, 6, &frame_rect);
  m_sounder->set_tab_skin(tab, 8, 8, 0, 23, &tab_rect);
  m_sounder->set_text_colors(&ink, &faint);
  m_sounder->update_texts(m_language);
  // The three places differ only in their first field, 0, 1 and 2, in the order the three channels
  // are added below.
  const s_freq_panel_place places[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}};
  m_sounder->add_frequency_panel(L"TRX1", 0, 38000, freq_panel_sounder, &places[0]);
  m_sounder->add_frequency_panel(L"TRX1", 1, 200000, freq_panel_sounder, &places[1]);
  m_sounder->add_frequency_panel(L"TRX2", 0, 50000, freq_panel_trawl_down, &places[2]);
  m_sounder->add_frequency_panel(L"", 0, 0, 0, nullptr);
  // A palette is set first with a null channel and then for the 200 kHz channel `high` alone, each
  // name chosen by `night`.
  m_sounder->set_palette(nullptr, night ? "black_night_theme" : "blue_theme");
  m_sounder->set_palette(&high, night ? "black_night_theme" : "white_theme");
  m_sounder->connect_delegates(&m_snd, &m_ctrl);
  m_sounder->subscribe_packets(m_store);
  m_sounder->select_tab_index(3);

  // The strips and the root.
  m_top = create_nav_panel(false);
  m_top->set_extra_width(310);
  // The top strip gives fixed widths of 140, 250, 260 and 130 (780 in all) to the title, time,
  // position and speed; the heading and the control panel share the rest.
  m_top->add_panel(m_title, 0, 0, 140, dock_share, false);
  m_top->add_panel(m_time, 0, 0, 250, dock_share, false);
  m_top->add_panel(m_position, 0, 0, 260, dock_share, false);
  m_top->add_panel(m_speed, 0, 0, 130, dock_share, false);
  m_top->add_panel(m_heading, 0, 0, dock_share, dock_share, false);
  m_top->add_panel(m_control_top, 0, 0, dock_share, dock_share, true);
  m_side = create_nav_panel(true);
  m_side->set_extra_height(90);
  // Each of the four side panels is given 44, so 176 is fixed, and the spacer and side control
  // panel share what remains.
  for (i_gui_ctrl* panel :
       std::initializer_list<i_gui_ctrl*>{m_water, m_trawl_depth, m_trawl_temperature, m_catch})
    m_side->add_panel(panel, 0, 0, dock_share, 44, false);
  m_side->add_panel(m_spacer, 0, 0, dock_share, dock_share, false);
  m_side->add_panel(m_control_side, 0, 0, dock_share, dock_share, true);

  m_root = create_gui_ctrls_mgr();
  m_root->set_background(theme.get_bitmap(L"bmp_bkg_small"), 1);
  m_root->add_docked_ctrl(m_top, dock_top, 0, 0, false, 0, 0, dock_share, dock_share);
  m_root->add_docked_ctrl(m_tools, dock_bottom, 0, 0, false, 0, 0, dock_share, dock_share);
  m_root->add_docked_ctrl(m_side, dock_left, 0, 0, false, 0, 0, dock_share, dock_share);
  m_root->add_docked_ctrl(m_sounder, dock_fill, 0, 0, false, 0, 0, dock_share, dock_share);
  m_root->set_dock_sizes(44, 46, 230, 0);
  // The scene size comes from the header constants, 1280 by 760.
  m_root->set_size(width, height);
}

// The channels set up as an operator would, then fed round by round: each
// line drawn and its bottom found before the next goes.
void s_main_screen_scene::feed(s_graph::i_double_buffer* surface) {
  using namespace s_sounder;
  // Every channel, the trawl included, gets the same depth output setting before any line arrives.
  for (const s_id_trn_channel* id : {&low, &high, &trawl})
    m_snd.s_set_depth_out_channel_dlgt.invoke(id, 1);
  m_snd.s_set_view_mode_main_dlgt.invoke(&low, e_mode_view_main::white_line);
  m_snd.s_set_shift_range_snd_dlgt.invoke(&low, 0, 6); // 0..60 m
  m_snd.s_set_shift_range_snd_dlgt.invoke(&high, 0, 6);
  m_snd.s_set_view_mode_ext_dlgt.invoke(&low, e_mode_view_ext::bottom);
  m_snd.s_set_shift_range_snd_ext_dlgt.invoke(&low, 2, 2);
  m_snd.s_activate_ext_view_dlgt.invoke(&low, 1);
  m_snd.s_enable_depth_alarm_snd_dlgt.invoke(&high, 40);
  m_snd.s_set_trawl_mode_dlgt.invoke(&trawl, e_trawl_mode::upper_lower);
  m_snd.s_set_view_mode_main_dlgt.invoke(&trawl, e_mode_view_main::white_line);
  m_snd.s_set_shift_range_trawl_dlgt.invoke(&trawl, true, 0, 6);
  m_snd.s_set_shift_range_trawl_dlgt.invoke(&trawl, false, 0, 4);

  // drawn counts the packets of all three line types and found counts the "DPH1" packets; both are
  // added after the panels' own subscriptions.
  s_packet_watch drawn, found;
  const uint32_t line_types[] = {types::sc1(0).code, types::sc1(1).code, types::tc1(0).code};
  for (uint32_t type : line_types)
    m_store->add_listener(type, &drawn, 0xFFFFFFFFu);
  m_store->add_listener(fourcc("DPH1"), &found, 0xFFFFFFFFu);
  const s_echo_synth synth(17);
  std::vector<uint16_t> line;
  size_t sent = 0, searched = 0;
  // Each put numbers its packet sent + 1 and blocks until drawn reaches the new count and, where
  // searches is set, until found does too; per ping the counts grow by 4 and 3, so after 420 pings
  // sent is 1680 and searched is 1260.
  auto put = [&](auto type, const auto& payload, bool searches) {
    m_store->put_data(type, payload, int32_t(sent + 1));
    drawn.wait_for(++sent);
    if (searches)
      found.wait_for(++searched);
  };
  for (int ping = 0; ping < lines; ++ping) {
    synth.line(picture_scene(ping, lines, 60), uint32_t(ping), line);
    put(types::sc1(0), transceiver_payload<s_data::s_sounder_struct>(L"TRX1", line), true);
    // The 200 kHz line uses the same scene trimmed to its first school and a number offset by 7,
    // so the two sounder lines of one ping differ.
    s_synth_line shallow = picture_scene(ping, lines, 60);
    shallow.schools.resize(1);
    synth.line(shallow, uint32_t(ping) + 7, line);
    put(types::sc1(1), transceiver_payload<s_data::s_sounder_struct>(L"TRX1", line), true);
    for (bool down : {true, false}) {
      // The number 2 * ping + down gives each trawl line its own value: ping 5 yields 11 looking
      // down and 10 looking up.
      synth.line(trawl_scene(down, ping, lines), uint32_t(2 * ping + down), line);
      auto payload = transceiver_payload<s_data::s_trawl_struct>(L"TRX2", line);
      payload.transducer = down ? 1 : 0;
      // Only the downward trawl line waits for a found packet; the upward one waits just to be
      // drawn.
      put(types::tc1(0), payload, down);
    }
    // Paints after pings 3, 7 and so on up to 419, 105 times in all; since 420 is a multiple of 4,
    // the last lines are painted too.
    if (ping % 4 == 3)
      m_sounder->paint(surface); // the echograms take what is queued
  }
  // The listeners come off before drawn and found, both locals, go out of scope.
  m_store->remove_listener(fourcc("DPH1"), &found);
  for (uint32_t type : line_types)
    m_store->remove_listener(type, &drawn);
}

// The trawl channel is active; the ship's data and the trawl's sensors come in.
void s_main_screen_scene::ship_data() {
  // The concrete sounder panel type is needed to reach panels(); entry 2 is the third frequency
  // panel added, the TRX2 trawl channel. The reference dynamic_cast throws std::bad_cast, and at
  // throws std::out_of_range, if either does not hold.
  auto* trawl_panel = dynamic_cast<s_gui_sounder_panel&>(*m_sounder).panels().at(2).panel;
  m_snd.s_activate_channel_dlgt.invoke(dynamic_cast<i_echo_channel*>(trawl_panel));
  m_control_side->show_page_range();
  m_control_top->show_page_view_mode();
  s_catch_sensor_struct shown;
  shown.sensor[0] = shown.sensor[1] = shown.sensor[2] = true;
  m_snd.s_show_catch_sensor_dlgt.invoke(&trawl, shown);

  // Each deliver waits for its own packet before the next, so the panels see time, date, position,
  // speed, heading, the temperatures, trawl depth and catch in this order.
  s_data::s_time_struct time;
  time.formatter = L"ZDA";
  time.hour = 14, time.minute = 25, time.second = 36;
  deliver(*m_store, types::tme1, time);
  s_data::s_date_struct date;
  date.day = 12, date.month = 3, date.year = 24;
  deliver(*m_store, types::dat1, date);
  s_data::s_position_struct position;
  position.latitude = 69.64921;
  position.longitude = 18.95532;
  deliver(*m_store, types::pos1, position);
  s_data::s_speed_struct speed;
  speed.speed = 3.4;
  deliver(*m_store, types::spd1, speed);
  s_data::s_heading_struct heading;
  heading.course = 274.5;
  deliver(*m_store, types::hdg1, heading);
  s_data::s_temperature_struct water;
  water.source_id = L"TRX2";
  water.source_kind = 1;
  water.temperature = 4.2;
  deliver(*m_store, types::tpw1, water);
  // The copy keeps source_id TRX2, so the two temperature packets differ only in source_kind and
  // value.
  s_data::s_temperature_struct at_trawl = water;
  at_trawl.source_kind = 2;
  at_trawl.temperature = 3.1;
  deliver(*m_store, types::tpw1, at_trawl);
  s_data::s_trawl_depth_struct depth;
  depth.source_id = L"TRX2";
  depth.depth = 212.4;
  deliver(*m_store, types::tds1, depth);
  s_data::s_catch_trawl_struct catches;
  catches.source_id = L"TRX2";
  catches.sensors[0] = 3, catches.sensors[1] = 2, catches.sensors[2] = 1;
  deliver(*m_store, types::tfi1, catches);
}

} // namespace s_core::s_test
