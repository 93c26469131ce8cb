#pragma once
// Ownership. Children are reference-counted controls. add_ctrl takes one
// reference of the container's own, and the container drops it exactly once:
// in remove_ctrl, in remove_all_ctrls or when the container goes. The modal
// control is held the same way from set_modal_ctrl to reset_modal_ctrl (or
// the container's end). The creator of a control keeps (and releases) its own
// reference as with any object; a control that it releases while it is a
// child lives on until the container lets it go. A control held by value
// (a window's client area, a label inside a panel) is never deleted by a
// release, as its own count never drops below 1; its holder removes it
// before the value goes. The captured child is always one of the children;
// removing it forgets the capture. A removed child, and every child when the
// container goes, loses its parent pointer, so that a redraw request from a
// control outside the tree never reaches a container that is gone.
#include <cstddef>
#include <vector>

#include "panelset/controls/i_gui_container.h"
#include "panelset/controls/s_gui_ctrl.h"

namespace s_core::s_gui {

// The container operations fill I's slots where I declares them and are new
// virtual operations otherwise, so they cannot carry `override`.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif

// A control with children (Ownership above): paints and ticks them in list
// order and routes the mouse to them, topmost children last in the list (so
// painted last and hit first), a captured child that keeps every mouse move
// while it is pressed, and a modal control that takes all input and is
// painted last. Where I declares one of the container operations, the
// template's implementation fills that slot; the others follow on_size.
template <class I> class s_gui_container : public s_gui_ctrl<I> {
public:
  s_gui_container() = default;
  ~s_gui_container() override {
    forget_children();
    drop_modal();
  }

  // A control already among the children is left where it is.
  virtual void add_ctrl(i_gui_ctrl* ctrl) {
    if (!ctrl || is_contains(ctrl))
      return;
    auto at = m_ctrls.end();
    if (!m_ctrls.empty() && !ctrl->is_topmost())
      for (auto it = m_ctrls.begin(); it != m_ctrls.end(); ++it)
        if ((*it)->is_topmost()) {
          at = it;
          break;
        }
    ctrl->add_ref();
    m_ctrls.insert(at, ctrl);
    ctrl->set_parent(this);
  }
  virtual void remove_ctrl(i_gui_ctrl* ctrl) {
    for (auto it = m_ctrls.begin(); it != m_ctrls.end(); ++it)
      if (*it == ctrl) {
        m_ctrls.erase(it);
        if (m_captured == ctrl)
          m_captured = nullptr;
        let_go(ctrl);
        return;
      }
  }
  // Forgets the capture (the child is neither released nor deactivated) and
  // every child; the modal control stays.
  virtual void remove_all_ctrls() {
    m_captured = nullptr;
    forget_children();
  }
  virtual int get_ctrls_count() { return int(m_ctrls.size()); }
  virtual bool is_contains(i_gui_ctrl* ctrl) {
    for (i_gui_ctrl* c : m_ctrls)
      if (c == ctrl)
        return true;
    return false;
  }
  // Shows the control; it need not be a child.
  virtual void set_modal_ctrl(i_gui_ctrl* ctrl) {
    if (ctrl)
      ctrl->add_ref();
    drop_modal();
    m_modal = ctrl;
    if (ctrl)
      ctrl->set_visible(true);
  }
  virtual void reset_modal_ctrl() { drop_modal(); }
  virtual void reset_capture() {
    if (i_gui_ctrl* old = m_captured) {
      m_captured = nullptr;
      s_hold hold(old);
      old->release();
      old->deactivate();
    }
  }

  void tick(unsigned elapsed_ms) override {
    this->on_tick(elapsed_ms);
    for (size_t i = 0; i < m_ctrls.size(); ++i) {
      s_hold hold(m_ctrls[i]);
      hold->tick(elapsed_ms);
    }
  }
  void paint(i_double_buffer* surface) override {
    this->paint_framed(surface, [this, surface] {
      for (size_t i = 0; i < m_ctrls.size(); ++i)
        m_ctrls[i]->paint(surface);
      if (m_modal && m_modal->is_visible() && m_modal->has_size())
        m_modal->paint(surface);
    });
  }

  // Every child under either point gets the move, the topmost first; a
  // pressed captured child gets every move, wherever it is.
  bool on_mouse_move(const s_point* pt, const s_point* prev_pt) override {
    s_point p = *pt, q = *prev_pt;
    this->to_client(&p);
    this->to_client(&q);
    if (visible_modal()) {
      s_hold hold(m_modal);
      return hold->on_mouse_move(&p, &q);
    }
    if (m_captured && m_captured->is_pressed()) {
      s_hold hold(m_captured);
      hold->on_mouse_move(&p, &q);
      return true;
    }
    for (size_t i = m_ctrls.size(); i-- > 0;) {
      if (i >= m_ctrls.size()) // a handler removed children
        continue;
      i_gui_ctrl* c = m_ctrls[i];
      if ((c->is_active() && c->is_pressed()) || !c->is_enabled())
        continue;
      if ((contains(*c->get_rect(), p) || contains(*c->get_rect(), q)) && c->is_visible()) {
        s_hold hold(c);
        c->on_mouse_move(&p, &q);
      }
    }
    return false;
  }
  bool on_lbutton_down(const s_point* pt, unsigned keys) override {
    return press_at(pt, [keys](i_gui_ctrl* c, const s_point* p) { return c->on_lbutton_down(p, keys); });
  }
  bool on_rbutton_down(const s_point* pt, unsigned keys) override {
    return press_at(pt, [keys](i_gui_ctrl* c, const s_point* p) { return c->on_rbutton_down(p, keys); });
  }
  bool on_mouse_wheel(const s_point* pt, int delta, unsigned keys) override {
    return press_at(
        pt, [delta, keys](i_gui_ctrl* c, const s_point* p) { return c->on_mouse_wheel(p, delta, keys); });
  }
  bool on_lbutton_up(const s_point* pt, unsigned keys) override {
    return release_at(pt, [keys](i_gui_ctrl* c, const s_point* p) { return c->on_lbutton_up(p, keys); });
  }
  bool on_rbutton_up(const s_point* pt, unsigned keys) override {
    return release_at(pt, [keys](i_gui_ctrl* c, const s_point* p) { return c->on_rbutton_up(p, keys); });
  }
  void on_key_down(unsigned key) override {
    if (i_gui_ctrl* target = key_target()) {
      s_hold hold(target);
      target->on_key_down(key);
    }
  }
  void on_key_up(unsigned key) override {
    if (i_gui_ctrl* target = key_target()) {
      s_hold hold(target);
      target->on_key_up(key);
    }
  }

  i_gui_ctrl* captured_ctrl() const { return m_captured; }
  i_gui_ctrl* modal_ctrl() const { return m_modal; }
  // The children in paint order.
  const std::vector<i_gui_ctrl*>& ctrls() const { return m_ctrls; }

  // Edges included.
  static bool contains(const s_rect& r, const s_point& p) {
    return r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height;
  }

protected:
  // A reference held across a call into a control, so that a handler that
  // removes its own control from the container does not end it mid-call.
  class s_hold {
  public:
    explicit s_hold(i_gui_ctrl* ctrl) : m_ctrl(ctrl) { m_ctrl->add_ref(); }
    ~s_hold() { m_ctrl->i_ref::release(); }
    s_hold(const s_hold&) = delete;
    s_hold& operator=(const s_hold&) = delete;
    i_gui_ctrl* operator->() const { return m_ctrl; }

  private:
    i_gui_ctrl* m_ctrl;
  };

  // The visible, enabled child under the point (the container's parent's
  // coordinates), the topmost first, becomes the captured child: activated,
  // and pressed while the container itself is released. A child that loses
  // the capture is released and deactivated. False when nothing is hit.
  bool capture_at(const s_point* pt) {
    s_point p = *pt;
    this->to_client(&p);
    i_gui_ctrl* hit = nullptr;
    for (size_t i = m_ctrls.size(); i-- > 0;) {
      i_gui_ctrl* c = m_ctrls[i];
      if (c->is_visible() && c->is_enabled() && contains(*c->get_rect(), p)) {
        hit = c;
        break;
      }
    }
    i_gui_ctrl* old = m_captured;
    m_captured = hit;
    if (old && old != hit) {
      s_hold hold(old);
      old->release();
      old->deactivate();
    }
    if (!hit)
      return false;
    s_hold hold(hit);
    hit->activate();
    this->release();
    hit->press();
    return true;
  }

  std::vector<i_gui_ctrl*> m_ctrls; // paint order, one reference each
  i_gui_ctrl* m_captured = nullptr; // one of m_ctrls
  i_gui_ctrl* m_modal = nullptr;    // one reference

private:
  bool visible_modal() const { return m_modal && m_modal->is_visible(); }
  i_gui_ctrl* key_target() const { return visible_modal() ? m_modal : m_captured; }

  template <class F> bool press_at(const s_point* pt, F call) {
    s_point p = *pt;
    this->to_client(&p);
    if (visible_modal()) {
      s_hold hold(m_modal);
      return call(m_modal, &p);
    }
    if (!capture_at(pt) || !m_captured)
      return false;
    s_hold hold(m_captured);
    return call(m_captured, &p);
  }
  // The captured child gets the release and stays captured (and active), no
  // longer pressed.
  template <class F> bool release_at(const s_point* pt, F call) {
    s_point p = *pt;
    this->to_client(&p);
    if (visible_modal()) {
      s_hold hold(m_modal);
      return call(m_modal, &p);
    }
    if (!m_captured)
      return false;
    {
      s_hold hold(m_captured);
      call(m_captured, &p);
    }
    if (m_captured)
      m_captured->reset_pressed();
    return true;
  }

  void let_go(i_gui_ctrl* ctrl) {
    if (ctrl->get_parent() == this)
      ctrl->set_parent(nullptr);
    ctrl->i_ref::release();
  }
  void forget_children() {
    std::vector<i_gui_ctrl*> gone;
    gone.swap(m_ctrls);
    for (i_gui_ctrl* c : gone)
      let_go(c);
  }
  void drop_modal() {
    if (i_gui_ctrl* old = m_modal) {
      m_modal = nullptr;
      old->i_ref::release();
    }
  }
};

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

} // namespace s_core::s_gui
