/*
 * Shows a trawl sonar channel. The constructor builds the downward, upward and extended views and
 * the graph, docks them, and leaves only the downward view visible. Packets are routed by
 * on_other_packet. Echo lines go through take_line, which counts lines against the scroll speed
 * and snapshots state under m_lock, draws outside it, and then keeps graph and mark points under
 * the lock again. Sounder events reach the handlers bound in bind_handlers. Range and mode
 * handlers end in announce_range, which sends view ends to the transceiver and settings to the
 * bottom search.
 */
#include "panelset/echogram/s_gui_trawl_freq_panel.h"

#include <algorithm>

#include "panelset/echogram/freq_panel_scales.h"
#include "shared/fourcc.h"
#include "shared/packet_types.h"

namespace s_core::s_gui {
using namespace s_proto;

namespace {

using e_exeption = s_gui_trawl_freq_panel_exeption;

// These codes serve both the subscription lists and the packet dispatch in on_other_packet.
constexpr uint32_t tpw1 = fourcc("TPW1");
constexpr uint32_t tds1 = fourcc("TDS1");
constexpr uint32_t tfi1 = fourcc("TFI1");

// Banner ids.
constexpr int catch_1 = 5, catch_2 = 6, damaged_cable = 7, no_connection = 8;

// Sensor conditions the sounder reports (message codes).
constexpr uint32_t code_no_depth = 11, code_no_temperature = 12, code_cable = 15;

// handle_trawl_mode compares int(mode) with these, so they follow e_trawl_mode's values;
// m_trawl_mode starts at trawl_down.
constexpr int trawl_up = 0, trawl_down = 1, trawl_both = 2;

} // namespace

s_gui_trawl_freq_panel::s_gui_trawl_freq_panel(const i_id_trn_channel* id, i_storage_draw_texture_data* pool,
                                               const s_texture_factory& textures,
                                               const s_ground_factory& search)
    : s_gui_freq_panel(id, {L"TS", {8, 9}, no_connection, false}) {
  if (!id)
    throw e_exeption("null class id 'p_id'");
  // A throwing constructor never runs the destructor, so the catch below stops the search itself
  // before rethrowing.
  try {
    // The string names the view in the exception text when it cannot be built.
    m_primary = new_view<e_exeption>(pool, 5, "p_down_channel", textures);
    m_second = new_view<e_exeption>(pool, 5, "p_up_channel", textures);
    m_ext = new_view<e_exeption>(pool, 0, "p_ext_channel", textures);
    m_ext->set_blank_when_shown(true); // drawn only while shown: no old picture comes back
    new_graph<e_exeption>(pool, textures);
    dock(m_primary, 0, false);
    dock(m_ext, 1, true);
    dock(m_graph, 2, true);
    dock(m_second, 3, false);
    // The search starts only after every view exists, since its worker calls back into the panel.
    start_search<e_exeption>(search, 1);
    // Hiding these leaves the downward view alone, which matches the initial m_layout of
    // layout_down.
    m_second->set_visible(false);
    m_ext->set_visible(false);
    m_graph->set_visible(false);

    add_temperature_scale();
    m_primary->add_depth_scale(depth_scale_config(this), 0);
    m_second->add_depth_scale(depth_scale_config(this), 0);
    const s_scale_config trawl_depth = trawl_depth_scale_config(this);
    m_graph->grid()->add_scale(&trawl_depth, 0, false, 0);
    m_ext->add_depth_scale(extended_scale_config(this, 0), 0);

    new_alarm({{3, 0},
               {4, 0},
               {catch_1, 0},
               {catch_2, 0},
               {damaged_cable, 5000},
               {no_connection, 2000},
               {9, 5000}});
    size_history();
  } catch (...) {
    stop_search();
    throw;
  }
}

s_gui_trawl_freq_panel::~s_gui_trawl_freq_panel() {
  // First: the search's worker calls into this panel.
  stop_search();
}

void s_gui_trawl_freq_panel::fail(const char* text) {
  // Failures reported through fail carry this panel's exception type.
  throw e_exeption(text);
}

s_gui_freq_panel::s_type_list s_gui_trawl_freq_panel::subscribed_types() const {
  // The list holds the channel's echo code and seven more, and 8 is their count. It must change
  // whenever an entry is added or removed.
  return {{packet_type::tc1(uint8_t(m_id->get_channel())).code, tpw1, tds1, tfi1, fourcc("TME1"),
           fourcc("DAT1"), fourcc("POS1"), fourcc("RSP1")},
          8};
}

s_gui_freq_panel::s_type_list s_gui_trawl_freq_panel::unsubscribed_types() const {
  return {{fourcc("RSP1"), fourcc("TME1"), fourcc("DAT1"), fourcc("POS1"),
           packet_type::tc1(uint8_t(m_id->get_channel())).code, tfi1, tpw1, tds1},
          8};
}

// The same calls bind or unbind according to add, which keeps the two directions symmetric.
void s_gui_trawl_freq_panel::bind_handlers(bool add) {
  s_gui_sounder_delegates& s = *m_snd;
  bind(add, s.s_set_trawl_mode_dlgt, &self::handle_trawl_mode);
  bind(add, s.s_set_shift_range_trawl_dlgt, &self::handle_shift_range);
  bind(add, s.s_set_shift_range_trawl_ext_dlgt, &self::handle_shift_range_ext);
  bind_shared_handlers(add);
  bind(add, s.s_enable_depth_alarm_ts_dlgt, &self::handle_limits);
}

// Packets ---------------------------------------------------------------------

void s_gui_trawl_freq_panel::on_other_packet(i_packet* packet) {
  const uint32_t type = packet->get_type();
  const void* data = packet->get_data();
  // The channel's echo code is computed per packet from m_id's channel number.
  if (type == packet_type::tc1(uint8_t(m_id->get_channel())).code) {
    take_line(packet);
  } else if (type == tfi1) {
    take_catch(*static_cast<const s_data::s_catch_trawl_struct*>(data));
  } else if (type == tpw1) {
    const auto& temperature = *static_cast<const s_data::s_temperature_struct*>(data);
    // Only readings of source kind 2 from this panel's own device reach the temperature curve.
    if (temperature.source_kind != 2 || !own_device(temperature.source_id))
      return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_temperature.take(temperature.temperature);
  } else if (type == tds1) {
    // The trawl's depth plus its distance to the bottom: the bottom below
    // the surface, kept with the line.
    const auto& depth = *static_cast<const s_data::s_trawl_depth_struct*>(data);
    if (!own_device(depth.source_id))
      return;
    // m_lock is taken because take_line steps these curves under the same lock.
    std::lock_guard<std::mutex> lock(m_lock);
    m_trawl_depth.take(depth.depth);
    // Example: a trawl 40 m deep that is 25 m above the bottom records a bottom depth of 65 m for
    // the current line.
    m_history.current().bottom_depth = depth.depth + m_depth.depth;
  }
}

void s_gui_trawl_freq_panel::take_catch(const s_data::s_catch_trawl_struct& sensors) {
  if (!own_device(sensors.source_id))
    return;
  // Four slots are enough because each of the four sensors raises at most one alarm.
  int raised[4];
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (int k = 0; k < 4; ++k) {
      const uint32_t was = m_catch[k], now = sensors.sensors[k];
      // Only the rising transitions 1 to 2 and 2 to 3 raise an alarm, so a repeated packet with
      // unchanged values raises nothing.
      if (was == 1 && now == 2)
        raised[count++] = catch_1;
      else if (was == 2 && now == 3)
        raised[count++] = catch_2;
      m_catch[k] = now;
    }
  }
  // Alarms are raised after m_lock is released, so the banner is never called with the lock held.
  for (int k = 0; k < count; ++k)
    m_alarm->raise(raised[k]);
}

// A line of either transducer counts against the scroll speed of its own
// direction. A transducer field other than 0 or 1 names no view: the line
// is only counted for the ping cycle.
void s_gui_trawl_freq_panel::take_line(i_packet* packet) {
  const auto& line = *static_cast<const s_data::s_trawl_struct*>(packet->get_data());
  if (!own_device(line.source_id))
    return;
  // The history is built before the range and transducer checks, so even rejected lines count
  // toward the ping cycle.
  const s_history_at_end history(*this, packet->get_timestamp());
  if (!accept_range(line.range) || line.transducer > 1)
    return;
  const bool down = line.transducer == 1;
  // Only downward lines feed the search's timing.
  if (down)
    note_search_line(packet->get_timestamp());
  // The distance to the bottom is measured downwards; an upward view in
  // white-line or bottom mode uses it as well.
  s_gui_snd_ch* view = down ? m_primary : m_second;
  // Line times are noted before the scroll-speed check, so every accepted line is timed even when
  // it is not drawn.
  view->note_line_time(packet->get_timestamp());
  m_ext->note_line_time(packet->get_timestamp());
  double bottom;
  int mode, ext_mode;
  bool search, ext_shown;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    uint32_t& counter = down ? m_down_counter : m_up_counter;
    // Example: with scroll speed 3, every third line of each direction is drawn and that
    // direction's counter returns to 0. A speed of 0 draws no line.
    if (m_scroll_speed == 0 || ++counter != m_scroll_speed)
      return;
    counter = 0;
    // These values are copied under the lock so the drawing below runs without holding it.
    bottom = m_depth.depth;
    mode = down ? m_down_mode : m_up_mode;
    ext_mode = m_ext_mode;
    ext_shown = m_ext_shown;
    search = m_search_on && down;
  }
  const s_echo_source source{&line.restore, line.samples.data, line.samples.count,
                             uint32_t(line.range) * 100};
  // Restored once: the views' windows are cut from the search's line.
  const uint16_t* whole = search ? m_writer.restore_whole(source) : nullptr;
  if (whole)
    search_line(whole, source.length);
  // A view whose window settles after a new range or shift leaves the line
  // out.
  const bool settled = !view->settling();
  // A jump mark is committed only when the view is settled, and before the line is drawn.
  const bool marked = settled && view->commit_jump_mark();
  const bool taken = settled && m_writer.draw_main(*view, mode, bottom, source, whole);
  // The extended view draws only while shown. Its mark and draw results are not kept as points.
  if (ext_shown && !m_ext->settling()) {
    m_ext->commit_jump_mark();
    m_writer.draw_extended(*m_ext, ext_mode, bottom, source, whole);
  }

  // Row 0 holds the temperature segment and row 1 the trawl depth segment. They are stepped under
  // the lock and drawn after it is released.
  double segments[2][2] = {};
  bool drawn[2] = {};
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Mark and point records change under m_lock, and only for a line the view actually took.
    if (marked)
      keep_mark_point_locked(view);
    if (taken)
      keep_point_locked(view, uint32_t(packet->get_tag()));
    drawn[0] = m_temperature.step(&segments[0][0], &segments[0][1]);
    drawn[1] = m_trawl_depth.step(&segments[1][0], &segments[1][1]);
  }
  draw_graph(segments, drawn);
}

s_alarm_steps s_gui_trawl_freq_panel::take_depth_locked(double distance) {
  // Called with m_lock held, as the suffix says. It checks the distance to the bottom against the
  // upper and lower limits.
  return m_limits.check(distance);
}

// Layout and views ----------------------------------------------------------------

void s_gui_trawl_freq_panel::set_trawl_direction(bool up) {
  const int mode = up ? trawl_up : trawl_down;
  // An unchanged direction keeps the current layout. Neither path here announces a range.
  if (mode == m_trawl_mode)
    return;
  m_trawl_mode = mode;
  apply_layout(up ? layout_up : layout_down);
}

void s_gui_trawl_freq_panel::apply_layout(int layout) {
  m_layout = layout;
  i_gui_ctrl* const views[4] = {m_primary, m_second, m_ext, m_graph}; // down, up, extended, graph
  // Each row gives the indices into views of the top and bottom view, where -1 means none.
  // Example: layout 3 is {0, 2}, so the downward view sits on top with the extended view below it.
  static constexpr int shown[7][2] = {{0, -1}, {1, -1}, {1, 0}, {0, 2}, {0, 3}, {1, 2}, {1, 3}};
  i_gui_ctrl* hidden[4] = {};
  // A layout outside 0..6 changes no view, but it is still stored and the splitters and sizes
  // below still apply.
  if (layout >= 0 && layout < 7) {
    i_gui_ctrl* first = views[shown[layout][0]];
    i_gui_ctrl* second = shown[layout][1] >= 0 ? views[shown[layout][1]] : nullptr;
    for (int k = 0; k < 4; ++k) {
      const bool show = views[k] == first || views[k] == second;
      // Views that were visible and are now hidden are collected so a capture held by one of them
      // can move.
      if (!show && views[k]->is_visible())
        hidden[k] = views[k];
      views[k]->set_visible(show);
    }
    move_docked_ctrl(dock_fill, first, dock_fill, 0, 0);
    if (second)
      move_docked_ctrl(dock_fill, second, dock_fill, 0, 1);
    const bool ext_shown = m_ext == first || m_ext == second;
    std::lock_guard<std::mutex> lock(m_lock);
    // m_ext_shown is set under m_lock because take_line reads it on the writer thread.
    m_ext_shown = ext_shown;
  }
  set_item_splitter(false, dock_fill, 0, 0);
  set_item_splitter(true, dock_fill, 0, 1);
  const int h = get_height();
  // Graph layouts give the top view three quarters of the height, and the others half. Example:
  // with h = 400, that is 300 or 200.
  set_item_size(layout == layout_down_graph || layout == layout_up_graph ? h - h / 4 : h / 2, dock_fill, 0,
                0);
  update_layout();
  // If the captured control has just been hidden, activity moves to a visible direction view.
  if (i_gui_ctrl* captured = captured_ctrl())
    if (std::find(std::begin(hidden), std::end(hidden), captured) != std::end(hidden))
      activate_view();
}

void s_gui_trawl_freq_panel::on_deactivate() {
  s_gui_freq_panel::on_deactivate();
  // The capture is reset only while sounder delegates exist.
  if (captured_ctrl() && m_snd)
    reset_capture();
}

void s_gui_trawl_freq_panel::activate_view() {
  // The old activity is ended first. The upward view wins whenever it is visible, as in
  // layout_up_down where both views show.
  on_deactivate();
  s_gui_snd_ch* view = m_second->is_visible() ? m_second : m_primary;
  set_active_ctrl(view);
  m_active = view;
}

void s_gui_trawl_freq_panel::set_view_mode_main(int mode) {
  // Any active view other than the upward one, the extended view included, selects the downward
  // mode.
  const bool up = m_active == m_second;
  std::lock_guard<std::mutex> lock(m_lock);
  (up ? m_up_mode : m_down_mode) = mode;
}

int s_gui_trawl_freq_panel::get_view_mode_main() const {
  const bool up = m_active == m_second;
  std::lock_guard<std::mutex> lock(m_lock);
  return up ? m_up_mode : m_down_mode;
}

// The operator moved a depth scale: the scales of the trawl mode go out as
// events, whose handlers (this panel's among them) set the views and the
// ranges.
void s_gui_trawl_freq_panel::on_scale_changed(uint8_t key) {
  // Only key 1 is acted on. The ranges go out as events rather than being set here, so the grids
  // change in handle_shift_range.
  if (key != 1 || !m_snd)
    return;
  s_gui_grid_panel* down = m_primary->grid();
  s_gui_grid_panel* up = m_second->grid();
  s_gui_grid_panel* ext = m_ext->grid();
  auto& shift_range = m_snd->s_set_shift_range_trawl_dlgt;
  auto& shift_range_ext = m_snd->s_set_shift_range_trawl_ext_dlgt;
  if (m_trawl_mode == trawl_down) {
    shift_range.invoke(m_id, false, metres16(down->view_start()), down->range_index());
    shift_range_ext.invoke(m_id, false, metres16(ext->view_start()), ext->range_index());
  } else if (m_trawl_mode == trawl_up) {
    shift_range.invoke(m_id, true, metres16(up->view_start()), up->range_index());
    shift_range_ext.invoke(m_id, true, metres16(ext->view_start()), ext->range_index());
  } else if (m_trawl_mode == trawl_both) {
    shift_range.invoke(m_id, true, metres16(up->view_start()), up->range_index());
    shift_range.invoke(m_id, false, metres16(down->view_start()), down->range_index());
  }
}

void s_gui_trawl_freq_panel::announce_range() {
  // The downward line reaches the bottom below the trawl, also below the
  // views' windows.
  const double down = std::max(m_primary->grid()->view_end(), bottom_reach());
  const double up = m_second->grid()->view_end();
  const double ext = m_ext->grid()->view_end();
  bool tell_search = true;
  if (m_trawl_mode == trawl_down) {
    if (m_snd)
      m_snd->s_set_ranges_trawl_dlgt.invoke(m_id, false, metres16(std::max(down, ext)));
  } else if (m_trawl_mode == trawl_up) {
    if (m_snd)
      m_snd->s_set_ranges_trawl_dlgt.invoke(m_id, true, metres16(std::max(up, ext)));
    tell_search = false; // the upward line never reaches it
  } else if (m_trawl_mode == trawl_both) {
    if (m_snd) {
      m_snd->s_set_ranges_trawl_dlgt.invoke(m_id, true, metres16(up));
      m_snd->s_set_ranges_trawl_dlgt.invoke(m_id, false, metres16(down));
    }
  } else {
    // An unknown trawl mode sends nothing, not even the search settings.
    return;
  }
  if (!tell_search)
    return;
  s_sounder::s_ground_settings settings;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The settings are copied under m_lock and passed to the search after it is released.
    settings = m_settings;
  }
  m_ground->set_params(false, &settings);
}

template <class F> void s_gui_trawl_freq_panel::each_direction(F f) {
  if (m_trawl_mode == trawl_down || m_trawl_mode == trawl_both)
    f(m_primary);
  if (m_trawl_mode == trawl_up || m_trawl_mode == trawl_both)
    f(m_second);
}

// Texts -----------------------------------------------------------------------

void s_gui_trawl_freq_panel::update_texts(s_resources::i_language* language) {
  // A null language leaves every text unchanged.
  if (!language)
    return;
  update_common_texts(language);
  set_captions(language->get_text("ts_down"), language->get_text("ts_up"));
  // The formats are kept so that handle_limits and set_limit_texts can format the limit texts
  // later.
  m_upper_format = language->get_text("loc_alarm_depth_up");
  m_lower_format = language->get_text("loc_alarm_depth_down");
  set_limit_texts();
  m_alarm->set_entry_text(catch_1, language->get_text("loc_alarm_catch_1"));
  m_alarm->set_entry_text(catch_2, language->get_text("loc_alarm_catch_2"));
  m_alarm->set_entry_text(damaged_cable, language->get_text("loc_alarm_damaged_cable"));
  m_alarm->set_entry_text(no_connection, language->get_text("loc_alarm_no_connected"));
  m_alarm->set_entry_text(9, language->get_text("loc_alarm_no_echo"));
}

void s_gui_trawl_freq_panel::set_limit_texts() {
  // This uses the stored limits, so the texts follow the last handle_limits call.
  m_alarm->set_entry_text(s_trawl_limit_check::upper_alarm, depth_text(m_upper_format, m_upper).c_str());
  m_alarm->set_entry_text(s_trawl_limit_check::lower_alarm, depth_text(m_lower_format, m_lower).c_str());
}

// Handlers ------------------------------------------------------------------------

void s_gui_trawl_freq_panel::handle_trawl_mode(const i_id_trn_channel* channel,
                                               s_sounder::e_trawl_mode mode) {
  if (!own(channel))
    return;
  // An unknown mode is stored but changes no layout.
  const int m = int(mode);
  if (m != m_trawl_mode) {
    m_trawl_mode = m;
    if (m == trawl_up)
      apply_layout(layout_up);
    else if (m == trawl_down)
      apply_layout(layout_down);
    else if (m == trawl_both)
      apply_layout(layout_up_down);
  }
  // This runs even for an unchanged mode, so each mode event sends the scales' ranges out again.
  on_scale_changed(1);
}

void s_gui_trawl_freq_panel::handle_shift_range(const i_id_trn_channel* channel, bool up,
                                                unsigned short shift, unsigned char index) {
  if (!own(channel))
    return;
  // The up flag picks the upward grid and otherwise the downward one. Both paths end in
  // announce_range.
  s_gui_grid_panel* grid = (up ? m_second : m_primary)->grid();
  grid->set_range_index(index);
  grid->set_shift(shift);
  announce_range();
}

void s_gui_trawl_freq_panel::handle_shift_range_ext(const i_id_trn_channel* channel, bool,
                                                    unsigned short shift, unsigned char index) {
  // In trawl mode both no extended view is shown, so extended ranges are ignored.
  if (!own(channel) || m_trawl_mode == trawl_both)
    return;
  m_ext->grid()->set_range_index(index);
  m_ext->grid()->set_shift(shift);
  announce_range();
}

void s_gui_trawl_freq_panel::handle_filter_db(const i_id_trn_channel* channel, short level, bool extended) {
  if (!own(channel))
    return;
  // Extended settings go to the extended view alone, and the others to the directions shown.
  if (extended)
    m_ext->palette_bar()->set_filter(level);
  else
    each_direction([level](s_gui_snd_ch* view) { view->palette_bar()->set_filter(level); });
}

void s_gui_trawl_freq_panel::handle_palette_gain(const i_id_trn_channel* channel, signed char gain,
                                                 bool extended) {
  if (!own(channel))
    return;
  if (extended)
    m_ext->set_palette_gain(gain);
  else
    each_direction([gain](s_gui_snd_ch* view) { view->set_palette_gain(gain); });
}

void s_gui_trawl_freq_panel::handle_scale_db(const i_id_trn_channel* channel, unsigned char step) {
  if (!own(channel))
    return;
  // The scale step goes to the shown directions and always to the extended view.
  each_direction([step](s_gui_snd_ch* view) { view->set_scale_db(step); });
  m_ext->set_scale_db(step);
}

void s_gui_trawl_freq_panel::handle_ping_filter(const i_id_trn_channel* channel,
                                                s_sounder::e_snd_filter filter) {
  if (!own(channel))
    return;
  each_direction([filter](s_gui_snd_ch* view) { view->set_ping_filter(int(filter)); });
  m_ext->set_ping_filter(int(filter));
}

void s_gui_trawl_freq_panel::handle_change_ext_view(bool value) {
  // Nothing happens for an inactive panel, in trawl mode both, or without sounder delegates.
  if (!is_active() || m_trawl_mode == trawl_both || !m_snd)
    return;
  unsigned char next;
  // Each direction cycles through its plain view, then the extended view, then the graph. Any
  // other layout, such as layout_up_down, sends 1 or 0 according to value.
  switch (m_layout) {
  case layout_up: next = layout_up_ext; break;
  case layout_up_ext: next = layout_up_graph; break;
  case layout_up_graph: next = layout_up; break;
  case layout_down: next = layout_down_ext; break;
  case layout_down_ext: next = layout_down_graph; break;
  case layout_down_graph: next = layout_down; break;
  default: next = value ? 1 : 0;
  }
  // The layout is not applied here. It changes only through handle_activate_ext_view.
  m_snd->s_activate_ext_view_dlgt.invoke(m_id, next);
}

void s_gui_trawl_freq_panel::handle_activate_ext_view(const i_id_trn_channel* channel, unsigned char layout) {
  if (own(channel))
    apply_layout(layout);
}

void s_gui_trawl_freq_panel::handle_limits(const i_id_trn_channel* channel, int upper, int lower) {
  if (!own(channel))
    return;
  // m_upper and m_lower are kept for the alarm texts on the UI thread. m_limits is set under
  // m_lock because take_depth_locked reads it.
  m_upper = upper;
  m_lower = lower;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_limits.set_limits(upper, lower);
  }
  // A zero limit clears its alarm entry instead of setting its text.
  if (upper == 0)
    m_alarm->clear(s_trawl_limit_check::upper_alarm);
  else
    m_alarm->set_entry_text(s_trawl_limit_check::upper_alarm, depth_text(m_upper_format, upper).c_str());
  if (lower == 0)
    m_alarm->clear(s_trawl_limit_check::lower_alarm);
  else
    m_alarm->set_entry_text(s_trawl_limit_check::lower_alarm, depth_text(m_lower_format, lower).c_str());
}

// The trawl sensors' conditions as the sounder reports them: a curve whose
// sensor is gone stops until a value comes again; a damaged cable is an alarm.
void s_gui_trawl_freq_panel::handle_message(const s_data::s_message_struct& message) {
  // Only kind-4 messages whose value is this channel's number and whose text names this panel's
  // device are handled.
  if (message.kind != 4 || message.value != uint32_t(m_id->get_channel()) || !own_device(message.text))
    return;
  const bool present = !(message.flags & s_data::s_message_struct::condition_cleared);
  const uint32_t code = message.code;
  // A cleared cable condition clears its alarm. Other cleared conditions change nothing, since a
  // curve returns only when a new value arrives.
  if (code == code_cable && !present) {
    m_alarm->clear(damaged_cable);
    return;
  }
  if (!present)
    return;
  // The cable code and codes 13, 14 and 16 invalidate both curves, while the others invalidate
  // only their own.
  const bool both = code == code_cable || code == 13 || code == 14 || code == 16;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (both || code == code_no_temperature)
      m_temperature.valid = false;
    if (both || code == code_no_depth)
      m_trawl_depth.valid = false;
  }
  if (code == code_cable)
    m_alarm->raise(damaged_cable);
}

} // namespace s_core::s_gui
