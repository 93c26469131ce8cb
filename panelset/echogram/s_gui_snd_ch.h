#pragma once
#include <atomic>
#include <cstdint>
#include <optional>

#include "panelset/controls/s_gui_ctrls_mgr.h"
#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/echogram/i_gui_draw_texture_data.h"
#include "panelset/echogram/s_gui_ascope_panel.h"
#include "panelset/echogram/s_gui_depth_digit_panel.h"
#include "panelset/echogram/s_gui_exeption.h"
#include "panelset/echogram/s_gui_grid_panel.h"
#include "panelset/echogram/s_gui_pallete_panel.h"
#include "panelset/echogram/s_gui_timeline_panel.h"
#include "panelset/echogram/s_line_time.h"
#include "panelset/echogram/tpl_buff_interpolator.h"
#include "shared/export.h"

namespace s_core::s_gui {

class s_gui_snd_ch;

class s_gui_snd_ch_exeption : public s_gui_exeption {
public:
  using s_gui_exeption::s_gui_exeption;
};

// What a channel view tells the frequency panel that owns it. History
// indices are those of the panel's echo history: index i is texture column
// i. UI thread.
class i_sounder_channel_listen {
public:
  virtual void on_activate(s_gui_snd_ch* view) = 0;
  // A click in the mark column.
  virtual void on_mark(s_gui_snd_ch* view, unsigned index) = 0;
  // The pointer over the echogram: where it is in window coordinates, its
  // fraction of the view's depth and the column under it.
  virtual void on_cursor(s_gui_snd_ch* view, const s_point* pt, double fraction, unsigned index) = 0;
  virtual void on_leave() = 0;

protected:
  ~i_sounder_channel_listen() = default;
};

using s_gui_label = s_gui_static_ctrl<i_gui_static_ctrl>;

// One echogram view of a transceiver channel: the scrolling echogram (a
// texture holder from the sounder panel's pool) with the palette bar at its
// left, the a-scope at its right (hidden at first), a timeline strip on top
// when made with a timeline height, the depth grid and its scales over the
// echogram, and the bottom depth and a caption drawn over everything, at
// any width and clear of the scale's texts.
//
// The frequency panel feeds it one echo line at a time, one value per
// centimetre over the view's depth window: the line is resampled to the
// echogram's 1000 rows and written to the holder and the a-scope, then
// committed (put_line .. commit_line). The window is the grid's key-1 scale
// (view_start to view_end).
//
// Threads: the line operations (put_line, put_line_white, mark_bottom,
// clear_line, commit_line, note_line_time, commit_jump_mark, add_mark) come
// from the thread that writes echo lines and touch only what is built for
// it: the resampler and the lines' time (that thread's alone), the holder's
// column queue, the a-scope's lines, the timeline's line count, the grid's
// published window and its marks, and the atomics below, which the UI
// thread refreshes. Everything else is UI thread. The
// view adds no lock; each lock it reaches is a leaf.
class KVR_EXPORT s_gui_snd_ch final : public s_gui_ctrls_mgr<i_gui_ctrl> {
public:
  static constexpr int rows = 1000;
  static constexpr int bar_width = 10;
  static constexpr int ascope_width = 60;
  // The least echogram beside the a-scope: a narrower view hides the a-scope.
  static constexpr int least_echogram = 20;
  static constexpr int band_rows = 15; // the band under the bottom in white-line mode
  // More than the slowest ping and its ping period can part two lines: 5 s.
  static constexpr uint64_t jump_pause = 500;
  // Lines within 1 s of a new range or shift are left out: the ranges an
  // operator steps through on the way to another (each press, each turn of
  // the wheel) leave no column drawn at a scale shown for a moment.
  static constexpr uint64_t settle_pause = 100;
  // The caption's place over the echogram: its top and height.
  static constexpr int caption_top = 10;
  static constexpr int caption_height = 30;
  // The caption's font is large (36 pixels): at 0.4 it still reads.
  static constexpr float caption_min_scale = 0.4f;

  // UI thread, GL context current. Throws its exception ("Cannot create
  // 'p_echo_panel'" without a holder, "Cannot create 'p_time_panel'") or
  // the strips'.
  s_gui_snd_ch(i_storage_draw_texture_data* pool, uint8_t timeline_height,
               const s_texture_factory& textures = graphics_textures());
  ~s_gui_snd_ch() override;

  // Echo lines -------------------------------------------------------------
  void put_line(unsigned count, const uint16_t* line);
  // The line with the water above the bottom as it is, a band of the colour
  // of level 0 at the bottom and the echo from the bottom on below it; the
  // band is cut at the last row. A bottom above the view is a plain line.
  void put_line_white(double bottom, unsigned count, const uint16_t* line);
  // `rows` rows of the bottom line colour (graph_1) from the bottom's row.
  void mark_bottom(int rows, double bottom);
  void clear_line();
  // False when the holder refused the line: then neither the grid's dots and
  // marks nor the timeline move, as the echogram does not.
  bool commit_line();
  // The stamp of each line meant for the view, drawn or not (hundredths of
  // a second): a jump in time, back or on by more than jump_pause, or a new
  // window (range or shift) since the line before, is marked before the
  // next line drawn.
  void note_line_time(uint64_t stamp);
  // Whether the line noted last is to be left out: the window changed less
  // than settle_pause before it.
  bool settling() const;
  // When a jump or a new window was noted since the last column, a column
  // of the jump mark becomes the newest one (the grid's marks and the
  // timeline move with it); true when one did. Before the next line's
  // put_line.
  bool commit_jump_mark();
  // A grid mark at the column of that history index, when it is shown.
  void add_mark(unsigned index);

  // UI thread ----------------------------------------------------------------
  // The operator's choice; shown where the view has room for it.
  void show_ascope(bool show);
  bool ascope_shown() const { return m_ascope_shown.load(std::memory_order_relaxed); }
  // A new dB step rebuilds the colour table and the palette.
  // The palette colours the echogram and the a-scope: each change asks for
  // them again.
  void set_scale_db(uint8_t step);
  // The palette gain, a signed level, for the bar, the a-scope and the
  // echogram.
  void set_palette_gain(int8_t gain);
  void set_palette_filter(short level);
  void set_zoom(bool on) { m_grid->set_zoom(on); }
  bool is_zoom_shown() { return m_grid->is_zoom_shown(); }
  void add_depth_scale(const s_scale_config& config, double shift);
  void set_ping_filter(int filter);
  int ping_filter() const { return m_ping_filter; }
  // The scheme's colours from the palette bar's table.
  void apply_scheme_colors();
  void set_listener(i_sounder_channel_listen* listener) { m_listener = listener; }
  // A view that draws only while it is shown (the extended view) starts
  // blank each time it is shown again; while it is hidden its echogram is
  // hidden too, so its texture is let go (the pool's release_unused).
  void set_blank_when_shown(bool blank) { m_blank_when_shown = blank; }
  // Drawn around the view while it is active.
  void set_frame_color(const tpl_s_color<uint8_t>& color) { m_frame_color = color; }
  // The view's transceiver is lost: the caption greyed and the a-scope
  // emptied (it never holds the last ping of a transceiver that went),
  // until it is back. Asks for no frame: the owner calls it as it draws the
  // view (or asks for one).
  void set_lost(bool lost);
  bool lost() const { return m_lost; }

  // The parts, borrowed.
  s_gui_pallete_panel* palette_bar() { return m_bar; }
  s_gui_ascope_panel* ascope() { return m_ascope; }
  s_gui_grid_panel* grid() { return m_grid; }
  s_gui_depth_digit_panel* depth_digits() { return m_digits; }
  s_gui_label* label() { return m_label; }
  i_gui_draw_texture_data* texture_data() { return m_holder; }
  s_gui_timeline_panel* timeline() { return m_timeline; }
  // For the frequency panel's alarm banner.
  const tpl_s_color<uint8_t>& alarm_text_color() const { return m_alarm_text; }
  const tpl_s_color<uint8_t>& alarm_outline_color() const { return m_alarm_outline; }
  const tpl_s_color<uint8_t>& alarm_background_color() const { return m_alarm_background; }
  // The resampled line of the last put_line or put_line_white.
  const uint16_t* resampled() const { return m_resampler.data; }

  // Asks to repaint what a new echo line changes: the echogram with the
  // grid, zoom and depth digits over it, the a-scope and the timeline.
  void invalidate_echo();

  void draw(s_graph::i_double_buffer* surface) override;
  void draw_over(s_graph::i_double_buffer* surface) override;
  bool on_mouse_move(const s_point* pt, const s_point* prev_pt) override;
  bool on_lbutton_down(const s_point* pt, unsigned keys) override;
  void on_activate() override;
  void on_visible_changed(bool visible) override;
  void on_size(int width, int height) override;

private:
  using base = s_gui_ctrls_mgr<i_gui_ctrl>;

  void build(i_storage_draw_texture_data* pool, const s_texture_factory& textures);
  void release_parts();
  void resample(unsigned count, const uint16_t* line);
  // The row of a depth in the window, 0 .. rows; false above the window.
  bool row_of(double depth, int* row) const;
  // Shows or hides the a-scope for a view this wide; true when that changed.
  bool fit_ascope(int width);
  void place_parts();
  void place_texts();
  void note_widths();
  // The caption's colours: live, or greyed while lost.
  void color_caption();
  bool over_grid(const s_point& p);

  tpl_buff_interpolator<uint16_t> m_resampler{rows};
  tpl_s_color<uint8_t> m_frame_color{150, 150, 150, 255};
  tpl_s_color<uint8_t> m_alarm_text{255, 255, 255, 255};
  tpl_s_color<uint8_t> m_alarm_outline{0, 0, 0, 255};
  tpl_s_color<uint8_t> m_alarm_background{255, 0, 0, 200};
  s_gui_pallete_panel* m_bar = nullptr;
  s_gui_ascope_panel* m_ascope = nullptr;
  s_gui_grid_panel* m_grid = nullptr;
  s_gui_depth_digit_panel* m_digits = nullptr;
  s_gui_label* m_label = nullptr;
  i_gui_draw_texture_data* m_holder = nullptr;
  s_gui_timeline_panel* m_timeline = nullptr;
  i_sounder_channel_listen* m_listener = nullptr;
  const uint8_t m_timeline_height;
  int m_ping_filter = 0;
  // The caption's live colours.
  tpl_s_color<uint8_t> m_caption_text, m_caption_outline;
  bool m_lost = false;
  bool m_blank_when_shown = false;
  bool m_labels_beyond = false; // the scale's labels stand over the a-scope
  bool m_shown = true;          // as last told: set_visible tells even when nothing changed

  // The line writer's: the lines' time, the window of the last line, the
  // stamps of the last line and of the last new window, and a jump not
  // marked yet.
  s_line_time m_line_time{jump_pause};
  std::optional<s_scale_window> m_line_window;
  uint64_t m_line_stamp = 0;
  std::optional<uint64_t> m_window_changed;
  bool m_jump_pending = false;

  // Set on the UI thread, read by the line writer.
  std::atomic<bool> m_ascope_shown{false};
  bool m_ascope_wanted = false; // UI thread
  std::atomic<int> m_holder_width{0};
  std::atomic<int> m_texture_width{0};
};

} // namespace s_core::s_gui
