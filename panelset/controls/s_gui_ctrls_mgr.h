#pragma once
#include "panelset/controls/background.h"
#include "panelset/controls/i_gui_ctrls_mgr.h"
#include "panelset/controls/s_dock_layout.h"
#include "panelset/controls/s_gui_container.h"
#include "panelset/controls/system_cursor.h"
#include "shared/i_bitmap.h"

namespace s_core::s_gui {

// The manager's operations fill I's slots where I declares them (the
// exported manager, the navigation strip) and are members otherwise (the
// channel views that dock their parts), so they cannot carry `override`.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif

// The docking manager over an interface I: a container whose children are
// docked on five sides (the arithmetic is s_dock_layout's) over an optional
// background picture. The operator resizes rows and items by dragging the
// splitter bars, which show only as the resize cursor: the gaps show the
// background. Docked controls are children (the container holds them);
// removing a child forgets where it was docked. UI thread only.
template <class I> class s_gui_ctrls_mgr : public s_gui_container<I> {
  using base = s_gui_container<I>;

public:
  s_gui_ctrls_mgr() = default;
  ~s_gui_ctrls_mgr() override { safe_release(m_background); }

  virtual void add_docked_ctrl(i_gui_ctrl* ctrl, int side, int row, int pos, bool item_splitter, int row_min,
                               int item_min, int row_size, int item_size) {
    if (!ctrl || !m_dock.side(side))
      return;
    m_dock.add(ctrl, side, row, pos, item_splitter, row_min, item_min, row_size, item_size);
    this->add_ctrl(ctrl);
  }
  // Only a child is captured (the capture is always one of the children).
  virtual void set_active_ctrl(i_gui_ctrl* ctrl) {
    this->reset_capture();
    if (ctrl && this->is_contains(ctrl)) {
      this->m_captured = ctrl;
      typename base::s_hold hold(ctrl);
      ctrl->activate();
    }
  }
  // Moves the first item of from_side that holds the control, unless it is
  // already at the destination.
  virtual void move_docked_ctrl(int from_side, i_gui_ctrl* ctrl, int to_side, int to_row, int to_pos) {
    int row = 0, pos = 0;
    if (m_dock.find(from_side, ctrl, &row, &pos) && (from_side != to_side || row != to_row || pos != to_pos))
      move_docked(from_side, row, pos, to_side, to_row, to_pos);
  }
  virtual void move_docked(int from_side, int from_row, int from_pos, int to_side, int to_row, int to_pos) {
    m_dock.move(from_side, from_row, from_pos, to_side, to_row, to_pos);
  }
  virtual void set_dock_sizes(int top, int bottom, int left, int right) {
    m_dock.set_dock_sizes(top, bottom, left, right);
  }
  virtual void set_item_splitter(bool on, int side, int row, int pos) {
    m_dock.set_item_splitter(on, side, row, pos);
  }
  virtual void set_row_splitter(bool on, int side, int row) { m_dock.set_row_splitter(on, side, row); }
  virtual void remove_all_docked() { remove_all_ctrls(); }
  virtual void set_background(s_graph::i_bitmap* bitmap, int mode) {
    if (bitmap)
      bitmap->add_ref();
    safe_release(m_background);
    m_background = bitmap;
    m_background_mode = mode;
  }
  void set_row_size(int size, int side, int row) { m_dock.set_row_size(size, side, row); }
  void set_item_size(int size, int side, int row, int pos) { m_dock.set_item_size(size, side, row, pos); }
  void share_rows(int side) { m_dock.share_rows(side); }
  void update_splitters() { m_dock.update_splitters(); }
  void update_layout() { m_dock.layout(this->get_width(), this->get_height()); }

  // A child that goes is no longer docked anywhere.
  void remove_ctrl(i_gui_ctrl* ctrl) override {
    m_dock.forget(ctrl);
    base::remove_ctrl(ctrl);
  }
  void remove_all_ctrls() override {
    end_drag();
    base::remove_all_ctrls();
    m_dock.clear();
  }

  void on_size(int width, int height) override { m_dock.layout(width, height); }

  void draw(i_double_buffer* surface) override {
    draw_background(surface, m_background, this->get_width(), this->get_height(), m_background_mode != 0);
  }

  // Over a bar the pointer shows the resize cursor and the move goes no
  // further; while a bar is dragged every move resizes.
  bool on_mouse_move(const s_point* pt, const s_point* prev_pt) override {
    s_point p = *pt;
    this->to_client(&p);
    if (m_drag) {
      if (m_drag_bar.item >= 0)
        set_item_size(m_drag_bar.size + (p.y - m_press.y), m_drag_bar.side, m_drag_bar.row, m_drag_bar.item);
      else
        set_row_size(m_drag_bar.size + (p.x - m_press.x), m_drag_bar.side, m_drag_bar.row);
      this->invalidate();
      return true;
    }
    if (const s_dock_bar* bar = m_dock.bar_at(p)) {
      show_cursor_for(*bar);
      return true;
    }
    set_system_cursor(e_system_cursor::arrow);
    return base::on_mouse_move(pt, prev_pt);
  }
  bool on_lbutton_down(const s_point* pt, unsigned keys) override {
    s_point p = *pt;
    this->to_client(&p);
    if (const s_dock_bar* bar = m_dock.bar_at(p)) {
      m_drag_bar = *bar; // the bars are rebuilt during a drag
      show_cursor_for(*bar);
      m_press = p;
      m_drag = true;
      return true;
    }
    return base::on_lbutton_down(pt, keys);
  }
  bool on_lbutton_up(const s_point* pt, unsigned keys) override {
    if (!m_drag)
      return base::on_lbutton_up(pt, keys);
    end_drag();
    update_splitters();
    return true;
  }
  // A nested manager that loses the capture in the middle of a drag (another
  // button pressed elsewhere) will not see that drag's release.
  void on_deactivate() override {
    if (m_drag) {
      end_drag();
      update_splitters();
    }
  }

  const s_dock_layout& dock() const { return m_dock; }
  bool is_dragging() const { return m_drag; }

protected:
  s_dock_layout m_dock;

private:
  static void show_cursor_for(const s_dock_bar& bar) {
    set_system_cursor(bar.item >= 0 ? e_system_cursor::size_ns : e_system_cursor::size_we);
  }
  void end_drag() {
    if (m_drag)
      set_system_cursor(e_system_cursor::arrow);
    m_drag = false;
  }

  bool m_drag = false;
  s_dock_bar m_drag_bar;
  s_point m_press; // client coordinates
  s_graph::i_bitmap* m_background = nullptr;
  int m_background_mode = 1; // tiled
};

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

} // namespace s_core::s_gui
