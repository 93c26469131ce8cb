#pragma once
#include <cstdint>

#include "panelset/controls/s_gui_ctrls_mgr.h"
#include "panelset/echogram/i_gui_draw_texture_data.h"
#include "panelset/echogram/s_gui_exeption.h"
#include "panelset/echogram/s_gui_grid_panel.h"
#include "panelset/echogram/s_gui_pallete_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

class s_gui_graph_panel;

class s_gui_graph_panel_exeption : public s_gui_exeption {
public:
  using s_gui_exeption::s_gui_exeption;
};

// Told when the operator activates a graph channel. UI thread.
class i_graph_channel_listen {
public:
  virtual void on_activate(s_gui_graph_panel* graph) = 0;

protected:
  ~i_graph_channel_listen() = default;
};

// A filled rectangle where a channel view has its a-scope, so that a graph
// lines up with the echogram views beside it.
class s_gui_dummy_ascope_panel final : public s_gui_ctrl<i_gui_ctrl> {
public:
  void set_color(const tpl_s_color<uint8_t>& color) { m_color = color; }
  const tpl_s_color<uint8_t>& color() const { return m_color; }
  void draw(s_graph::i_double_buffer* surface) override;

private:
  tpl_s_color<uint8_t> m_color{0, 0, 0, 255};
};

// A scrolling trace of values over time (the water temperature, the trawl's
// depth), drawn like an echogram: each echo line the owner clears the
// holder's pending column, adds a segment per value from the value shown to
// the next one, and commits the column. A segment is a run of the palette's
// special rows (level 1..3 draw in "graph_1".."graph_3") on the grid's
// scale of its key; that scale's window decides where a value lies.
//
// Threads: add_segment and commit_line (and the holder's clear_line) come
// from the thread that writes echo lines and reach only the holder's column
// queue and the grid's published windows and marks; everything else is UI
// thread.
class KVR_EXPORT s_gui_graph_panel final : public s_gui_ctrls_mgr<i_gui_ctrl> {
public:
  static constexpr int rows = 1000;
  static constexpr int ascope_width = 60;
  static constexpr int segment_rows = 10; // added to the rows between the two values

  // UI thread, GL context current. Throws its exception ("Cannot create
  // 'p_graph_data_panel'") without a holder, or the palette bar's.
  explicit s_gui_graph_panel(i_storage_draw_texture_data* pool,
                             const s_texture_factory& textures = graphics_textures());
  ~s_gui_graph_panel() override;

  // The rows from `from` to `to` on the scale of that key, and ten more, in
  // palette index level + 128. A value outside the window is drawn to the
  // nearer end as seen from the other value; two such values draw nothing.
  void add_segment(uint8_t key, int8_t level, double from, double to);
  void commit_line();

  void show_ascope(bool show);
  // Asks to repaint what a new line changes: the trace with the grid over it.
  void invalidate_echo() { m_holder->invalidate(); }
  // "line" for the grid, the colour of level 0 for the a-scope's place, the
  // graph colours for the scales.
  void apply_scheme_colors();
  void set_listener(i_graph_channel_listen* listener) { m_listener = listener; }
  void set_frame_color(const tpl_s_color<uint8_t>& color) { m_frame_color = color; }

  // The parts, borrowed.
  s_gui_pallete_panel* palette_bar() { return m_bar; }
  s_gui_grid_panel* grid() { return m_grid; }
  s_gui_dummy_ascope_panel* ascope_placeholder() { return m_ascope; }
  i_gui_draw_texture_data* texture_data() { return m_holder; }

  void draw(s_graph::i_double_buffer* surface) override;
  void draw_over(s_graph::i_double_buffer* surface) override;
  void on_activate() override;
  void on_size(int width, int height) override;

private:
  using base = s_gui_ctrls_mgr<i_gui_ctrl>;

  void build(i_storage_draw_texture_data* pool, const s_texture_factory& textures);
  void release_parts();

  s_gui_pallete_panel* m_bar = nullptr;
  tpl_s_color<uint8_t> m_frame_color{150, 150, 150, 255};
  s_gui_grid_panel* m_grid = nullptr;
  s_gui_dummy_ascope_panel* m_ascope = nullptr;
  i_gui_draw_texture_data* m_holder = nullptr;
  i_graph_channel_listen* m_listener = nullptr;
};

} // namespace s_core::s_gui
