#pragma once
#include <atomic>
#include <mutex>
#include <vector>

#include "panelset/controls/drawing_thread.h"
#include "panelset/controls/i_gui_ctrl.h"
#include "panelset/controls/paint_area.h"
#include "panelset/controls/paint_cover.h"
#include "panelset/controls/redraw_waker.h"

namespace s_core::s_gui {

// The default control over an interface I (i_gui_ctrl or one derived from
// it): geometry, the eight state flags, the redraw request, painting and
// ticking; input is accepted and ignored. Reference count 1, size 0 x 0 at
// (0, 0), visible and enabled after construction. After I's operations it
// adds one of its own, on_size, which every control that lays itself out
// overrides.
template <class I> class s_gui_ctrl : public I {
public:
  using I::set_pos; // an interface may add a set_pos of its own (the tooltip's)

  s_gui_ctrl() = default;
  s_gui_ctrl(const s_gui_ctrl&) = delete;
  s_gui_ctrl& operator=(const s_gui_ctrl&) = delete;
  ~s_gui_ctrl() override { drop_queue(); }

  // A control in a tree queues itself (once until the next frame) at the
  // root; the root itself stands for the whole window. The first request
  // after a frame wakes the host's drawing tick, on whichever thread.
  void invalidate() override {
    i_gui_ctrl* root = tree_root();
    if (!root) {
      m_invalidated.store(true, std::memory_order_release);
      wake_once();
      return;
    }
    if (on_drawing_thread())
      return invalidate_part({0, 0, m_rect.width, m_rect.height});
    if (m_queued.exchange(true, std::memory_order_acq_rel))
      return;
    this->add_ref();
    root->queue_dirty(this, nullptr);
  }
  bool is_invalidated() override {
    return m_invalidated.load(std::memory_order_acquire) || m_has_queue.load(std::memory_order_acquire);
  }
  void reset_invalidated() override {
    m_woken.store(false, std::memory_order_release);
    m_invalidated.store(false, std::memory_order_release);
    drop_queue();
  }
  void queue_dirty(i_gui_ctrl* ctrl, const s_rect* rect) override {
    std::lock_guard<std::mutex> lock(m_queue_lock);
    if (ctrl)
      m_queue.push_back(ctrl);
    else if (rect)
      m_queued_rects.push_back(*rect);
    m_has_queue.store(true, std::memory_order_release);
    wake_once();
  }
  void take_dirty(s_dirty_region* region) override {
    m_woken.store(false, std::memory_order_release);
    note_drawing_thread();
    if (m_invalidated.exchange(false, std::memory_order_acq_rel))
      region->add_all();
    std::vector<s_rect> rects;
    for (i_gui_ctrl* ctrl : take_queue(&rects)) {
      ctrl->end_dirty();
      const s_rect* r = ctrl->get_rect();
      s_point at{r->x, r->y};
      if (i_gui_ctrl* parent = ctrl->get_parent())
        parent->to_screen(&at);
      region->add(s_rect{at.x, at.y, r->width, r->height});
      ctrl->i_ref::release();
    }
    for (const s_rect& rect : rects)
      region->add(rect);
  }
  void end_dirty() override { m_queued.store(false, std::memory_order_release); }
  void set_mark(bool mark) override { m_mark = mark; }
  bool is_marked() override { return m_mark; }
  bool is_topmost() override { return m_topmost; }
  bool is_visible() override { return m_visible; }
  bool has_size() override { return this->get_width() != 0 && this->get_height() != 0; }
  bool is_active() override { return m_active; }
  bool is_enabled() override { return m_enabled; }
  bool is_pressed() override { return m_pressed; }
  bool is_focused() override { return m_focused; }

  // A control that moves or changes size leaves pixels behind in its
  // parent, which repaints.
  void set_pos(int x, int y) override {
    const bool moved = x != m_rect.x || y != m_rect.y;
    m_rect.x = x;
    m_rect.y = y;
    if (moved && m_parent)
      m_parent->invalidate();
  }
  void set_size(int width, int height) override {
    const bool changed = width != m_rect.width || height != m_rect.height;
    m_rect.width = width;
    m_rect.height = height;
    on_size(width, height);
    if (changed && m_parent)
      m_parent->invalidate();
  }
  const s_rect* get_rect() override { return &m_rect; }
  int get_width() override { return m_rect.width; }
  int get_height() override { return m_rect.height; }
  s_point* to_client(s_point* pt) override {
    pt->x -= m_rect.x;
    pt->y -= m_rect.y;
    return pt;
  }
  s_point* to_screen(s_point* pt) override {
    pt->x += m_rect.x;
    pt->y += m_rect.y;
    return m_parent ? m_parent->to_screen(pt) : pt;
  }

  void press() override {
    this->set_pressed();
    this->set_focused();
  }
  void release() override {
    this->reset_pressed();
    this->reset_focused();
  }
  void set_pressed() override { m_pressed = true; }
  void reset_pressed() override { m_pressed = false; }
  void set_focused() override { m_focused = true; }
  void reset_focused() override { m_focused = false; }
  // A subtree joining a tree hands what it was asked to repaint to its new
  // root.
  void set_parent(i_gui_ctrl* parent) override {
    m_parent = parent;
    if (!parent || !is_invalidated())
      return;
    reset_invalidated();
    invalidate();
  }
  i_gui_ctrl* get_parent() override { return m_parent; }
  void set_topmost(bool topmost) override { m_topmost = topmost; }
  // Tells on_visible_changed even when nothing changed.
  void set_visible(bool visible) override {
    const bool changed = visible != m_visible;
    m_visible = visible;
    this->on_visible_changed(visible);
    if (changed)
      this->invalidate();
  }
  void enable() override { m_enabled = true; }
  void disable() override { m_enabled = false; }
  void activate() override {
    m_active = true;
    this->on_activate();
  }
  void deactivate() override {
    m_active = false;
    this->on_deactivate();
  }

  void tick(unsigned elapsed_ms) override { this->on_tick(elapsed_ms); }
  void paint(i_double_buffer* surface) override {
    paint_framed(surface, [] {});
  }
  void draw(i_double_buffer*) override {}
  void draw_over(i_double_buffer*) override {}
  void on_tick(unsigned) override {}

  bool on_mouse_move(const s_point*, const s_point*) override { return true; }
  bool on_lbutton_down(const s_point*, unsigned) override { return true; }
  bool on_lbutton_up(const s_point*, unsigned) override { return true; }
  bool on_rbutton_down(const s_point*, unsigned) override { return true; }
  bool on_rbutton_up(const s_point*, unsigned) override { return true; }
  bool on_mouse_wheel(const s_point*, int, unsigned) override { return true; }
  void on_key_down(unsigned) override {}
  void on_key_up(unsigned) override {}
  void on_visible_changed(bool) override {}
  void on_activate() override {}
  void on_deactivate() override {}

  virtual void on_size(int width, int height) {}

protected:
  // The control's rectangle, or a part of it (control pixels), in window
  // pixels.
  s_rect window_rect() { return window_rect({0, 0, m_rect.width, m_rect.height}); }
  s_rect window_rect(const s_rect& part) {
    s_point at{part.x, part.y};
    this->to_screen(&at);
    return {at.x, at.y, part.width, part.height};
  }
  // The root of the tree the control is in; null outside a tree.
  i_gui_ctrl* tree_root() {
    i_gui_ctrl* root = m_parent;
    while (root && root->get_parent())
      root = root->get_parent();
    return root;
  }
  // UI thread, in a tree: the root repaints `part` (control pixels, which
  // may reach outside the control) at the next frame.
  void invalidate_part(const s_rect& part) {
    if (i_gui_ctrl* root = tree_root()) {
      const s_rect rect = window_rect(part);
      root->queue_dirty(nullptr, &rect);
    }
  }

  // The painting order every control keeps: nothing when invisible or
  // without size; otherwise, translated to the control's position, its own
  // look, then `between` (a container's children), then draw_over.
  template <class F> void paint_framed(i_double_buffer* surface, F&& between) {
    if (!this->is_visible() || !this->has_size())
      return;
    // A control outside the tree (drawn by another's draw_over) does not
    // know where it is in the window: never left out.
    if (m_parent && paint_area() && !in_paint_area(window_rect()))
      return;
    surface->push_matrix();
    surface->translate(float(m_rect.x), float(m_rect.y));
    reach_paint_cover(this, surface);
    this->draw(surface);
    between();
    this->draw_over(surface);
    surface->pop_matrix();
  }

  s_rect m_rect;
  i_gui_ctrl* m_parent = nullptr; // not counted
  bool m_topmost = false;
  bool m_visible = true;
  bool m_pressed = false;
  bool m_focused = false;
  bool m_active = false;
  bool m_enabled = true;
  bool m_mark = false;
  // Set from any thread (see i_gui_ctrl::invalidate), read by the UI thread.
  std::atomic<bool> m_invalidated{false};

private:
  std::vector<i_gui_ctrl*> take_queue(std::vector<s_rect>* rects = nullptr) {
    std::vector<i_gui_ctrl*> taken;
    std::lock_guard<std::mutex> lock(m_queue_lock);
    taken.swap(m_queue);
    if (rects)
      rects->swap(m_queued_rects);
    else
      m_queued_rects.clear();
    m_has_queue.store(false, std::memory_order_release);
    return taken;
  }
  void drop_queue() {
    for (i_gui_ctrl* ctrl : take_queue()) {
      ctrl->end_dirty();
      ctrl->i_ref::release();
    }
  }

  std::atomic<bool> m_queued{false}; // waiting in the root's queue
  // A root's: descendants that asked for a repaint, one reference each.
  // A leaf lock: nothing is called while it is held.
  std::mutex m_queue_lock; // guards m_queue and m_queued_rects
  std::vector<i_gui_ctrl*> m_queue;
  std::vector<s_rect> m_queued_rects;
  std::atomic<bool> m_has_queue{false};
  // The host's drawing tick was woken for what is not drawn yet: a whole
  // window or a queued part wakes it once until the next frame takes them.
  std::atomic<bool> m_woken{false};
  void wake_once() {
    if (!m_woken.exchange(true, std::memory_order_acq_rel))
      wake_redraw();
  }
};

} // namespace s_core::s_gui
