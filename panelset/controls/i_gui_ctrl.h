#pragma once
#include "panelset/controls/s_dirty_region.h"
#include "shared/graph_types.h"
#include "shared/i_double_buffer.h"
#include "shared/i_ref.h"

namespace s_core::s_gui {

using s_graph::i_double_buffer;
using s_graph::s_point;
using s_graph::s_rect;
using s_graph::tpl_s_color;

// Button and modifier bits of the `keys` that the mouse operations receive.
// They are the display's own values; the host maps its toolkit's event state
// onto them.
enum e_mouse_keys : unsigned {
  mk_lbutton = 0x0001,
  mk_rbutton = 0x0002,
  mk_shift = 0x0004,
  mk_control = 0x0008,
  mk_mbutton = 0x0010,
};

// The wheel `delta` of one notch; the sign gives the direction (positive:
// away from the operator).
constexpr int wheel_notch = 120;

// Every element of the screen is a control. Controls form a tree: a position
// is relative to the parent's top-left corner, a control draws in its own
// coordinates (its parent has translated the surface), and the points that
// the mouse operations receive are in the parent's coordinates, the space of
// the control's rectangle. Pixels, y pointing down.
//
// Threads: the host calls everything on its UI thread, the once-a-second
// tick included (the housekeeping thread posts it there), so a tick never
// lands in the middle of a paint or an input event and controls take no
// lock. The one exception is invalidate: panels that take packets or
// pictures on other threads ask for a redraw from there. It only reads the
// parent chain, which the owner builds before and takes apart after those
// threads deliver, and sets the root's flag atomically.
//
// A redraw request is either the whole window (a root's own invalidate, or a
// root's reset) or a control's rectangle. A control that changes what it
// shows asks for its own rectangle; showing, hiding, moving and resizing a
// control ask by themselves.
//
// `release` of a control clears its pressed and focused flags. A reference
// is dropped with i_ref's release: `ctrl->i_ref::release()` or safe_release.
class i_gui_ctrl : public i_ref {
public:
  // A redraw request: it climbs to the root, which alone holds the flag.
  virtual void invalidate() = 0;
  virtual bool is_invalidated() = 0;
  virtual void reset_invalidated() = 0;
  virtual void set_mark(bool mark) = 0;
  virtual bool is_marked() = 0;
  virtual bool is_topmost() = 0;
  virtual bool is_visible() = 0;
  // Width and height both non-zero.
  virtual bool has_size() = 0;
  virtual bool is_active() = 0;
  virtual bool is_enabled() = 0;
  virtual bool is_pressed() = 0;
  virtual bool is_focused() = 0;
  virtual void set_pos(int x, int y) = 0;
  virtual void set_size(int width, int height) = 0;
  // The control's own rectangle in its parent's coordinates, valid while the
  // control lives.
  virtual const s_rect* get_rect() = 0;
  virtual int get_width() = 0;
  virtual int get_height() = 0;
  // Converts a point in place, from the parent's coordinates into the
  // control's own, and returns it.
  virtual s_point* to_client(s_point* pt) = 0;
  // Converts a point in place, from the control's own coordinates into those
  // of the window the root lies in, and returns it.
  virtual s_point* to_screen(s_point* pt) = 0;
  // Pressed and focused together.
  virtual void press() = 0;
  virtual void release() = 0;
  virtual void set_pressed() = 0;
  virtual void reset_pressed() = 0;
  virtual void set_focused() = 0;
  virtual void reset_focused() = 0;
  // Not counted: a child never holds its parent.
  virtual void set_parent(i_gui_ctrl* parent) = 0;
  virtual i_gui_ctrl* get_parent() = 0;
  virtual void set_topmost(bool topmost) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual void enable() = 0;
  virtual void disable() = 0;
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  virtual void tick(unsigned elapsed_ms) = 0;
  // The control, then (containers) its children, then what lies over them.
  virtual void paint(i_double_buffer* surface) = 0;
  virtual void draw(i_double_buffer* surface) = 0;
  virtual void draw_over(i_double_buffer* surface) = 0;
  virtual void on_tick(unsigned elapsed_ms) = 0;
  virtual bool on_mouse_move(const s_point* pt, const s_point* prev_pt) = 0;
  virtual bool on_lbutton_down(const s_point* pt, unsigned keys) = 0;
  virtual bool on_lbutton_up(const s_point* pt, unsigned keys) = 0;
  virtual bool on_rbutton_down(const s_point* pt, unsigned keys) = 0;
  virtual bool on_rbutton_up(const s_point* pt, unsigned keys) = 0;
  virtual bool on_mouse_wheel(const s_point* pt, int delta, unsigned keys) = 0;
  virtual void on_key_down(unsigned key) = 0;
  virtual void on_key_up(unsigned key) = 0;
  virtual void on_visible_changed(bool visible) = 0;
  virtual void on_activate() = 0;
  virtual void on_deactivate() = 0;

  // Partial frames. invalidate asks the root to repaint the control's
  // rectangle (a root's own invalidate asks for the whole window); the
  // root's owner takes what was asked for before each frame.
  // Held by the root until the next frame: a rectangle in window pixels
  // that a descendant asked to repaint on the UI thread, or (ctrl not null,
  // with a reference) a descendant that asked from another thread, whose
  // place the UI thread reads.
  virtual void queue_dirty(i_gui_ctrl* ctrl, const s_rect* rect) = 0;
  // A root: moves what it was asked to repaint into the region (window
  // pixels) and forgets it. UI thread.
  virtual void take_dirty(s_dirty_region* region) = 0;
  // The root has taken the control's request.
  virtual void end_dirty() = 0;
};

} // namespace s_core::s_gui
