/*
 * Drives one sounder channel's frequency panel: packets from a store fill the echo history's
 * current point (time, date, position) and bring marks back, the bottom search reports depths that
 * become depth packets, alarm steps and the depth digits, and the sounder delegates set views,
 * gain and search on the channel. Everything other threads can reach (the histories, the search
 * settings, the depth payload, the found depth, the generation) is read and written under m_lock,
 * and the slow work (store writes, alarms, digits) is done after the lock is let go.
 * connect_delegates binds the handlers and subscribe_packets opens the call gate before any
 * listener is added. on_tick and draw, on the UI thread, turn the atomics (lost, refusals) and the
 * pace into what is shown.
 */
#include "panelset/echogram/s_gui_freq_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "panelset/echogram/freq_panel_scales.h"
#include "shared/fourcc.h"
#include "shared/packet_types.h"
#include "shared/s_logger.h"
#include "shared/transceiver_name.h"

namespace s_core::s_gui {
using namespace s_proto;

namespace {

// The four packet types the panel handles itself; any other type goes to on_other_packet.
constexpr uint32_t rsp1 = fourcc("RSP1");
constexpr uint32_t tme1 = fourcc("TME1");
constexpr uint32_t dat1 = fourcc("DAT1");
constexpr uint32_t pos1 = fourcc("POS1");

// Time over which refused lines are only counted; on_tick sums its elapsed times against it and
// logs one summary each time it is reached.
constexpr unsigned refusal_count_ms = 60000;

// The bottom reach: 10 % and 5 m below the bottom, in steps of 5 m.
constexpr double reach_factor = 1.1, reach_margin_m = 5, reach_step_m = 5;

// A depth, shift or range in metres as the events carry it: truncated to 16
// bits.
unsigned short truncated16(double metres) {
  // Non-finite input gives 0; the clamp keeps the double-to-int64 conversion in range before the
  // cast to unsigned short wraps modulo 65536, so 70000.7 m becomes 70000 and then 4464, and -3.5
  // m becomes -3 and then 65533.
  return std::isfinite(metres) ? static_cast<unsigned short>(int64_t(std::clamp(metres, -1e9, 1e9))) : 0;
}

// The colour scheme, the table rebuilt with its step and the palette from it.
void select_scheme(s_gui_pallete_panel* bar, const char* scheme) {
  bar->color_table()->select_scheme(scheme);
  // The table is rebuilt after the scheme is selected so that it takes the new colours, and the
  // bar's palette is rebuilt from that table only after it.
  bar->color_table()->rebuild(double(bar->step()));
  bar->rebuild();
}

} // namespace

const s_ground_factory& bottom_search() {
  // A function-local static, made once on first call; nothrow new makes a failed allocation give
  // null instead of throwing.
  static const s_ground_factory factory = []() -> s_sounder::i_ground* {
    return new (std::nothrow) s_sounder::s_ground();
  };
  return factory;
}

s_gui_freq_panel::s_gui_freq_panel(const i_id_trn_channel* id, const s_panel_kind& kind)
    : m_id(id), m_kind(kind) {
  // Depth packets from this panel are formatted as DBT with the talker of the panel's kind.
  m_depth.formatter = L"DBT";
  m_depth.talker = kind.talker;
}

s_gui_freq_panel::~s_gui_freq_panel() {
  // on_depth writes to the store and the alarm, so the search is stopped before either is
  // released; the alarm's parent is cleared before its release.
  stop_search();
  safe_release(m_store);
  if (m_alarm)
    m_alarm->set_parent(nullptr);
  safe_release(m_alarm);
  safe_release(m_graph);
  safe_release(m_ext);
  safe_release(m_second);
  safe_release(m_primary);
  m_history.release();
  m_second_history.release();
}

void s_gui_freq_panel::new_alarm(std::initializer_list<std::pair<int, int>> entries) {
  // Each entry pairs an alarm id with its lockout in milliseconds.
  m_alarm = new s_gui_alarm(this);
  // Painted over the panel, not a child: its redraw requests still climb
  // through the panel.
  m_alarm->set_parent(this);
  for (const auto& [id, lockout_ms] : entries)
    m_alarm->add_entry(id, lockout_ms);
}

void s_gui_freq_panel::add_temperature_scale() {
  const s_scale_config temperature = temperature_scale_config(this);
  m_graph->grid()->add_scale(&temperature, temperature_range_index, true, 0);
  m_graph->grid()->set_scale_unit(2, L"\u00b0C");
}

void s_gui_freq_panel::size_history() {
  // One history point per texture column, so a column index clicked or hovered in a view finds its
  // line; widths are read before the lock is taken, a negative width gives an empty history and a
  // panel without a second view keeps its second history empty.
  const int columns = m_primary->texture_data()->texture_width();
  const int second = m_second ? m_second->texture_data()->texture_width() : 0;
  std::lock_guard<std::mutex> lock(m_lock);
  m_history.resize(uint32_t(std::max(columns, 0)));
  m_second_history.resize(uint32_t(std::max(second, 0)));
}

// i_gui_frequency_panel -------------------------------------------------------

void s_gui_freq_panel::set_font(s_graph::i_font* font) {
  // Scale 1 of each view and scales 2 and 3 of the graph take the font; the graph's scale 2 holds
  // the temperature and scale 3 the metres.
  each_view([font](s_gui_snd_ch* view) { view->grid()->set_scale_font(1, font); });
  m_graph->grid()->set_scale_font(2, font);
  m_graph->grid()->set_scale_font(3, font);
  m_alarm->set_font(font);
}

void s_gui_freq_panel::set_depth_font(s_graph::i_font* font) {
  m_primary->depth_digits()->set_depth_font(font);
}

void s_gui_freq_panel::set_big_font(s_graph::i_font* font) {
  m_primary->depth_digits()->set_big_font(font);
  each_view([font](s_gui_snd_ch* view) { view->label()->set_font(font); });
}

void s_gui_freq_panel::set_text_color(const tpl_s_color<uint8_t>* color) {
  // A null colour changes nothing.
  if (!color)
    return;
  each_view([color](s_gui_snd_ch* view) { view->set_frame_color(*color); });
  m_graph->set_frame_color(*color);
}

void s_gui_freq_panel::set_palette_scheme(const char* scheme) {
  if (!scheme)
    return;
  each_view([scheme](s_gui_snd_ch* view) {
    select_scheme(view->palette_bar(), scheme);
    view->apply_scheme_colors();
  });
  select_scheme(m_graph->palette_bar(), scheme);
  m_graph->apply_scheme_colors();
  // The banner's colours are read from the primary view after the scheme is applied to it, so the
  // alarms follow the new scheme.
  const tpl_s_color<uint8_t> text = m_primary->alarm_text_color(), outline = m_primary->alarm_outline_color();
  m_alarm->set_text_color(&text, 0);
  m_alarm->set_outline_color(&outline, 0);
  m_alarm->set_background_color(m_primary->alarm_background_color());
  invalidate();
}

void s_gui_freq_panel::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) {
  // Handlers still bound to earlier delegates are unbound before the new ones are stored, so no
  // handler stays on the old set.
  if (!sounder)
    fail("null class dlgt '_p_dlgts'");
  if (m_snd)
    bind_handlers(false);
  m_snd = sounder;
  m_ctrl = control;
  bind_handlers(true);
}

// The arguments are not used: whatever delegates are held are unbound and forgotten.
void s_gui_freq_panel::disconnect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates*) {
  if (m_snd)
    bind_handlers(false);
  m_snd = nullptr;
  m_ctrl = nullptr;
}

void s_gui_freq_panel::subscribe_packets(i_storage_packets* store) {
  if (!store)
    return;
  // A second store replaces the first: its listeners go and its reference is dropped before the
  // new one is held.
  if (m_store)
    unsubscribe_packets(m_store);
  store->add_ref();
  m_store = store;
  // The gate opens before any listener is added, so the first packets find on_depth and on_gain
  // passing.
  m_gate.open();
  const s_type_list list = subscribed_types();
  for (int k = 0; k < list.count; ++k)
    store->add_listener(list.types[k], this, 0xFFFFFFFFu);
}

void s_gui_freq_panel::unsubscribe_packets(i_storage_packets*) {
  if (!m_store)
    return;
  // The argument is not used; the listeners go from the store held, and the gate closes before
  // that store's reference is dropped.
  const s_type_list list = unsubscribed_types();
  for (int k = 0; k < list.count; ++k)
    m_store->remove_listener(list.types[k], this);
  m_gate.close();
  safe_release(m_store);
}

// Packets ---------------------------------------------------------------------

void s_gui_freq_panel::on_packet(i_packet* packet) {
  // A packet without data is ignored.
  if (!packet || !packet->get_data())
    return;
  void* data = packet->get_data();
  switch (packet->get_type()) {
  case rsp1: take_mark(*static_cast<const s_data::s_request_set_point_struct*>(data)); return;
  case tme1: {
    const auto& time = *static_cast<const s_data::s_time_struct*>(data);
    // Time, date and position describe the line being built, so each lands in the history's
    // current point under the lock the readers take.
    std::lock_guard<std::mutex> lock(m_lock);
    s_data::s_echo_point& point = m_history.current();
    point.hour = time.hour;
    point.minute = time.minute;
    point.second = time.second;
    return;
  }
  case dat1: {
    const auto& date = *static_cast<const s_data::s_date_struct*>(data);
    std::lock_guard<std::mutex> lock(m_lock);
    s_data::s_echo_point& point = m_history.current();
    point.day = date.day;
    point.month = date.month;
    point.year = date.year;
    return;
  }
  case pos1: {
    const auto& position = *static_cast<const s_data::s_position_struct*>(data);
    std::lock_guard<std::mutex> lock(m_lock);
    m_history.current().latitude = position.latitude;
    m_history.current().longitude = position.longitude;
    return;
  }
  default: on_other_packet(packet);
  }
}

// A mark comes back from the store (from this station, a peer or a record):
// it is drawn where the line with its ping number was drawn.
void s_gui_freq_panel::take_mark(const s_data::s_request_set_point_struct& mark) {
  // Marks for another device or channel are ignored.
  if (!m_id->is_equal(mark.channel_id.c_str(), int(mark.channel_index)))
    return;
  int column;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    column = m_history.find_ping(mark.point);
  }
  // find_ping gives a negative column when no line in the history has that ping, so a mark whose
  // line has scrolled out is not drawn.
  if (column >= 0)
    mark_view()->add_mark(unsigned(column));
}

void s_gui_freq_panel::fire_history(uint64_t timestamp) {
  m_pace.note_line(timestamp);
  if (m_snd)
    m_snd->s_set_history_packets_dlgt.invoke(m_id, timestamp);
}

bool s_gui_freq_panel::accept_range(uint32_t range_m) {
  if (range_m <= deepest_range)
    return true;
  // Only the first refused line is logged in full; later refusals are counted for on_tick's
  // summary. Two deep lines in a row: the first sets the flag and logs, the second makes m_refused
  // 1.
  if (!m_refusal_logged.exchange(true))
    s_logger::log_f(
        L"Frequency panel '%s' channel %d: echo line of %u m refused, deeper than the %u m a view can show",
        L"", 0, s_logger::WARNING, m_id->get_device_id(), m_id->get_channel(), range_m,
        unsigned(deepest_range));
  else
    m_refused.fetch_add(1, std::memory_order_relaxed);
  return false;
}

void s_gui_freq_panel::note_search_line(uint64_t timestamp) {
  // After a jump in the lines' time the next search_line hands the search its settings afresh.
  if (m_search_time.jumped(timestamp))
    m_search_afresh = true;
}

void s_gui_freq_panel::search_line(const uint16_t* whole, uint32_t length) {
  if (m_search_afresh) {
    m_search_afresh = false;
    s_sounder::s_ground_settings settings;
    {
      // The settings are copied under the lock and given to the search outside it.
      std::lock_guard<std::mutex> lock(m_lock);
      settings = m_settings;
    }
    m_ground->set_params(true, &settings);
  }
  m_ground->put_data(whole, int(length));
}

bool s_gui_freq_panel::update_bottom_reach() {
  double bottom;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    bottom = m_last_bottom;
  }
  if (bottom <= 0)
    return false;
  // The reach keeps 10 % and 5 m below the bottom, rounded up to 5 m and capped at deepest_range:
  // a bottom at 40 m gives (44 + 5) / 5 = 9.8, ceil 10, reach 50 m.
  const double reach = std::min(
      deepest_range, std::ceil((bottom * reach_factor + reach_margin_m) / reach_step_m) * reach_step_m);
  // Hysteresis: the reach grows at once but shrinks only by two steps or more. At 50 m a new 45 m
  // is kept off (45 + 10 > 50) while 40 m is taken (40 + 10 is not above 50).
  if (reach <= m_reach_m && reach + 2 * reach_step_m > m_reach_m)
    return false;
  m_reach_m = reach;
  return true;
}

void s_gui_freq_panel::draw_graph(const double (&segments)[2][2], const bool (&drawn)[2]) {
  if (!drawn[0] && !drawn[1])
    return;
  // The line is cleared first so segments of the last line are not drawn again; nothing is
  // committed when neither segment is drawn.
  m_graph->texture_data()->clear_line();
  for (int k = 0; k < 2; ++k)
    if (drawn[k])
      m_graph->add_segment(uint8_t(k + 2), int8_t(k + 2), segments[k][0], segments[k][1]);
  m_graph->commit_line();
}

// Bottom search ---------------------------------------------------------------

void s_gui_freq_panel::on_depth(double depth) {
  // The pass is held for the whole call; once the gate is closed the depth is dropped.
  const s_call_gate::s_pass pass(m_gate);
  if (!pass)
    return;
  // The answer's generation is read before the lock and compared with the panel's, which
  // handle_installed raises when the transceiver is lost.
  const uint32_t generation = m_ground->answer_generation();
  s_alarm_steps steps;
  s_data::s_depth_struct payload;
  bool publish;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // A line from before the transceiver was lost: its depth is not current.
    if (!m_search_on || generation != m_generation)
      return;
    m_depth.depth = depth;
    m_depth.digits_before = 3;
    m_depth.digits_after = 2;
    m_found_depth = depth;
    m_found_news = true;
    // Only a found bottom moves m_last_bottom, so the reach keeps following the last real bottom
    // while none is found.
    if (depth > 0)
      m_last_bottom = depth;
    // Alarm steps are decided under the lock but applied after it, together with the store write,
    // so neither runs while the lock is held.
    steps = take_depth_locked(depth);
    // No bottom found is no depth: listeners hear nothing until it is back.
    publish = m_depth_output && s_data::holds_depth(m_depth);
    if (publish)
      payload = m_depth;
  }
  if (publish && m_store)
    m_store->put_data(packet_type::dph1, payload, 0);
  apply_alarm_steps(steps);
}

void s_gui_freq_panel::on_gain(uint8_t gain) {
  const s_call_gate::s_pass pass(m_gate);
  if (!pass || !m_snd)
    return;
  bool automatic;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The gain request carries the automatic flag the settings hold at that moment.
    automatic = m_settings.automatic != 0;
  }
  m_snd->s_set_gain_dlgt.invoke(m_id, gain, automatic);
}

void s_gui_freq_panel::apply_alarm_steps(const s_alarm_steps& steps) {
  for (int k = 0; k < steps.count; ++k) {
    if (steps.steps[k].raise)
      m_alarm->raise(steps.steps[k].id);
    else
      m_alarm->clear(steps.steps[k].id);
  }
}

void s_gui_freq_panel::on_alarm_shown(int id) {
  // The kind's two silent alarms are shown but never sound.
  if (id == m_kind.silent_alarms[0] || id == m_kind.silent_alarms[1] || !m_snd)
    return;
  m_snd->s_play_sound_alarm_dlgt.invoke(m_id, e_alarm(id));
}

void s_gui_freq_panel::set_search_on(bool on) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_search_on = on;
    // Switching the search either way drops the depth to 0 and flags news, so the next draw shows
    // 0 on the digits.
    m_depth.depth = 0;
    m_depth.digits_before = 3;
    m_depth.digits_after = 2;
    m_found_depth = 0;
    m_found_news = true;
    if (m_kind.search_off_clears_point)
      m_history.current().bottom_depth = 0;
  }
  show_found_depth();
}

void s_gui_freq_panel::show_found_depth() {
  double depth;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The flag is cleared under the lock and the digits are set outside it, once per new depth.
    if (!m_found_news)
      return;
    m_found_news = false;
    depth = m_found_depth;
  }
  m_primary->depth_digits()->set_depth(depth);
}

// Views -----------------------------------------------------------------------

void s_gui_freq_panel::on_activate(s_gui_snd_ch* view) {
  // The view made active is the one the i_echo_channel getters and setters below act on.
  m_active = view;
  if (m_snd)
    m_snd->s_activate_channel_dlgt.invoke(static_cast<i_echo_channel*>(this));
  invalidate();
}

void s_gui_freq_panel::on_activate(s_gui_graph_panel*) {
  // Activating the graph announces no echo channel.
  if (m_snd)
    m_snd->s_activate_channel_dlgt.invoke(nullptr);
}

// The mark request goes through the store; the mark is drawn when it comes
// back, as every station and the recorder see it.
void s_gui_freq_panel::on_mark(s_gui_snd_ch* view, unsigned index) {
  // The mark is only requested from views marks_from accepts and while a store is held.
  if (!marks_from(view) || !m_store)
    return;
  s_data::s_request_set_point_struct mark;
  // The view's index is the texture column clicked; the mark is drawn where
  // its line is in the view that shows marks.
  if (const auto point = history_point(mark_view(), index))
    mark.point = *point;
  mark.channel_id = m_id->get_device_id();
  mark.channel_index = uint32_t(m_id->get_channel());
  mark.word = mark_word();
  mark.store = 1;
  m_store->put_data(packet_type::rsp1, mark, 0);
}

void s_gui_freq_panel::on_cursor(s_gui_snd_ch* view, const s_point* pt, double fraction, unsigned index) {
  if (!m_tooltip || !view || !pt)
    return;
  // The view's index is the texture column under the pointer.
  const std::optional<s_data::s_echo_point> point = history_point(view, index);
  const std::wstring text =
      cursor_tooltip(m_tooltip_formats, view->grid()->depth_at(fraction), point ? &*point : nullptr);
  m_tooltip->set_text(text.c_str());
  m_tooltip->show(tooltip_owner);
  m_tooltip->set_pos(pt);
}

void s_gui_freq_panel::on_leave() {
  if (m_tooltip)
    m_tooltip->hide(tooltip_owner);
}

// i_echo_channel ---------------------------------------------------------------

unsigned short s_gui_freq_panel::get_range() const {
  // The active view's range in metres, truncated like every range, shift and depth the events
  // carry.
  return truncated16(active()->grid()->range());
}

unsigned char s_gui_freq_panel::get_range_index() const {
  return active()->grid()->range_index();
}

bool s_gui_freq_panel::step_range(int step) {
  // The step is clamped into int8 before the cast: 300 becomes 127 and -300 becomes -128.
  return active()->grid()->step_range(int8_t(std::clamp(step, -128, 127)));
}

unsigned short s_gui_freq_panel::get_shift() const {
  return truncated16(active()->grid()->view_start());
}

bool s_gui_freq_panel::step_shift(short step) {
  return active()->grid()->step_shift(double(step));
}

void s_gui_freq_panel::set_ping_filter(int filter) {
  active()->set_ping_filter(filter);
}

int s_gui_freq_panel::get_ping_filter() const {
  return active()->ping_filter();
}

void s_gui_freq_panel::set_scale_db(unsigned char step) {
  active()->set_scale_db(step);
}

unsigned char s_gui_freq_panel::get_scale_db() const {
  return active()->palette_bar()->step();
}

void s_gui_freq_panel::set_gain(unsigned char gain) {
  // The gain is carried as a signed byte: 200 becomes -56, and get_gain's cast turns -56 back into
  // 200.
  active()->set_palette_gain(static_cast<int8_t>(gain));
}

unsigned char s_gui_freq_panel::get_gain() const {
  return static_cast<unsigned char>(active()->palette_bar()->gain());
}

void s_gui_freq_panel::set_filter_db(short level) {
  active()->set_palette_filter(level);
}

short s_gui_freq_panel::get_filter_db() const {
  return short(active()->palette_bar()->filter());
}

void s_gui_freq_panel::set_view_mode_ext(int mode) {
  // Only modes 0 and 1 are taken, and the mode already set does nothing.
  if (mode == m_ext_mode_ui || (mode != 0 && mode != 1))
    return;
  m_ext_mode_ui = mode;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // m_ext_mode_ui is the UI thread's copy; m_ext_mode, under the lock, is the one other threads
    // read.
    m_ext_mode = mode;
  }
  s_gui_grid_panel* grid = m_ext->grid();
  const s_scale_config config = extended_scale_config(this, mode);
  // The scale is rebuilt for the mode while the view keeps its range index and start.
  grid->configure_scale(&config, grid->range_index(), grid->view_start());
  show_captions();
}

int s_gui_freq_panel::get_view_mode_ext() const {
  return m_ext_mode_ui;
}

// Control ---------------------------------------------------------------------

void s_gui_freq_panel::draw(i_double_buffer* surface) {
  // The children are drawn first; the depth and liveness are then brought up to date.
  s_gui_ctrls_mgr::draw(surface);
  show_found_depth();
  show_liveness();
}

void s_gui_freq_panel::show_liveness() {
  const bool lost = m_lost.load(std::memory_order_relaxed);
  // The lost state, written by handle_installed on another thread, reaches views and digits only
  // when it changes.
  if (lost != m_lost_shown) {
    m_lost_shown = lost;
    each_view([lost](s_gui_snd_ch* view) { view->set_lost(lost); });
    m_primary->depth_digits()->set_lost(lost);
  }
  // A line came: the frame that draws it draws the depth live again.
  if (m_stale_shown && m_pace.lines_since_tick())
    show_stale(false);
}

void s_gui_freq_panel::show_stale(bool stale) {
  m_stale_shown = stale;
  m_primary->depth_digits()->set_stale(stale);
}

void s_gui_freq_panel::invalidate_echoes() {
  each_view([](s_gui_snd_ch* view) {
    // Hidden views are not invalidated.
    if (view->is_visible())
      view->invalidate_echo();
  });
  if (m_graph->is_visible())
    m_graph->invalidate_echo();
}

void s_gui_freq_panel::draw_over(i_double_buffer* surface) {
  m_alarm->paint(surface);
}

void s_gui_freq_panel::on_tick(unsigned elapsed_ms) {
  // The reach is checked every tick and announced only when update_bottom_reach moved it.
  if (update_bottom_reach())
    announce_range();
  m_alarm->tick(elapsed_ms);
  // While the transceiver is lost the no-connection alarm is raised again at each tick.
  if (m_lost.load(std::memory_order_relaxed))
    m_alarm->raise(m_kind.no_connection_id);
  if (const bool stale = m_pace.tick(elapsed_ms); stale != m_stale_shown) {
    show_stale(stale);
    m_primary->invalidate();
  }
  // Refusals are summed for refusal_count_ms of ticks; the summary is logged only when at least
  // one line was refused in that time, and the count starts again from 0.
  m_refusal_ms += elapsed_ms;
  if (m_refusal_ms < refusal_count_ms)
    return;
  m_refusal_ms = 0;
  if (const unsigned refused = m_refused.exchange(0))
    s_logger::log_f(
        L"Frequency panel '%s' channel %d: %u more echo lines refused, deeper than a view can show", L"", 0,
        s_logger::WARNING, m_id->get_device_id(), m_id->get_channel(), refused);
}

void s_gui_freq_panel::on_visible_changed(bool visible) {
  if (m_snd)
    m_snd->s_frequency_enable_dlgt.invoke(m_id, visible);
}

void s_gui_freq_panel::on_size(int width, int height) {
  s_gui_ctrls_mgr::on_size(width, height);
  // The docked item takes half the height, set only when the height changes.
  if (height != m_last_height) {
    set_item_size(height / 2, dock_fill, 0, 0);
    update_splitters();
    m_last_height = height;
  }
  const s_rect banner = alarm_banner_rect(width, height);
  m_alarm->set_pos(banner.x, banner.y);
  m_alarm->set_size(banner.width, banner.height);
  // A resize can change the views' texture widths, so the histories are sized again.
  size_history();
}

// Texts -----------------------------------------------------------------------

std::wstring s_gui_freq_panel::depth_text(const std::wstring& format, int metres) {
  return fill_text(255, format, L"d", metres);
}

void s_gui_freq_panel::update_common_texts(s_resources::i_language* language) {
  const wchar_t* unit = language->get_text("m");
  each_view([unit](s_gui_snd_ch* view) {
    view->grid()->set_scale_unit(1, unit);
    view->depth_digits()->set_unit(unit);
  });
  m_graph->grid()->set_scale_unit(3, unit);
  m_pelagic_caption = language->get_text("pl");
  m_bottom_caption = language->get_text("bt");
  m_tooltip_formats.position = language->get_text("loc_btn_tooltip_pos");
  m_tooltip_formats.depth = language->get_text("loc_btn_tooltip_depth");
  m_tooltip_formats.cursor = language->get_text("loc_btn_tooltip_cursor");
  show_captions();
}

void s_gui_freq_panel::set_transceiver_name(const wchar_t* name) {
  // A null name is taken as an empty one.
  m_name = name ? name : L"";
  show_captions();
}

void s_gui_freq_panel::set_captions(const std::wstring& primary, const std::wstring& second) {
  m_primary_caption = primary;
  m_second_caption = second;
  show_captions();
}

void s_gui_freq_panel::show_captions() {
  m_primary->label()->set_text(named_caption(m_name, m_primary_caption).c_str());
  if (m_second)
    m_second->label()->set_text(named_caption(m_name, m_second_caption).c_str());
  m_ext->label()->set_text(named_caption(m_name, ext_caption()).c_str());
}

// Handlers both panels subscribe -------------------------------------------------

void s_gui_freq_panel::bind_shared_handlers(bool add) {
  using self = s_gui_freq_panel;
  // m_snd is not null here: bind_handlers runs only after connect_delegates stored a non-null set
  // or while one is held.
  s_gui_sounder_delegates& s = *m_snd;
  bind(add, s.s_set_view_mode_main_dlgt, &self::handle_view_mode_main);
  bind(add, s.s_set_view_mode_ext_dlgt, &self::handle_view_mode_ext);
  bind(add, s.s_set_cnt_gridlines_dlgt, &self::handle_cnt_gridlines);
  bind(add, s.s_set_scrollspeed_dlgt, &self::handle_scrollspeed);
  bind(add, s.s_snd_installed_dlgt, &self::handle_installed);
  bind(add, s.s_ascope_enable_dlgt, &self::handle_ascope);
  bind(add, s.s_magnifier_trigger_dlgt, &self::handle_magnifier);
  bind(add, s.s_em_enable_dlgt, &self::handle_em_enable);
  bind(add, s.s_set_gain_dlgt, &self::handle_set_gain);
  bind(add, s.s_set_depth_out_channel_dlgt, &self::handle_depth_out);
  bind(add, s.s_enable_search_ground_dlgt, &self::handle_enable_search);
  bind(add, s.s_set_type_search_ground_dlgt, &self::handle_type_search);
  bind(add, s.s_set_filter_db_dlgt, &self::handle_filter_db);
  bind(add, s.s_set_palette_gain_dlgt, &self::handle_palette_gain);
  bind(add, s.s_set_scale_db_dlgt, &self::handle_scale_db);
  bind(add, s.s_set_ping_filter_dlgt, &self::handle_ping_filter);
  bind(add, s.s_change_ext_view_dlgt, &self::handle_change_ext_view);
  bind(add, s.s_activate_ext_view_dlgt, &self::handle_activate_ext_view);
  // The message handler is bound only when control delegates were given.
  if (m_ctrl)
    bind(add, m_ctrl->s_message_dlgt, &self::handle_message);
}

void s_gui_freq_panel::handle_cnt_gridlines(unsigned char count) {
  each_view([count](s_gui_snd_ch* view) { view->grid()->set_grid_line_count(count); });
  m_graph->grid()->set_grid_line_count(count);
}

void s_gui_freq_panel::handle_scrollspeed(unsigned char speed) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_scroll_speed = speed;
  // A new scroll speed restarts the line counters under the same lock.
  reset_line_counters_locked();
}

void s_gui_freq_panel::handle_ascope(bool on) {
  each_view([on](s_gui_snd_ch* view) { view->show_ascope(on); });
  m_graph->show_ascope(on);
}

void s_gui_freq_panel::handle_magnifier(bool) {
  i_gui_ctrl* captured = captured_ctrl();
  // The magnifier toggles the zoom of the view holding the capture only.
  each_view([captured](s_gui_snd_ch* view) {
    if (view == captured)
      view->set_zoom(!view->is_zoom_shown());
  });
}

void s_gui_freq_panel::handle_em_enable(bool on) {
  m_primary->grid()->set_mark_column(on);
}

void s_gui_freq_panel::handle_set_gain(const i_id_trn_channel* channel, unsigned char gain, bool automatic) {
  if (!own(channel))
    return;
  s_sounder::s_ground_settings settings;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.gain = gain;
    m_settings.automatic = automatic ? 1 : 0;
    settings = m_settings;
  }
  // false here, where search_line passes true after a time jump.
  m_ground->set_params(false, &settings);
}

void s_gui_freq_panel::handle_depth_out(const i_id_trn_channel* channel, unsigned char flag) {
  if (!own(channel))
    return;
  std::lock_guard<std::mutex> lock(m_lock);
  m_depth_output = flag != 0;
}

void s_gui_freq_panel::handle_type_search(const i_id_trn_channel* channel, s_sounder::e_type_search type,
                                          signed char level) {
  // The level is negated into 16 bits: -30 gives 30, while 5 gives -5, which wraps to 65531.
  if (own(channel))
    m_ground->set_search_type(int(type), uint16_t(-int(level)));
}

void s_gui_freq_panel::handle_enable_search(const i_id_trn_channel* channel, bool on) {
  if (own(channel))
    set_search_on(on);
}

void s_gui_freq_panel::handle_view_mode_main(const i_id_trn_channel* channel,
                                             s_sounder::e_mode_view_main mode) {
  if (own(channel))
    set_view_mode_main(int(mode));
}

void s_gui_freq_panel::handle_view_mode_ext(const i_id_trn_channel* channel,
                                            s_sounder::e_mode_view_ext mode) {
  if (own(channel))
    set_view_mode_ext(int(mode));
}

void s_gui_freq_panel::handle_installed(const s_data::s_cfg_sounder_struct& config, bool online,
                                        unsigned char) {
  if (!own_device(config.source_id))
    return;
  // The lost flag is stored before anything else so the next tick and draw see it.
  m_lost.store(!online, std::memory_order_relaxed);
  invalidate();
  if (online) {
    m_alarm->hold(m_kind.no_connection_id, false);
    m_alarm->clear(m_kind.no_connection_id);
    return;
  }
  // Lost: the banner says so instead of the alarms of old lines, held for
  // as long as the loss lasts, the views say it when they are drawn, and
  // the last depth goes (from the digits at the next draw) until lines
  // bring a new one.
  m_alarm->clear_all();
  m_alarm->hold(m_kind.no_connection_id, true);
  m_alarm->raise(m_kind.no_connection_id);
  uint32_t generation;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Answers the search still owes for lines from before are dropped.
    generation = ++m_generation;
    m_depth.depth = 0;
    m_found_depth = 0;
    m_found_news = true;
  }
  m_ground->set_generation(generation);
}

// Readers -----------------------------------------------------------------------

s_data::s_depth_struct s_gui_freq_panel::depth_payload() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_depth;
}

s_data::s_echo_point s_gui_freq_panel::current_point() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_history.current();
}

std::optional<s_data::s_echo_point> s_gui_freq_panel::history_point(uint32_t column) const {
  // Without a view the primary view's history is read.
  return history_point(m_primary, column);
}

std::optional<s_data::s_echo_point> s_gui_freq_panel::history_point(const s_gui_snd_ch* view,
                                                                    uint32_t column) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const s_data::s_echo_point* point = history_locked(view).point(column);
  // The point is copied under the lock; a column outside the history gives no point.
  return point ? std::optional<s_data::s_echo_point>(*point) : std::nullopt;
}

uint32_t s_gui_freq_panel::history_capacity() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_history.capacity();
}

bool s_gui_freq_panel::search_on() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_search_on;
}

} // namespace s_core::s_gui
