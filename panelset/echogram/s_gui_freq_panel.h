#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "panelset/controls/s_gui_ctrls_mgr.h"
#include "panelset/echogram/depth_alarms.h"
#include "panelset/echogram/freq_panel_texts.h"
#include "panelset/echogram/i_gui_frequency_panel.h"
#include "panelset/echogram/s_call_gate.h"
#include "panelset/echogram/s_echo_history.h"
#include "panelset/echogram/s_echo_line_writer.h"
#include "panelset/echogram/s_ground.h"
#include "panelset/echogram/s_gui_alarm.h"
#include "panelset/echogram/s_gui_graph_panel.h"
#include "panelset/echogram/s_gui_snd_ch.h"
#include "panelset/echogram/s_line_pace.h"
#include "panelset/echogram/s_line_time.h"
#include "panelset/echogram/s_value_trace.h"
#include "shared/export.h"
#include "shared/i_echo_channel.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_gui {

// Where a frequency panel gets its bottom search: a new s_ground on the
// display; a test may hand it one that only records what it is given, and
// answer for it.
using s_ground_factory = std::function<s_sounder::i_ground*()>;
KVR_EXPORT const s_ground_factory& bottom_search();

// What the sounder and the trawl frequency panels share: the display of one
// transceiver channel, a docking manager holding its echo views (the primary
// one: the sounder's main view, the trawl's downward view; the extended
// view; the trawl's upward view) and a graph channel, with the alarm banner
// drawn over them. It takes the channel's echo lines and the ship's data from
// the packet store, draws the lines, hands the downward line to its bottom
// search, and shows, keeps, publishes ("DPH1") and checks the bottom the
// search finds; clicks become mark requests ("RSP1") and tooltips, events
// of the two delegate bundles set views, scales, alarms and the search. The
// panels themselves say what differs (packet types, views, alarms, layout).
//
// Threads. The UI thread builds, destroys, lays out, paints and ticks the
// panel (the tick is posted to it), handles the mouse and the events fired
// on it. The packet store's dispatcher calls on_packet: it writes echo lines
// into the views (through what they make for a writer thread: the holders'
// column queues, the grids' published windows and marks, the a-scopes' and
// timelines' own hand-overs) and fires s_set_history_packets_dlgt. The
// bottom search's worker calls on_depth and on_gain: they change only the
// panel's state below, put "DPH1" into the store, raise and clear alarms in
// the banner (built for any thread) and fire s_set_gain_dlgt and
// s_play_sound_alarm_dlgt; they never touch a view: the UI thread moves the
// depth into the depth digits when it next draws. Events of the bundles may
// run on any of these threads; each handler keeps to the same rules.
//
// Lock: m_lock guards the state the three threads share: the echo history
// and its current point, the depth payload and the depth to show, the
// bottom-search settings and flags, scroll speed and line counters, view
// modes, graph values and alarm checks. It is held for copies and small
// updates only and is a leaf: nothing is called while it is held (no view,
// store, bundle, bottom search or banner). The views', banner's and bottom
// search's own locks are leaves as well.
//
// The bottom search calls out only through m_gate, which is open while the
// panel is subscribed to a store: unsubscribe_packets waits until no such
// call is left, and a depth found after that is dropped. So once the owner
// has unsubscribed every panel, no panel's thread fires an event or calls a
// store, and the bundles may be disconnected (the hubs carry no lock). The
// owner connects the bundles before subscribing and unsubscribes before
// disconnecting; the destructor stops the bottom search before anything
// else goes.
class KVR_EXPORT s_gui_freq_panel : public s_gui_ctrls_mgr<i_gui_frequency_panel>,
                                    public s_proto::i_listener_event_packet,
                                    public i_sounder_channel_listen,
                                    public i_graph_channel_listen,
                                    public i_digit_listener,
                                    public s_sounder::i_ground_listener,
                                    public i_alarm_listener,
                                    public i_echo_channel {
public:
  // Owner id of the panel's tooltips.
  static constexpr unsigned tooltip_owner = 2000;

  // i_gui_frequency_panel ---------------------------------------------------
  void set_font(s_graph::i_font* font) override;
  void set_depth_font(s_graph::i_font* font) override;
  void set_big_font(s_graph::i_font* font) override;
  void set_text_color(const tpl_s_color<uint8_t>* color) override;
  void set_palette_scheme(const char* scheme) override;
  // Throws the panel's exception for a null sounder bundle.
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) override;
  // Leaves the bundles kept by connect_delegates; the arguments are not used.
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) override;
  void subscribe_packets(s_proto::i_storage_packets* store) override;
  // Leaves the kept store; the argument is not used.
  void unsubscribe_packets(s_proto::i_storage_packets* store) override;
  void set_frequency_text(const wchar_t*) override {}
  void set_transceiver_name(const wchar_t* name) override;
  void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) override { m_tooltip = tooltip; }
  void invalidate_echoes() override;

  // Listeners ----------------------------------------------------------------
  void on_packet(s_proto::i_packet* packet) override;
  void on_activate(s_gui_snd_ch* view) override;
  void on_mark(s_gui_snd_ch* view, unsigned index) override;
  void on_cursor(s_gui_snd_ch* view, const s_point* pt, double fraction, unsigned index) override;
  void on_leave() override;
  void on_activate(s_gui_graph_panel* graph) override;
  void on_depth(double depth) override;
  void on_gain(uint8_t gain) override;
  void on_alarm_shown(int id) override;

  // i_echo_channel, on the active view (the primary view until one is) ------
  const i_id_trn_channel* get_id_trn_channel() const override { return m_id; }
  unsigned short get_range() const override;
  unsigned char get_range_index() const override;
  bool step_range(int step) override;
  unsigned short get_shift() const override;
  bool step_shift(short step) override;
  void set_ping_filter(int filter) override;
  int get_ping_filter() const override;
  void set_scale_db(unsigned char step) override;
  unsigned char get_scale_db() const override;
  // The palette gain is a signed level (the settings' slider goes from -30
  // to 30) carried in the byte: set_gain(uint8_t(-30)) colours the echogram
  // weaker and get_gain gives the same byte back.
  void set_gain(unsigned char gain) override;
  unsigned char get_gain() const override;
  void set_filter_db(short level) override;
  short get_filter_db() const override;
  bool is_ext_view() const override { return m_active && m_active == m_ext; }
  // 0 pelagic, 1 bottom; other values are ignored.
  void set_view_mode_ext(int mode) override;
  int get_view_mode_ext() const override;

  // Control -------------------------------------------------------------------
  using s_gui_ctrls_mgr::on_activate;
  void draw(s_graph::i_double_buffer* surface) override;
  void draw_over(s_graph::i_double_buffer* surface) override;
  void on_tick(unsigned elapsed_ms) override;
  void on_visible_changed(bool visible) override;
  void on_size(int width, int height) override;

  // The parts, borrowed, and copies of the shared state, for readers and
  // tests. UI thread for the parts.
  s_gui_snd_ch* extended_view() { return m_ext; }
  s_gui_graph_panel* graph() { return m_graph; }
  s_gui_alarm* alarm_banner() { return m_alarm; }
  s_gui_snd_ch* active_view() { return m_active; }
  s_data::s_depth_struct depth_payload() const;
  s_data::s_echo_point current_point() const;
  // The point of a texture column of the primary view, or of `view`.
  std::optional<s_data::s_echo_point> history_point(uint32_t column) const;
  std::optional<s_data::s_echo_point> history_point(const s_gui_snd_ch* view, uint32_t column) const;
  uint32_t history_capacity() const;
  bool search_on() const;

protected:
  using e_alarm = s_data::e_alarm_files_idx;

  // The packet types of a subscription, in the order they are added.
  struct s_type_list {
    uint32_t types[8] = {};
    int count = 0;
  };

  // What differs between the panels, decided at construction.
  struct s_panel_kind {
    const wchar_t* talker;        // of "DPH1"
    int silent_alarms[2];         // banner ids that make no sound
    int no_connection_id;         // the banner's "no connection" entry
    bool search_off_clears_point; // bottom search switched: the current point's depth too
  };

  s_gui_freq_panel(const i_id_trn_channel* id, const s_panel_kind& kind);
  ~s_gui_freq_panel() override;

  // Building, for the panels' constructors, which throw their exception E
  // with the member's name when a part cannot be had.
  template <class E>
  s_gui_snd_ch* new_view(i_storage_draw_texture_data* pool, uint8_t timeline, const char* name,
                         const s_texture_factory& textures) {
    s_gui_snd_ch* view = new (std::nothrow) s_gui_snd_ch(pool, timeline, textures);
    if (!view)
      throw E(std::string("not allocated '") + name + "'");
    view->set_listener(this);
    return view;
  }
  template <class E> void new_graph(i_storage_draw_texture_data* pool, const s_texture_factory& textures) {
    m_graph = new (std::nothrow) s_gui_graph_panel(pool, textures);
    if (!m_graph)
      throw E("not allocated 'p_graph_channel'");
    m_graph->set_listener(this);
  }
  // The bottom search, started, with the settings and the adaptive search;
  // mode 1 limits automatic gain to step 7.
  template <class E> void start_search(const s_ground_factory& make, int mode) {
    m_ground.reset(make ? make() : nullptr);
    if (!m_ground)
      throw E("not allocated 'p_ground'");
    if (!m_ground->init(this, mode))
      throw E("not initialed 'p_ground'");
    m_ground->set_params(false, &m_settings);
    m_ground->set_search_type(0, 0);
  }
  // Docks a view or the graph in row 0 of the fill area, before item `pos`.
  void dock(i_gui_ctrl* ctrl, int pos, bool splitter) {
    add_docked_ctrl(ctrl, dock_fill, 0, pos, splitter, 50, 50, 100, 100);
  }
  // The graph's water temperature scale, on its left.
  void add_temperature_scale();
  // One history point per texture column of the primary view (and of the
  // upward one). UI thread.
  void size_history();
  // The banner with its entries {id, lockout ms}, in order.
  void new_alarm(std::initializer_list<std::pair<int, int>> entries);
  // Stops and joins the bottom search: every panel's destructor (and a
  // constructor that fails) calls it first, while the whole panel exists.
  void stop_search() { m_ground.reset(); }

  // The panels' own parts of the behaviour ------------------------------------
  virtual void fail(const char* text) = 0; // throws the panel's exception
  virtual s_type_list subscribed_types() const = 0;
  virtual s_type_list unsubscribed_types() const = 0;
  // Adds (or removes) the panel's event handlers on the kept bundles.
  virtual void bind_handlers(bool add) = 0;
  // Packets other than "RSP1", "TME1", "DAT1" and "POS1".
  virtual void on_other_packet(s_proto::i_packet* packet) = 0;
  // The view where marks are drawn, and whether a click on `view` makes one.
  virtual s_gui_snd_ch* mark_view() = 0;
  virtual bool marks_from(s_gui_snd_ch* view) = 0;
  virtual uint32_t mark_word() const = 0;
  // A depth found, with m_lock held: the panel's own state and its alarm
  // checks; only state of the panel may be touched.
  virtual s_alarm_steps take_depth_locked(double depth) = 0;
  // Scroll speed changed, with m_lock held.
  virtual void reset_line_counters_locked() = 0;

  // Shared steps ------------------------------------------------------------
  bool own(const i_id_trn_channel* channel) const { return channel && m_id->is_equal_to(channel); }
  bool own_device(const std::wstring& device_id) const { return device_id == m_id->get_device_id(); }
  s_gui_snd_ch* active() const { return m_active ? m_active : m_primary; }
  // The echo views there are, primary first.
  template <class F> void each_view(F f) {
    for (s_gui_snd_ch* view : {m_primary, m_second, m_ext})
      if (view)
        f(view);
  }
  // Fired for every echo line of the channel, drawn or not.
  void fire_history(uint64_t timestamp);
  // Fires it when the handling of a line ends, once the views have the line
  // (or left it out): the frame the application asks for on it then shows
  // the line. Fired first, a frame could come before the line reached the
  // views, and nothing would ask to draw it until the next line.
  class s_history_at_end {
  public:
    s_history_at_end(s_gui_freq_panel& panel, uint64_t timestamp) : m_panel(panel), m_timestamp(timestamp) {}
    ~s_history_at_end() { m_panel.fire_history(m_timestamp); }
    s_history_at_end(const s_history_at_end&) = delete;
    s_history_at_end& operator=(const s_history_at_end&) = delete;

  private:
    s_gui_freq_panel& m_panel;
    const uint64_t m_timestamp;
  };
  // The history of the columns of `view`: the upward view's own, the
  // primary's for the others. With m_lock held.
  s_echo_history& history_locked(const s_gui_snd_ch* view) {
    return m_second && view == m_second ? m_second_history : m_history;
  }
  const s_echo_history& history_locked(const s_gui_snd_ch* view) const {
    return m_second && view == m_second ? m_second_history : m_history;
  }
  // A line that `view`'s holder took: the current point with the line's
  // ping number becomes the newest of that view's history. A line the holder
  // refused keeps no point, so points and columns stay in step. With m_lock
  // held.
  void keep_point_locked(const s_gui_snd_ch* view, uint32_t ping) {
    m_history.current().ping_number = ping;
    history_locked(view).push(m_history.current());
  }
  // A column that marks a jump in time: an empty point, as for a column
  // without a line. With m_lock held.
  void keep_mark_point_locked(const s_gui_snd_ch* view) { history_locked(view).push(s_data::s_echo_point{}); }
  // False (logged the first time, then counted) for a line deeper than the
  // range table reaches: its restore buffer is never sized from it.
  bool accept_range(uint32_t range_m);
  // A line the bottom search looks at came (every one, drawn or not; its
  // packet's timestamp): after a pause in them (the channel switched off
  // while its tab was hidden, pinging stopped, the transceiver away) the
  // search starts afresh at its next line, so it neither follows nor
  // reports a bottom from before the pause. Dispatcher thread.
  void note_search_line(uint64_t timestamp);
  // The whole restored line to the bottom search. Dispatcher thread.
  void search_line(const uint16_t* whole, uint32_t length);
  // How deep the transceiver's line must reach for the search to see the
  // bottom it last found (0 before one was found): a view's window may end
  // above the bottom, and the bottom below it is still the bottom. It grows
  // at once and shrinks only by two steps, so a bottom that moves a little
  // does not change the range at every look. UI thread.
  double bottom_reach() const { return m_reach_m; }
  // The ranges to the transceiver, when they changed; the tick calls it when
  // the bottom reach changed.
  virtual void announce_range() = 0;
  // The graph column of one line: the curves that are valid, each on its
  // scale (2 temperature, 3 trawl depth) in the graph colour of its key.
  void draw_graph(const double (&segments)[2][2], const bool (&drawn)[2]);
  // Bottom search switched on or off: no depth shown or kept.
  void set_search_on(bool on);
  void apply_alarm_steps(const s_alarm_steps& steps);
  // The depth digits of the primary view take the depth a worker found.
  void show_found_depth();
  // UI thread, drawing: the views take the transceiver's loss, and the
  // depth digits are live again once a line came. The pass that draws it
  // draws them: no frame is asked for.
  void show_liveness();
  // The depth digits greyed while the lines stay away, or not.
  void show_stale(bool stale);
  // One language text filled with a depth in metres.
  static std::wstring depth_text(const std::wstring& format, int metres);
  // The depth scales' unit and the captions and tooltip formats.
  void update_common_texts(s_resources::i_language* language);
  const wchar_t* ext_caption() const {
    return m_ext_mode_ui == 1 ? m_bottom_caption.c_str() : m_pelagic_caption.c_str();
  }
  // The views' captions, each with the transceiver's name before it when
  // the panel has one: the main (or downward) view's, the upward view's and
  // the extended view's.
  void set_captions(const std::wstring& primary, const std::wstring& second);
  void show_captions();

  // Adds (or removes) the handlers both panels subscribe, on the kept bundles.
  void bind_shared_handlers(bool add);
  // Events both panels handle, each in its own way.
  virtual void handle_filter_db(const i_id_trn_channel* channel, short level, bool extended) = 0;
  virtual void handle_palette_gain(const i_id_trn_channel* channel, signed char gain, bool extended) = 0;
  virtual void handle_scale_db(const i_id_trn_channel* channel, unsigned char step) = 0;
  virtual void handle_ping_filter(const i_id_trn_channel* channel, s_sounder::e_snd_filter filter) = 0;
  virtual void handle_change_ext_view(bool value) = 0;
  virtual void handle_activate_ext_view(const i_id_trn_channel* channel, unsigned char mode) = 0;
  virtual void handle_message(const s_data::s_message_struct& message) = 0;

  // Adds or removes one handler of this panel on a hub.
  template <class C, class... A> void bind(bool add, tpl_s_delegate<A...>& hub, void (C::*handler)(A...)) {
    hook(hub, static_cast<C*>(this), handler, add);
  }

  const i_id_trn_channel* const m_id; // the sounder panel's, valid as long as the panel
  const s_panel_kind m_kind;

  // UI thread, set at construction: the parts.
  s_gui_snd_ch* m_primary = nullptr; // main / downward view
  s_gui_snd_ch* m_second = nullptr;  // upward view (trawl)
  s_gui_snd_ch* m_ext = nullptr;
  s_gui_graph_panel* m_graph = nullptr;
  s_gui_alarm* m_alarm = nullptr;
  std::unique_ptr<s_sounder::i_ground> m_ground;
  s_echo_line_writer m_writer; // the dispatcher's sample buffer

  // UI thread (read by the workers only inside m_gate, or while subscribed).
  s_gui_snd_ch* m_active = nullptr;
  s_gui_sounder_delegates* m_snd = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
  s_proto::i_storage_packets* m_store = nullptr; // one reference while subscribed
  i_gui_tooltip_ctrl* m_tooltip = nullptr;
  int m_last_height = 0;
  int m_ext_mode_ui = 0; // the extended view mode as the UI thread set it
  std::wstring m_pelagic_caption, m_bottom_caption;
  std::wstring m_primary_caption, m_second_caption, m_name;
  s_tooltip_formats m_tooltip_formats;
  s_call_gate m_gate;

  mutable std::mutex m_lock;       // see the class comment; guards what follows
  s_echo_history m_history;        // the primary view's columns, and the current point
  s_echo_history m_second_history; // the upward view's columns
  s_data::s_depth_struct m_depth;  // depth: the bottom (or the trawl's distance to it) in metres, 0 = none
  // Raised each time the transceiver is told lost; the search's answers for
  // lines of an older generation are dropped.
  uint32_t m_generation = 0;
  double m_found_depth = 0; // for the depth digits, taken by the UI thread
  bool m_found_news = false;
  s_sounder::s_ground_settings m_settings;
  bool m_search_on = true;
  bool m_depth_output = false;
  uint8_t m_scroll_speed = 1;
  int m_ext_mode = 0;
  s_value_trace m_temperature;

private:
  void take_mark(const s_data::s_request_set_point_struct& mark);

  // Handlers both panels subscribe.
  void handle_cnt_gridlines(unsigned char count);
  void handle_scrollspeed(unsigned char speed);
  void handle_ascope(bool on);
  void handle_magnifier(bool);
  void handle_em_enable(bool on);
  void handle_set_gain(const i_id_trn_channel* channel, unsigned char gain, bool automatic);
  void handle_depth_out(const i_id_trn_channel* channel, unsigned char flag);
  void handle_type_search(const i_id_trn_channel* channel, s_sounder::e_type_search type, signed char level);
  void handle_enable_search(const i_id_trn_channel* channel, bool on);
  void handle_view_mode_main(const i_id_trn_channel* channel, s_sounder::e_mode_view_main mode);
  void handle_view_mode_ext(const i_id_trn_channel* channel, s_sounder::e_mode_view_ext mode);
  void handle_installed(const s_data::s_cfg_sounder_struct& config, bool online, unsigned char is_new);

  // Lines refused for their range: the first logged, later ones counted and
  // the count logged at most once a minute from the tick.
  std::atomic<bool> m_refusal_logged{false};
  // The transceiver was told lost and has not come back.
  std::atomic<bool> m_lost{false};
  // UI thread: the views show the loss (set when drawing, so a hidden view
  // shows it the moment it is drawn), and the depth digits greyed.
  bool m_lost_shown = false;
  bool m_stale_shown = false;
  // The pace of the channel's lines: the depth greyed once they stay away.
  s_line_pace m_pace;
  std::atomic<unsigned> m_refused{0};
  unsigned m_refusal_ms = 0; // UI thread

  // The bottom reach (UI thread) and the bottom it was last worked out from.
  bool update_bottom_reach();
  double m_reach_m = 0;
  double m_last_bottom = 0; // m_lock: the last bottom found, kept while lost

  // Dispatcher thread: the pause before the search's next line. A longer
  // pause between the search's lines than the slowest ping (a 1000 m line,
  // 3 s in hundredths) makes it start afresh.
  s_line_time m_search_time{300};
  bool m_search_afresh = false;
};

} // namespace s_core::s_gui
