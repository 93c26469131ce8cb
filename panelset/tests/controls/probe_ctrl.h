#pragma once
#include <functional>
#include <string>
#include <vector>

#include "panelset/controls/s_gui_container.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/recording_surface.h"

namespace s_core::s_test {

// What reached the probes of a test, in order: "a.ldown 3,4", "b.tick 1000".
using s_journal = std::vector<std::string>;

inline std::string point_text(const s_graph::s_point* p) {
  return std::to_string(p->x) + "," + std::to_string(p->y);
}

// "x y width height".
inline std::string rect_text(const s_graph::s_rect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height);
}

// A control (or, over a container, a container) that writes every hook that
// reaches it into the journal, and draws as draw_bitmap (its look) and
// draw_tiled (what lies over its children) of a tag bitmap, which a
// recording surface prints by the probe's name. `on_input` runs inside every
// mouse hook, for handlers that change the tree.
template <class B> class tpl_s_probe : public B {
public:
  tpl_s_probe(std::string name, s_journal& journal) : m_name(std::move(name)), m_journal(journal) {}

  void name_on(s_recording_surface& surface) { surface.name(&m_tag, m_name); }

  void draw(s_graph::i_double_buffer* surface) override {
    surface->draw_bitmap(&m_tag, nullptr, nullptr, nullptr);
  }
  void draw_over(s_graph::i_double_buffer* surface) override {
    surface->draw_tiled(&m_tag, nullptr, nullptr, nullptr);
  }
  void on_tick(unsigned ms) override { log("tick " + std::to_string(ms)); }
  bool on_mouse_move(const s_graph::s_point* pt, const s_graph::s_point* prev) override {
    log("move " + point_text(pt) + " from " + point_text(prev));
    return answer(B::on_mouse_move(pt, prev));
  }
  bool on_lbutton_down(const s_graph::s_point* pt, unsigned keys) override {
    log("ldown " + point_text(pt));
    return answer(B::on_lbutton_down(pt, keys));
  }
  bool on_lbutton_up(const s_graph::s_point* pt, unsigned keys) override {
    log("lup " + point_text(pt));
    return answer(B::on_lbutton_up(pt, keys));
  }
  bool on_rbutton_down(const s_graph::s_point* pt, unsigned keys) override {
    log("rdown " + point_text(pt));
    return answer(B::on_rbutton_down(pt, keys));
  }
  bool on_rbutton_up(const s_graph::s_point* pt, unsigned keys) override {
    log("rup " + point_text(pt));
    return answer(B::on_rbutton_up(pt, keys));
  }
  bool on_mouse_wheel(const s_graph::s_point* pt, int delta, unsigned keys) override {
    log("wheel " + point_text(pt) + " " + std::to_string(delta));
    return answer(B::on_mouse_wheel(pt, delta, keys));
  }
  void on_key_down(unsigned key) override { log("key_down " + std::to_string(key)); }
  void on_key_up(unsigned key) override { log("key_up " + std::to_string(key)); }
  void on_visible_changed(bool visible) override { log(visible ? "visible true" : "visible false"); }
  void on_activate() override { log("activate"); }
  void on_deactivate() override { log("deactivate"); }
  void on_size(int width, int height) override {
    log("size " + std::to_string(width) + "x" + std::to_string(height));
    B::on_size(width, height);
  }

  bool result = true;             // of the mouse hooks
  std::function<void()> on_input; // runs in every mouse hook

private:
  void log(const std::string& what) { m_journal.push_back(m_name + "." + what); }
  bool answer(bool routed) {
    if (on_input)
      on_input();
    return routed && result;
  }

  std::string m_name;
  s_journal& m_journal;
  s_fake_bitmap m_tag{1, 1};
};

using s_probe = tpl_s_probe<s_gui::s_gui_ctrl<s_gui::i_gui_ctrl>>;
using s_probe_container = tpl_s_probe<s_gui::s_gui_container<s_gui::i_gui_ctrl>>;

} // namespace s_core::s_test
