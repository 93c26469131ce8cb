/*
 * Runs the display of one sounder channel. Packets of the channel's sc1 type become echo lines,
 * TPW1 packets feed the temperature curve, and operator events set the two views' windows, the
 * extended display and the alarms. take_line notes each line's time on both views and keeps one
 * line in every m_scroll_speed. The bottom search restores the line once, and the line is then
 * drawn into the main view and, while it is shown, the extended view. The values the line writer
 * reads change only under m_lock: the modes, the line counter, the extended-view flag, the alarms
 * and the temperature. Handlers change layout and captions, and some reach this panel again
 * through the delegates they invoke.
 */
#include "panelset/echogram/s_gui_sounder_freq_panel.h"

#include <algorithm>
#include <cmath>

#include "panelset/echogram/freq_panel_scales.h"
#include "shared/fourcc.h"
#include "shared/packet_types.h"

namespace s_core::s_gui {
using namespace s_proto;

namespace {

using e_exeption = s_gui_sounder_freq_panel_exeption;

constexpr uint32_t tpw1 = fourcc("TPW1");

// Banner entries {id, lockout ms}: depth less, depth more, danger depth, no
// connection, no echo.
constexpr int no_connection = 3;

} // namespace

s_gui_sounder_freq_panel::s_gui_sounder_freq_panel(i_storage_draw_texture_data* pool,
                                                   const i_id_trn_channel* id,
                                                   const s_texture_factory& textures,
                                                   const s_ground_factory& search)
    : s_gui_freq_panel(id, {L"SD", {3, 4}, no_connection, true}) {
  // Checked before any part is built, so a null id leaves nothing to undo.
  if (!id)
    throw e_exeption("null class id 'p_id'");
  try {
    // The main view gets a 5-pixel timeline strip; the extended view is made with 0 and so has
    // none.
    m_primary = new_view<e_exeption>(pool, 5, "p_main_channel", textures);
    m_ext = new_view<e_exeption>(pool, 0, "p_ext_channel", textures);
    m_ext->set_blank_when_shown(true); // drawn only while shown: no old picture comes back
    new_graph<e_exeption>(pool, textures);
    dock(m_primary, 0, false);
    dock(m_ext, 2, true);
    dock(m_graph, 1, true);
    // The search is started before anything else can throw, so the catch below stops it on every
    // later failure.
    start_search<e_exeption>(search, 0);
    m_ext->set_visible(false);
    m_graph->set_visible(false);

    add_temperature_scale();
    m_primary->add_depth_scale(depth_scale_config(this), 0);
    m_ext->add_depth_scale(extended_scale_config(this, 0), 0);

    // Entries in banner order {id, lockout ms}: depth less and depth more with no lockout, danger
    // depth 10 s, no connection 2 s, no echo 5 s.
    new_alarm({{1, 0}, {0, 0}, {2, 10000}, {no_connection, 2000}, {4, 5000}});
    size_history();
  } catch (...) {
    // A worker of a half-built panel must not outlive the throw.
    stop_search();
    throw;
  }
}

s_gui_sounder_freq_panel::~s_gui_sounder_freq_panel() {
  // First: the search's worker calls into this panel.
  stop_search();
}

void s_gui_sounder_freq_panel::fail(const char* text) {
  throw e_exeption(text);
}

s_gui_freq_panel::s_type_list s_gui_sounder_freq_panel::subscribed_types() const {
  // The same six types that unsubscribed_types lists, in another order; the count must follow the
  // list.
  return {{packet_type::sc1(uint8_t(m_id->get_channel())).code, tpw1, fourcc("TME1"), fourcc("DAT1"),
           fourcc("POS1"), fourcc("RSP1")},
          6};
}

s_gui_freq_panel::s_type_list s_gui_sounder_freq_panel::unsubscribed_types() const {
  return {{fourcc("RSP1"), fourcc("TME1"), fourcc("DAT1"), fourcc("POS1"), tpw1,
           packet_type::sc1(uint8_t(m_id->get_channel())).code},
          6};
}

void s_gui_sounder_freq_panel::bind_handlers(bool add) {
  s_gui_sounder_delegates& s = *m_snd;
  bind(add, s.s_set_shift_range_snd_dlgt, &self::handle_shift_range);
  bind(add, s.s_set_shift_range_snd_ext_dlgt, &self::handle_shift_range_ext);
  bind_shared_handlers(add);
  bind(add, s.s_enable_depth_alarm_snd_dlgt, &self::handle_depth_alarm);
  bind(add, s.s_enable_danger_depth_alarm_snd_dlgt, &self::handle_danger_depth);
}

// Packets ---------------------------------------------------------------------

void s_gui_sounder_freq_panel::on_other_packet(i_packet* packet) {
  const uint32_t type = packet->get_type();
  if (type == packet_type::sc1(uint8_t(m_id->get_channel())).code) {
    take_line(packet);
    return;
  }
  if (type != tpw1)
    return;
  // The ship's water temperature or the sounder's own thermistor.
  const auto& temperature = *static_cast<const s_data::s_temperature_struct*>(packet->get_data());
  // Only source kind 0 is taken from any device; kind 1 is taken only from this panel's own
  // device, and every other kind is dropped.
  const bool own_thermistor = temperature.source_kind == 1 && own_device(temperature.source_id);
  if (temperature.source_kind != 0 && !own_thermistor)
    return;
  // take_line steps the same curve under m_lock from the line path.
  std::lock_guard<std::mutex> lock(m_lock);
  m_temperature.take(temperature.temperature);
}

void s_gui_sounder_freq_panel::take_line(i_packet* packet) {
  const auto& line = *static_cast<const s_data::s_sounder_struct*>(packet->get_data());
  if (!own_device(line.source_id))
    return;
  // Lives to the end of take_line, so whatever it does at its end happens on every return below,
  // the early ones included.
  const s_history_at_end history(*this, packet->get_timestamp());
  if (!accept_range(line.range))
    return;
  note_search_line(packet->get_timestamp());
  // Both views note the stamp before the scroll-speed check, so a line that is skipped still
  // counts for jumps and settling.
  m_primary->note_line_time(packet->get_timestamp());
  m_ext->note_line_time(packet->get_timestamp());
  double bottom;
  int main_mode, ext_mode;
  bool search, ext_shown;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // A speed of 0 draws nothing. With a speed of 3 the counter reads 1 and 2 and returns, and at
    // 3 it resets and the line is drawn.
    if (m_scroll_speed == 0 || ++m_line_counter != m_scroll_speed)
      return;
    m_line_counter = 0;
    bottom = m_depth.depth;
    main_mode = m_main_mode;
    ext_mode = m_ext_mode;
    search = m_search_on;
    ext_shown = m_ext_shown;
  }
  // The length is the range times 100: a range of 250 gives 25000 values.
  const s_echo_source source{&line.restore, line.samples.data, line.samples.count,
                             uint32_t(line.range) * 100};
  // Restored once: the views' windows are cut from the search's line.
  const uint16_t* whole = search ? m_writer.restore_whole(source) : nullptr;
  if (whole)
    search_line(whole, source.length);
  // A view whose window settles after a new range or shift leaves the line
  // out.
  const bool settled = !m_primary->settling();
  // The jump mark is committed before draw_main, as commit_jump_mark requires it before the next
  // line's put_line.
  const bool marked = settled && m_primary->commit_jump_mark();
  const bool taken = settled && m_writer.draw_main(*m_primary, main_mode, bottom, source, whole);
  if (ext_shown && !m_ext->settling()) {
    m_ext->commit_jump_mark();
    m_writer.draw_extended(*m_ext, ext_mode, bottom, source, whole);
  }

  // Only the first segment is filled here; drawn[1] stays false.
  double segments[2][2] = {};
  bool drawn[2] = {};
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the main view's marks and points are kept with the history; the extended view's results
    // are not read.
    if (marked)
      keep_mark_point_locked(m_primary);
    if (taken)
      keep_point_locked(m_primary, uint32_t(packet->get_tag()));
    drawn[0] = m_temperature.step(&segments[0][0], &segments[0][1]);
  }
  draw_graph(segments, drawn);
}

s_alarm_steps s_gui_sounder_freq_panel::take_depth_locked(double depth) {
  // m_alarms and the history are guarded by m_lock, which the caller holds.
  m_history.current().bottom_depth = depth;
  return m_alarms.check(depth);
}

// Views and scales ----------------------------------------------------------------

void s_gui_sounder_freq_panel::activate_view() {
  // Capture is dropped first so that no other child keeps the pointer once the main view is
  // active.
  reset_capture();
  set_active_ctrl(m_primary);
  m_active = m_primary;
}

void s_gui_sounder_freq_panel::set_frequency_text(const wchar_t* text) {
  set_captions(text ? text : L"", L"");
}

void s_gui_sounder_freq_panel::set_view_mode_main(int mode) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_main_mode = mode;
}

int s_gui_sounder_freq_panel::get_view_mode_main() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_main_mode;
}

// The operator moved a depth scale: the views' scales go out as events,
// whose handlers (this panel's among them) set the views and the range.
void s_gui_sounder_freq_panel::on_scale_changed(uint8_t key) {
  // Key 2 is not a depth scale of the views and is skipped. Without the delegates there is nobody
  // to tell.
  if (key == 2 || !m_snd)
    return;
  s_gui_grid_panel* main = m_primary->grid();
  s_gui_grid_panel* ext = m_ext->grid();
  // The grids are not set here: the events come back to handle_shift_range and
  // handle_shift_range_ext, which set them and announce the range.
  m_snd->s_set_shift_range_snd_dlgt.invoke(m_id, metres16(main->view_start()), main->range_index());
  m_snd->s_set_shift_range_snd_ext_dlgt.invoke(m_id, metres16(ext->view_start()), ext->range_index());
}

void s_gui_sounder_freq_panel::announce_range() {
  const unsigned short range =
      metres16(std::max({m_primary->grid()->view_end(), m_ext->grid()->view_end(), bottom_reach()}));
  if (range == m_last_range)
    return;
  m_last_range = range;
  if (m_snd)
    m_snd->s_set_ranges_sounder_dlgt.invoke(m_id, range);
  s_sounder::s_ground_settings settings;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The settings are copied under the lock and handed to the search after it is released.
    settings = m_settings;
  }
  m_ground->set_params(false, &settings);
}

void s_gui_sounder_freq_panel::apply_ext_display(int mode) {
  m_ext_display = mode;
  i_gui_ctrl* captured = captured_ctrl();
  // A captured control that may be hidden hands activity back to the main view.
  if (captured && (captured == m_ext || captured == m_graph)) {
    reset_capture();
    set_active_ctrl(m_primary);
    m_active = m_primary;
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Under m_lock because take_line reads it to decide whether the extended view draws.
    m_ext_shown = mode == 1;
  }
  if (mode == 0) {
    m_ext->set_visible(false);
    m_graph->set_visible(false);
  } else if (mode == 1) {
    m_ext->set_visible(true);
    m_graph->set_visible(false);
    move_docked_ctrl(dock_fill, m_ext, dock_fill, 0, 1);
  } else if (mode == 2) {
    m_ext->set_visible(false);
    m_graph->set_visible(true);
    move_docked_ctrl(dock_fill, m_graph, dock_fill, 0, 1);
  }
  const int h = get_height();
  // The first docked item gets three quarters with the graph, otherwise half: for h = 800 that is
  // 600 or 400. Other modes change no visibility but still get half.
  set_item_size(mode == 2 ? h - h / 4 : h / 2, dock_fill, 0, 0);
  update_layout();
}

// Texts -----------------------------------------------------------------------

void s_gui_sounder_freq_panel::update_texts(s_resources::i_language* language) {
  if (!language)
    return;
  update_common_texts(language);
  m_more_format = language->get_text("loc_alarm_depth_more");
  m_less_format = language->get_text("loc_alarm_depth_less");
  set_alarm_texts();
  m_alarm->set_entry_text(2, language->get_text("loc_alarm_depth_danger"));
  m_alarm->set_entry_text(3, language->get_text("loc_alarm_no_connected"));
  m_alarm->set_entry_text(4, language->get_text("loc_alarm_no_echo"));
}

void s_gui_sounder_freq_panel::set_alarm_texts() {
  // Both texts carry the current alarm depth, so they are rebuilt whenever the depth or the
  // language changes.
  m_alarm->set_entry_text(0, depth_text(m_more_format, m_alarm_depth).c_str());
  m_alarm->set_entry_text(1, depth_text(m_less_format, m_alarm_depth).c_str());
}

// Handlers ------------------------------------------------------------------------

void s_gui_sounder_freq_panel::handle_shift_range(const i_id_trn_channel* channel, unsigned short shift,
                                                  unsigned char index) {
  if (!own(channel))
    return;
  m_primary->grid()->set_range_index(index);
  m_primary->grid()->set_shift(shift);
  announce_range();
}

void s_gui_sounder_freq_panel::handle_shift_range_ext(const i_id_trn_channel* channel, unsigned short shift,
                                                      unsigned char index) {
  if (!own(channel))
    return;
  m_ext->grid()->set_range_index(index);
  m_ext->grid()->set_shift(shift);
  announce_range();
}

void s_gui_sounder_freq_panel::handle_filter_db(const i_id_trn_channel* channel, short level, bool extended) {
  if (own(channel))
    (extended ? m_ext : m_primary)->palette_bar()->set_filter(level);
}

void s_gui_sounder_freq_panel::handle_palette_gain(const i_id_trn_channel* channel, signed char gain,
                                                   bool extended) {
  if (own(channel))
    (extended ? m_ext : m_primary)->set_palette_gain(gain);
}

void s_gui_sounder_freq_panel::handle_scale_db(const i_id_trn_channel* channel, unsigned char step) {
  if (!own(channel))
    return;
  m_ext->set_scale_db(step);
  m_primary->set_scale_db(step);
}

void s_gui_sounder_freq_panel::handle_ping_filter(const i_id_trn_channel* channel,
                                                  s_sounder::e_snd_filter filter) {
  if (!own(channel))
    return;
  m_ext->set_ping_filter(int(filter));
  m_primary->set_ping_filter(int(filter));
}

void s_gui_sounder_freq_panel::handle_change_ext_view(bool) {
  if (!is_active() || !m_snd)
    return;
  // Cycles 0, 1, 2, 0. The change comes back through handle_activate_ext_view instead of being
  // applied here.
  const unsigned char next = m_ext_display == 0 ? 1 : m_ext_display == 1 ? 2 : 0;
  m_snd->s_activate_ext_view_dlgt.invoke(m_id, next);
}

void s_gui_sounder_freq_panel::handle_activate_ext_view(const i_id_trn_channel* channel, unsigned char mode) {
  if (own(channel))
    apply_ext_display(mode);
}

void s_gui_sounder_freq_panel::handle_depth_alarm(const i_id_trn_channel* channel, int depth) {
  if (!own(channel))
    return;
  m_alarm_depth = depth;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_alarms.set_alarm_depth(depth);
  }
  // Depth 0 turns the alarm off, so both banner entries are cleared instead of given new texts.
  if (depth == 0) {
    m_alarm->clear(s_depth_alarm_check::depth_more);
    m_alarm->clear(s_depth_alarm_check::depth_less);
  } else {
    set_alarm_texts();
  }
}

void s_gui_sounder_freq_panel::handle_danger_depth(const i_id_trn_channel* channel, int depth) {
  if (!own(channel))
    return;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_alarms.set_danger_depth(depth);
  }
  // A nonzero danger depth changes no text: the danger entry's text does not carry the depth.
  if (depth == 0)
    m_alarm->clear(s_depth_alarm_check::danger);
}

// The sounder reports its own thermistor failing: the curve stops until a
// temperature comes again.
void s_gui_sounder_freq_panel::handle_message(const s_data::s_message_struct& message) {
  // Only a message of kind 4 and code 2 for this channel from this device, and not one clearing
  // the condition, stops the curve.
  if (message.kind != 4 || message.code != 2 || message.value != uint32_t(m_id->get_channel()) ||
      !own_device(message.text) || (message.flags & s_data::s_message_struct::condition_cleared))
    return;
  std::lock_guard<std::mutex> lock(m_lock);
  m_temperature.valid = false;
}

} // namespace s_core::s_gui
