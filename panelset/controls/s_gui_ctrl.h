#pragma once
#include <atomic>

#include "panelset/controls/i_gui_ctrl.h"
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

  // The control without a parent keeps the request and wakes the host's
  // drawing tick once until it is reset.
  void invalidate() override {
    if (m_parent) {
      m_parent->invalidate();
      return;
    }
    if (!m_invalidated.exchange(true, std::memory_order_acq_rel))
      wake_redraw();
  }
  bool is_invalidated() override { return m_invalidated.load(std::memory_order_acquire); }
  void reset_invalidated() override { m_invalidated.store(false, std::memory_order_release); }
  void set_mark(bool mark) override { m_mark = mark; }
  bool is_marked() override { return m_mark; }
  bool is_topmost() override { return m_topmost; }
  bool is_visible() override { return m_visible; }
  bool has_size() override { return this->get_width() != 0 && this->get_height() != 0; }
  bool is_active() override { return m_active; }
  bool is_enabled() override { return m_enabled; }
  bool is_pressed() override { return m_pressed; }
  bool is_focused() override { return m_focused; }

  void set_pos(int x, int y) override {
    m_rect.x = x;
    m_rect.y = y;
  }
  void set_size(int width, int height) override {
    m_rect.width = width;
    m_rect.height = height;
    on_size(width, height);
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
  void set_parent(i_gui_ctrl* parent) override { m_parent = parent; }
  i_gui_ctrl* get_parent() override { return m_parent; }
  void set_topmost(bool topmost) override { m_topmost = topmost; }
  // Tells on_visible_changed even when nothing changed.
  void set_visible(bool visible) override {
    m_visible = visible;
    this->on_visible_changed(visible);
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
  // The painting order every control keeps: nothing when invisible or
  // without size; otherwise, translated to the control's position, its own
  // look, then `between` (a container's children), then draw_over.
  template <class F> void paint_framed(i_double_buffer* surface, F&& between) {
    if (!this->is_visible() || !this->has_size())
      return;
    surface->push_matrix();
    surface->translate(float(m_rect.x), float(m_rect.y));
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
};

} // namespace s_core::s_gui
