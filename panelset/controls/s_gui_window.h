#pragma once
#include <cstdint>

#include "panelset/controls/i_gui_window.h"
#include "panelset/controls/s_gui_container.h"
#include "panelset/controls/s_image_box.h"

namespace s_core::s_gui {

// A container whose children live in a client area (held by value, the
// window's own first and only child), inside a nine-piece frame. With the
// caption band (the default; panels switch it off) the client area leaves
// 21 pixels above and below it, otherwise one pixel all round. The colours
// are kept for the panels built on the window, which draw with them.
// is_contains, set_modal_ctrl, reset_modal_ctrl and reset_capture act on the
// window's own list; adding, removing and counting reach the client area.
template <class I> class s_gui_window : public s_gui_container<I> {
  using base = s_gui_container<I>;

public:
  s_gui_window() { base::add_ctrl(&m_client); }
  // The client area leaves the window's list before it goes as a member.
  ~s_gui_window() override { base::remove_all_ctrls(); }

  void add_ctrl(i_gui_ctrl* ctrl) override { m_client.add_ctrl(ctrl); }
  void remove_ctrl(i_gui_ctrl* ctrl) override { m_client.remove_ctrl(ctrl); }
  int get_ctrls_count() override { return m_client.get_ctrls_count(); }
  void remove_all_ctrls() override { m_client.remove_all_ctrls(); }

  void set_gradient_colors(const tpl_s_color<uint8_t>* bottom, const tpl_s_color<uint8_t>* top) override {
    if (bottom)
      m_gradient_bottom = *bottom;
    if (top)
      m_gradient_top = *top;
  }
  void set_border_color(const tpl_s_color<uint8_t>* color) override {
    if (color)
      m_border_color = *color;
  }
  void set_frame_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                      const s_rect* source) override {
    m_frame.set_skin(skin, left, right, top, bottom, source);
  }
  void set_text_color(const tpl_s_color<uint8_t>* color, int index) override {
    if (color && (index == 0 || index == 1))
      m_text_colors[index] = *color;
  }

  void draw(i_double_buffer* surface) override {
    if (m_frame.has_bitmap())
      m_frame.draw(surface);
  }
  void on_size(int width, int height) override {
    const s_rect whole{0, 0, width, height};
    m_frame.set_dest(&whole);
    if (m_caption) {
      m_client.set_pos(1, 21);
      m_client.set_size(width - 2, height - 42);
    } else {
      m_client.set_pos(1, 1);
      m_client.set_size(width - 2, height - 2);
    }
  }

  s_gui_container<i_gui_ctrl>& client() { return m_client; }
  const s_image_box& frame() const { return m_frame; }

protected:
  tpl_s_color<uint8_t> m_gradient_bottom{200, 200, 200, 255};
  tpl_s_color<uint8_t> m_gradient_top{100, 100, 100, 255};
  tpl_s_color<uint8_t> m_border_color{50, 50, 50, 255};
  tpl_s_color<uint8_t> m_text_colors[2] = {{0, 0, 0, 255}, {0, 0, 0, 100}}; // normal, inactive
  s_image_box m_frame;
  s_gui_container<i_gui_ctrl> m_client;
  bool m_caption = true;
};

} // namespace s_core::s_gui
