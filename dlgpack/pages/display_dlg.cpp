/*
 * Drives the display page: it fills its lists from fixed entry tables and language keys, turns
 * each click into an event on the sounder or control bundle, and shows in the controls what those
 * bundles' events announce. Every setting the page shows is kept in a member when announced,
 * whether or not the window exists, so that init and update_texts can show it later. Input goes
 * out only through events, and the page's own handlers set the controls afterwards, so the
 * controls always follow the announced state rather than the click. The active echogram view, when
 * one is known, decides which channel controls are enabled and which of its events are shown.
 */
#include "dlgpack/pages/display_dlg.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "dlgpack/framework/page_registry.h"
#include "dlgpack/framework/subscribe.h"
#include "dlgpack/framework/texts.h"
#include "shared/color_schemes.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {
namespace {

// Registers the page's factory under tab_display; each page made takes the context's embedded flag
// and dialog runner.
const s_page_registration
    registration(tab_display, [](const s_page_context& context) -> std::unique_ptr<CBaseDlg> {
      return std::make_unique<CDisplayDlg>(context.embedded, context.runner);
    });

using s_sounder::e_mode_view_ext;
using s_sounder::e_mode_view_main;
using s_sounder::e_snd_filter;

// A list entry: its text or language key, and the value it stands for.
struct s_entry {
  const char* text;
  int data;
};

// Each table pairs what its list shows with the value an event carries, in list order; selection
// indices map onto these positions.
constexpr s_entry scroll_speeds[] = {{"1:1", 1}, {"1:2", 2}, {"1:4", 4}, {"1:8", 8}, {"1:16", 16}};
constexpr s_entry grid_lines[] = {{"5", 5}, {"10", 10}, {"15", 15}};
constexpr s_entry sides[] = {{"loc_left_rb", 0}, {"loc_right_rb", 1}};
constexpr s_entry main_modes[] = {{"loc_view_none_type", int(e_mode_view_main::none)},
                                  {"loc_view_whiteline_type", int(e_mode_view_main::white_line)},
                                  {"loc_view_contur_type", int(e_mode_view_main::contour)},
                                  {"loc_view_bottom_type", int(e_mode_view_main::bottom)}};
constexpr s_entry ext_modes[] = {{"loc_view_pelagic_mode", int(e_mode_view_ext::pelagic)},
                                 {"loc_view_bottom_mode", int(e_mode_view_ext::bottom)}};
constexpr s_entry ping_filters[] = {{"loc_off", int(e_snd_filter::off)},
                                    {"loc_filter_min", int(e_snd_filter::minimum)},
                                    {"loc_filter_norm", int(e_snd_filter::normal)},
                                    {"loc_filter_max", int(e_snd_filter::maximum)}};
// The values are not in list order, so they are matched by value: step 3 selects the second entry,
// and selecting that entry fires 3.
constexpr s_entry color_scales[] = {{"loc_color_8", 6}, {"loc_color_15", 3}, {"loc_color_38", 1}};
constexpr const char* more_blocks_keys[] = {"loc_trn_block"};

// For tables whose texts are plain numbers rather than language keys; text_of gets a null
// language.
template <size_t N> std::vector<std::wstring> plain_texts(const s_entry (&entries)[N]) {
  std::vector<std::wstring> out;
  for (const s_entry& e : entries)
    out.push_back(text_of(nullptr, e.text));
  return out;
}

// Same texts as keys of `language`, one per entry, in table order.
template <size_t N> std::vector<std::wstring> looked_up(i_language* language, const s_entry (&entries)[N]) {
  std::vector<std::wstring> out;
  for (const s_entry& e : entries)
    out.push_back(text_of(language, e.text));
  return out;
}

// Variant for a bare list of keys with no values.
template <size_t N> std::vector<std::wstring> looked_up(i_language* language, const char* const (&keys)[N]) {
  std::vector<std::wstring> out;
  for (const char* key : keys)
    out.push_back(text_of(language, key));
  return out;
}

// The day schemes' entries, in the order of their list.
std::vector<std::wstring> scheme_texts(i_language* language) {
  std::vector<std::wstring> out;
  // Entry i of the scheme list is day scheme i, which is why a list index is handed to day_scheme
  // and day_scheme_index gives a list index.
  for (size_t i = 0; i < s_colors::day_scheme_count; ++i)
    out.push_back(text_of(language, s_colors::day_scheme(i)->language_key));
  return out;
}

// The value of the entry selected, or nothing without a selection.
template <size_t N>
std::optional<int> selected_data(i_dialog_view& view, int id, const s_entry (&entries)[N]) {
  const int index = view.selection(id);
  // Rejects no selection (-1) and any index past the table: a five-entry table yields nothing for
  // index 5.
  if (index < 0 || size_t(index) >= N)
    return std::nullopt;
  return entries[index].data;
}

// Selects the entry that stands for `data`; none leaves the selection.
template <size_t N> void select_data(i_dialog_view& view, int id, const s_entry (&entries)[N], int data) {
  // Stops at the first match; a value found in no entry, such as the -1 of a setting never
  // announced, leaves the earlier selection in place.
  for (size_t i = 0; i < N; ++i)
    if (entries[i].data == data)
      return view.select(id, int(i));
}

// For lists whose value is taken as the entry's position; an index out of range leaves the
// selection unchanged.
void select_in_range(i_dialog_view& view, int id, int index, size_t count) {
  if (index >= 0 && size_t(index) < count)
    view.select(id, index);
}

// The check boxes of the data blocks and the member each stands for.
constexpr std::pair<int, bool s_nav_blocks_struct::*> nav_boxes[] = {
    {CDisplayDlg::id_time, &s_nav_blocks_struct::time},
    {CDisplayDlg::id_coordinates, &s_nav_blocks_struct::coordinates},
    {CDisplayDlg::id_speed, &s_nav_blocks_struct::speed},
    {CDisplayDlg::id_heading, &s_nav_blocks_struct::heading}};
// Each box id appears in exactly one of these tables, so fire_block can hand an id to each in
// turn.
constexpr std::pair<int, bool s_trawl_blocks_struct::*> trawl_boxes[] = {
    {CDisplayDlg::id_trawl_temperature, &s_trawl_blocks_struct::temperature},
    {CDisplayDlg::id_trawl_depth, &s_trawl_blocks_struct::depth},
    {CDisplayDlg::id_catch, &s_trawl_blocks_struct::catches}};
constexpr std::pair<int, bool s_snd_blocks_struct::*> snd_boxes[] = {
    {CDisplayDlg::id_snd_temperature, &s_snd_blocks_struct::temperature}};
constexpr std::pair<int, bool s_trn_blocks_struct::*> trn_boxes[] = {
    {CDisplayDlg::id_gain, &s_trn_blocks_struct::gain},
    {CDisplayDlg::id_tvg, &s_trn_blocks_struct::tvg},
    {CDisplayDlg::id_filter, &s_trn_blocks_struct::filter},
    {CDisplayDlg::id_velocity, &s_trn_blocks_struct::velocity},
    {CDisplayDlg::id_power, &s_trn_blocks_struct::power},
    {CDisplayDlg::id_alarm, &s_trn_blocks_struct::alarm}};

// Sets every box of the table from its member of `blocks`.
template <class T, size_t N>
void show_checks(i_dialog_view& view, const T& blocks, const std::pair<int, bool T::*> (&boxes)[N]) {
  for (const auto& [id, member] : boxes)
    view.set_checked(id, blocks.*member);
}

// Flips the member of the box clicked and fires the whole structure; false
// when the box is not one of these.
template <class T, size_t N, class H>
bool flip_and_fire(int id, T& blocks, const std::pair<int, bool T::*> (&boxes)[N], H& hub) {
  // Only the first entry with the clicked id is flipped; the page's member changes before the
  // event, and the handler then assigns it the same value.
  for (const auto& [box, member] : boxes)
    if (box == id) {
      blocks.*member = !(blocks.*member);
      // The copy stays fixed for every handler of the hub while they run, even after the page's
      // own handler has assigned its member.
      const T fired = blocks; // the handlers replace the page's copy
      hub.invoke(fired);
      return true;
    }
  return false;
}

// Ids that on_command hands to fire_channel_control instead of fire_block.
constexpr int channel_lists[] = {CDisplayDlg::id_main_mode, CDisplayDlg::id_ext_mode,
                                 CDisplayDlg::id_ping_filter, CDisplayDlg::id_color_scale,
                                 CDisplayDlg::id_palette_shift};

} // namespace

// The number lists need no language, so they are filled here; the lists of keys wait for
// update_texts.
void CDisplayDlg::init() {
  // What was announced before the window was made, else the first entries.
  view()->set_items(id_grid_lines, plain_texts(grid_lines));
  // Selecting the first entry first means a count never announced (-1, matching nothing) still
  // leaves a selection.
  view()->select(id_grid_lines, 0);
  select_data(*view(), id_grid_lines, grid_lines, m_grid_lines);
  view()->set_items(id_scroll_speed, plain_texts(scroll_speeds));
  view()->select(id_scroll_speed, 0);
  select_data(*view(), id_scroll_speed, scroll_speeds, m_scroll_speed);
  // The slider spans -30 to 30 and starts at 0 until an active view shows its own gain.
  view()->set_range(id_palette_shift, shift_low, shift_high);
  show_shift(0);
  // Disabled first, then enabled for the known view's kind only: a main view enables the main mode
  // list, an extended view the extended one.
  enable_channel_controls(false, false);
  if (m_channel) {
    const bool ext = m_channel->is_ext_view();
    enable_channel_controls(!ext, ext);
    show_active_channel();
  }
  show_variant();
  show_blocks();
  view()->set_checked(id_extension, m_extension);
  select_data(*view(), id_side, sides, m_side);
  // The theme radio ids run consecutively from id_day to id_night_inverse, so the loop covers all
  // four.
  if (m_embedded) {
    for (int id = id_day; id <= id_night_inverse; ++id)
      view()->enable(id, false);
    view()->show(id_extension, false);
    view()->show(id_exit, false);
  }
}

// Every subscription here has a matching remove in disconnect_delegates; a handler added to one
// needs the other too, or it stays subscribed after disconnection.
void CDisplayDlg::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  m_sounder = sounder;
  m_ctrl = ctrl;
  subscribe(sounder->s_set_cnt_gridlines_dlgt, this, &CDisplayDlg::on_grid_lines);
  subscribe(sounder->s_set_scrollspeed_dlgt, this, &CDisplayDlg::on_scroll_speed);
  subscribe(sounder->s_set_palette_dlgt, this, &CDisplayDlg::on_palette);
  subscribe(sounder->s_activate_channel_dlgt, this, &CDisplayDlg::on_active_channel);
  subscribe(sounder->s_set_view_mode_main_dlgt, this, &CDisplayDlg::on_view_mode_main);
  subscribe(sounder->s_set_view_mode_ext_dlgt, this, &CDisplayDlg::on_view_mode_ext);
  subscribe(sounder->s_set_ping_filter_dlgt, this, &CDisplayDlg::on_ping_filter);
  subscribe(sounder->s_set_scale_db_dlgt, this, &CDisplayDlg::on_scale_db);
  subscribe(sounder->s_set_palette_gain_dlgt, this, &CDisplayDlg::on_palette_gain);
  subscribe(ctrl->s_chg_theme_dlgt, this, &CDisplayDlg::on_theme);
  subscribe(ctrl->s_ctrlpanel_pos_dlgt, this, &CDisplayDlg::on_panel_place);
  subscribe(ctrl->s_view_nav_blocks_dlgt, this, &CDisplayDlg::on_nav_blocks);
  subscribe(ctrl->s_view_snd_blocks_dlgt, this, &CDisplayDlg::on_snd_blocks);
  subscribe(ctrl->s_view_tw_blocks_dlgt, this, &CDisplayDlg::on_trawl_blocks);
  subscribe(ctrl->s_view_trn_blocks_dlgt, this, &CDisplayDlg::on_trn_blocks);
}

// Both bundles must be the ones given to connect_delegates.
void CDisplayDlg::disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  sounder->s_set_cnt_gridlines_dlgt.remove(this, &CDisplayDlg::on_grid_lines);
  sounder->s_set_scrollspeed_dlgt.remove(this, &CDisplayDlg::on_scroll_speed);
  sounder->s_set_palette_dlgt.remove(this, &CDisplayDlg::on_palette);
  sounder->s_activate_channel_dlgt.remove(this, &CDisplayDlg::on_active_channel);
  sounder->s_set_view_mode_main_dlgt.remove(this, &CDisplayDlg::on_view_mode_main);
  sounder->s_set_view_mode_ext_dlgt.remove(this, &CDisplayDlg::on_view_mode_ext);
  sounder->s_set_ping_filter_dlgt.remove(this, &CDisplayDlg::on_ping_filter);
  sounder->s_set_scale_db_dlgt.remove(this, &CDisplayDlg::on_scale_db);
  sounder->s_set_palette_gain_dlgt.remove(this, &CDisplayDlg::on_palette_gain);
  ctrl->s_chg_theme_dlgt.remove(this, &CDisplayDlg::on_theme);
  ctrl->s_ctrlpanel_pos_dlgt.remove(this, &CDisplayDlg::on_panel_place);
  ctrl->s_view_nav_blocks_dlgt.remove(this, &CDisplayDlg::on_nav_blocks);
  ctrl->s_view_snd_blocks_dlgt.remove(this, &CDisplayDlg::on_snd_blocks);
  ctrl->s_view_tw_blocks_dlgt.remove(this, &CDisplayDlg::on_trawl_blocks);
  ctrl->s_view_trn_blocks_dlgt.remove(this, &CDisplayDlg::on_trn_blocks);
  // Cleared so on_command and run_exit stop firing once disconnected.
  m_sounder = nullptr;
  m_ctrl = nullptr;
}

void CDisplayDlg::update_texts(i_language* language) {
  // Kept even without a window, so run_exit has the texts in the language last set.
  m_exit_texts = {text_of(language, "loc_exit"), text_of(language, "loc_btn_exit"),
                  text_of(language, "loc_btn_cancel")};
  if (!view())
    return;
  static constexpr std::pair<int, const char*> captions[] = {
      {id_display_group, "loc_display_settings_st"},
      {id_scheme_label, "loc_pallete_choos_st"},
      {id_speed_label, "loc_scroll_speed_st"},
      {id_grid_label, "loc_grid_lines_st"},
      {id_side_label, "loc_control_panel_st"},
      {id_day, "loc_subtheme_day"},
      {id_dusk, "loc_subtheme_dusk"},
      {id_night, "loc_subtheme_night"},
      {id_night_inverse, "loc_subtheme_night_inv"},
      {id_extension, "loc_extension_panel"},
      {id_placement_group, "loc_panel_placement"},
      {id_channel_group, "loc_display_channel_proc"},
      {id_main_mode_label, "loc_type_draw_echo_main"},
      {id_ext_mode_label, "loc_type_draw_echo_ext"},
      {id_filter_label, "loc_filter_st"},
      {id_scale_label, "loc_color_db_st"},
      {id_shift_label, "loc_pallete_shifting"},
      {id_nav_group, "loc_nav_block"},
      {id_time, "loc_time"},
      {id_speed, "loc_speed"},
      {id_coordinates, "loc_coord"},
      {id_heading, "loc_heading"},
      {id_snd_group, "loc_snd_block"},
      {id_snd_temperature, "loc_temp_snd"},
      {id_trawl_group, "loc_tw_block"},
      {id_trawl_depth, "loc_tds"},
      {id_trawl_temperature, "loc_temp_tw"},
      {id_catch, "loc_tcs"},
      {id_trn_group, "loc_trn_block"},
      {id_gain, "loc_gain"},
      {id_tvg, "loc_tvg"},
      {id_filter, "loc_filter"},
      {id_velocity, "loc_wvelocity"},
      {id_power, "loc_power"},
      {id_alarm, "loc_alarm"},
      {id_more_blocks_label, "loc_show_add_bl"},
      {id_exit, "loc_btn_exit"},
  };
  // Sets every caption from the table.
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));

  // Lists of language keys: the scheme and the extra blocks keep their
  // selection; the side and the active view's lists show what is in effect
  // (their first entry before anything was announced).
  auto refill = [&](int id, const std::vector<std::wstring>& items, bool keep) {
    // A list that does not keep its selection starts at the first entry; a kept list with no
    // selection (-1) also falls back to it.
    const int selected = keep ? view()->selection(id) : 0;
    view()->set_items(id, items);
    if (selected >= 0)
      view()->select(id, selected);
    else
      view()->select(id, 0);
  };
  refill(id_scheme, scheme_texts(language), true);
  // Once a scheme was announced, the list shows it instead of the kept index.
  if (m_scheme >= 0)
    view()->select(id_scheme, m_scheme);
  refill(id_more_blocks, looked_up(language, more_blocks_keys), true);
  refill(id_side, looked_up(language, sides), false);
  select_data(*view(), id_side, sides, m_side);
  refill(id_ping_filter, looked_up(language, ping_filters), false);
  refill(id_color_scale, looked_up(language, color_scales), false);
  // No selection here: show_active_channel picks the modes when an active view is known.
  view()->set_items(id_main_mode, looked_up(language, main_modes));
  view()->set_items(id_ext_mode, looked_up(language, ext_modes));
  if (m_channel)
    show_active_channel();
}

// Only the palette shift slider is redrawn for a theme change.
void CDisplayDlg::update_theme(i_theme_mgr*) {
  if (view())
    view()->redraw(id_palette_shift);
}

void CDisplayDlg::on_command(int id) {
  if (!view())
    return;
  if (id == id_exit)
    return run_exit();
  // id - id_day is the variant: id_dusk gives 1. The theme event needs only the control bundle and
  // fires only for a variant other than the one in effect.
  if (id >= id_day && id <= id_night_inverse) {
    // Plain radio buttons: only the variant event checks them.
    if (m_ctrl && id - id_day != m_variant)
      m_ctrl->s_chg_theme_dlgt.invoke((unsigned char)(id - id_day), false);
    // The radios go back to the variant in effect; on_theme checks the new one when its event
    // arrives.
    return show_variant();
  }
  // Every other input needs both bundles.
  if (!m_sounder || !m_ctrl)
    return;
  switch (id) {
  case id_scheme: {
    const int index = view()->selection(id_scheme);
    const s_colors::s_color_scheme* scheme = index >= 0 ? s_colors::day_scheme(size_t(index)) : nullptr;
    // Schemes are chosen only in the day variant; in any other, or without a scheme for the index,
    // the list returns to the announced scheme, or stays as clicked before any was announced.
    if (m_variant == 0 && scheme)
      m_sounder->s_set_palette_dlgt.invoke(scheme->name);
    else if (m_scheme >= 0)
      view()->select(id_scheme, m_scheme); // nothing changed: the scheme in effect again
    return;
  }
  case id_scroll_speed:
    // Fires the entry's value, not its index: "1:4" fires 4.
    if (const auto speed = selected_data(*view(), id, scroll_speeds))
      m_sounder->s_set_scrollspeed_dlgt.invoke((unsigned char)*speed);
    return;
  case id_grid_lines:
    if (const auto count = selected_data(*view(), id, grid_lines))
      m_sounder->s_set_cnt_gridlines_dlgt.invoke((unsigned char)*count);
    return;
  case id_side:
    // The side goes out with the extension state in effect, and the check box below goes out with
    // the side in effect, so each event carries both.
    if (const auto side = selected_data(*view(), id, sides))
      m_ctrl->s_ctrlpanel_pos_dlgt.invoke(m_extension, (unsigned char)*side);
    return;
  // Fires the toggled state; the box itself is set only by on_panel_place.
  case id_extension: m_ctrl->s_ctrlpanel_pos_dlgt.invoke(!m_extension, m_side); return;
  default: break;
  }
  // Ids in neither the switch nor channel_lists, check boxes or not, end in fire_block, which
  // ignores those it does not know.
  if (std::find(std::begin(channel_lists), std::end(channel_lists), id) != std::end(channel_lists))
    return fire_channel_control(id);
  fire_block(id);
}

void CDisplayDlg::fire_channel_control(int id) {
  // Read once, as the events fired below come back through on_active_channel, which replaces
  // m_channel.
  s_gui::i_echo_channel* const channel = m_channel;
  if (!channel)
    return;
  // Every channel event names the view by its transceiver channel id, which is what is_active
  // compares.
  const s_gui::i_id_trn_channel* const trn = channel->get_id_trn_channel();
  switch (id) {
  // Each case returns without the activation event when its list has no selection.
  case id_main_mode:
    if (const auto mode = selected_data(*view(), id, main_modes))
      m_sounder->s_set_view_mode_main_dlgt.invoke(trn, e_mode_view_main(*mode));
    else
      return;
    break;
  case id_ext_mode:
    if (const auto mode = selected_data(*view(), id, ext_modes))
      m_sounder->s_set_view_mode_ext_dlgt.invoke(trn, e_mode_view_ext(*mode));
    else
      return;
    break;
  case id_ping_filter:
    if (const auto filter = selected_data(*view(), id, ping_filters))
      m_sounder->s_set_ping_filter_dlgt.invoke(trn, e_snd_filter(*filter));
    else
      return;
    break;
  case id_color_scale:
    if (const auto step = selected_data(*view(), id, color_scales))
      m_sounder->s_set_scale_db_dlgt.invoke(trn, (unsigned char)*step);
    else
      return;
    break;
  case id_palette_shift: {
    // The slider value is clamped to -30..30 and stored through a signed byte: -5 is stored as
    // 251, which show_active_channel reads back as -5.
    const int shift = std::clamp(view()->value(id), shift_low, shift_high);
    // The view keeps the gain as a signed byte; the event takes it to the
    // channel's other views of its kind and into the profile.
    channel->set_gain((unsigned char)(signed char)shift);
    // The ext flag tells which kind of view the gain is for; on_palette_gain ignores a flag that
    // differs from the active view's kind.
    m_sounder->s_set_palette_gain_dlgt.invoke(trn, (signed char)shift, channel->is_ext_view());
    break;
  }
  default: return;
  }
  // Announces the view again after any change, so on_active_channel rereads its mode and the
  // controls show it.
  m_sounder->s_activate_channel_dlgt.invoke(channel);
}

// Tried table by table until one holds the id; an id in none fires nothing.
void CDisplayDlg::fire_block(int id) {
  flip_and_fire(id, m_nav, nav_boxes, m_ctrl->s_view_nav_blocks_dlgt) ||
      flip_and_fire(id, m_trawl, trawl_boxes, m_ctrl->s_view_tw_blocks_dlgt) ||
      flip_and_fire(id, m_snd, snd_boxes, m_ctrl->s_view_snd_blocks_dlgt) ||
      flip_and_fire(id, m_trn, trn_boxes, m_ctrl->s_view_trn_blocks_dlgt);
}

void CDisplayDlg::run_exit() {
  if (!m_runner)
    return;
  // Runs the confirmation modally through the page's runner; without a runner the exit button does
  // nothing.
  CExitDlg confirmation;
  confirmation.set_texts(m_exit_texts);
  // The exit event fires only on confirmation and while the control bundle is connected.
  if (confirmation.run(*m_runner) == CExitDlg::confirmed && m_ctrl)
    m_ctrl->s_exit_dlgt.invoke(true);
}

void CDisplayDlg::on_grid_lines(unsigned char count) {
  // Kept even without a window, for init to select.
  m_grid_lines = count;
  if (view())
    select_data(*view(), id_grid_lines, grid_lines, count);
}

void CDisplayDlg::on_scroll_speed(unsigned char speed) {
  m_scroll_speed = speed;
  if (view())
    select_data(*view(), id_scroll_speed, scroll_speeds, speed);
}

void CDisplayDlg::on_palette(const char* scheme) {
  // A null or unknown scheme name is ignored and the last scheme stays.
  const int index = scheme ? s_colors::day_scheme_index(scheme) : -1;
  if (index < 0)
    return;
  m_scheme = index;
  if (view())
    view()->select(id_scheme, index);
}

void CDisplayDlg::on_active_channel(s_gui::i_echo_channel* channel) {
  // A view is valid only until the next announcement: none is kept past a
  // null one.
  m_channel = channel;
  if (!channel) {
    if (view())
      enable_channel_controls(false, false);
    return;
  }
  // The mode of the view's kind is read also while the page has no window:
  // it is shown from the window's first moment.
  const bool ext = channel->is_ext_view();
  // Only the mode of the view's own kind is refreshed; the other kind's last mode is kept.
  if (ext)
    m_ext_mode = channel->get_view_mode_ext();
  else
    m_main_mode = channel->get_view_mode_main();
  if (!view())
    return;
  enable_channel_controls(!ext, ext);
  show_active_channel();
}

bool CDisplayDlg::is_active(const s_gui::i_id_trn_channel* channel) const {
  // Compared through is_equal_to on the channel ids, not by pointer; false whenever either side is
  // null.
  const s_gui::i_id_trn_channel* const active = m_channel ? m_channel->get_id_trn_channel() : nullptr;
  return channel && active && active->is_equal_to(channel);
}

// The active view's settings changed by whoever fired them: shown as they
// come, not read back from the view, whose panel may take the event later.
void CDisplayDlg::on_view_mode_main(const s_gui::i_id_trn_channel* channel,
                                    s_sounder::e_mode_view_main mode) {
  // A main mode event is dropped while the active view is an extended one, and the reverse in the
  // extended handler.
  if (!is_active(channel) || m_channel->is_ext_view())
    return;
  m_main_mode = int(mode);
  if (view())
    select_data(*view(), id_main_mode, main_modes, m_main_mode);
}

void CDisplayDlg::on_view_mode_ext(const s_gui::i_id_trn_channel* channel, s_sounder::e_mode_view_ext mode) {
  if (!is_active(channel) || !m_channel->is_ext_view())
    return;
  m_ext_mode = int(mode);
  // The mode is taken as the entry's position, unlike the main mode, which is matched by value.
  if (view())
    select_in_range(*view(), id_ext_mode, m_ext_mode, std::size(ext_modes));
}

void CDisplayDlg::on_ping_filter(const s_gui::i_id_trn_channel* channel, s_sounder::e_snd_filter filter) {
  // Nothing is stored: show_active_channel reads the filter back from the view itself.
  if (!is_active(channel))
    return;
  if (view())
    select_in_range(*view(), id_ping_filter, int(filter), std::size(ping_filters));
}

void CDisplayDlg::on_scale_db(const s_gui::i_id_trn_channel* channel, unsigned char step) {
  if (!is_active(channel))
    return;
  if (view())
    select_data(*view(), id_color_scale, color_scales, step);
}

void CDisplayDlg::on_palette_gain(const s_gui::i_id_trn_channel* channel, signed char gain, bool ext) {
  // Both the channel and the kind of view must match the active one; the gain is clamped to the
  // slider's range before it is shown.
  if (!is_active(channel) || m_channel->is_ext_view() != ext)
    return;
  if (view())
    show_shift(std::clamp(int(gain), shift_low, shift_high));
}

void CDisplayDlg::show_shift(int shift) {
  // Sets the slider, redraws it and writes the number next to it; needs a window.
  view()->set_value(id_palette_shift, shift);
  view()->redraw(id_palette_shift);
  view()->set_text(id_shift_number, decimal(shift));
}

void CDisplayDlg::enable_channel_controls(bool main, bool ext) {
  view()->enable(id_main_mode, main);
  view()->enable(id_ext_mode, ext);
  // Filter, scale and shift serve both kinds of view, so they are enabled when either is.
  for (int id : {id_ping_filter, id_color_scale, id_palette_shift})
    view()->enable(id, main || ext);
}

void CDisplayDlg::show_active_channel() {
  select_data(*view(), id_main_mode, main_modes, m_main_mode);
  select_in_range(*view(), id_ext_mode, m_ext_mode, std::size(ext_modes));
  // Needs a window and a known view; gain, filter and scale are read from the view, the modes from
  // what was last announced.
  show_shift((signed char)m_channel->get_gain());
  // The filter's value is its list position, as in on_ping_filter.
  select_in_range(*view(), id_ping_filter, m_channel->get_ping_filter(), std::size(ping_filters));
  select_data(*view(), id_color_scale, color_scales, m_channel->get_scale_db());
}

void CDisplayDlg::on_theme(unsigned char variant, bool) {
  // Any variant from 4 up is ignored; the flag is not used.
  if (variant >= variant_count)
    return;
  m_variant = variant;
  if (view())
    show_variant();
}

void CDisplayDlg::show_variant() {
  // Checks exactly the radio of m_variant and clears the other three.
  for (int v = 0; v < variant_count; ++v)
    view()->set_checked(id_day + v, v == m_variant);
}

void CDisplayDlg::on_panel_place(bool extension, unsigned char side) {
  // Stored even without a window, for init and update_texts to show.
  m_extension = extension;
  m_side = side;
  if (!view())
    return;
  select_data(*view(), id_side, sides, side);
  view()->set_checked(id_extension, extension);
}

void CDisplayDlg::on_nav_blocks(const s_nav_blocks_struct& blocks) {
  // Each block handler replaces the whole structure and shows every box of its table, including
  // ones the event did not change.
  m_nav = blocks;
  if (view())
    show_checks(*view(), m_nav, nav_boxes);
}

void CDisplayDlg::on_snd_blocks(const s_snd_blocks_struct& blocks) {
  m_snd = blocks;
  if (view())
    show_checks(*view(), m_snd, snd_boxes);
}

void CDisplayDlg::on_trawl_blocks(const s_trawl_blocks_struct& blocks) {
  m_trawl = blocks;
  if (view())
    show_checks(*view(), m_trawl, trawl_boxes);
}

void CDisplayDlg::on_trn_blocks(const s_trn_blocks_struct& blocks) {
  m_trn = blocks;
  if (view())
    show_checks(*view(), m_trn, trn_boxes);
}

// Used by init to show every block announced before the window existed, or the defaults.
void CDisplayDlg::show_blocks() {
  show_checks(*view(), m_nav, nav_boxes);
  show_checks(*view(), m_trawl, trawl_boxes);
  show_checks(*view(), m_snd, snd_boxes);
  show_checks(*view(), m_trn, trn_boxes);
}

} // namespace s_core::s_dlgpack
