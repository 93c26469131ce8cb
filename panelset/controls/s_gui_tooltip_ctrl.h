#pragma once
#include "panelset/controls/i_gui_static_ctrl.h"
#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/controls/s_image_box.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The tooltip. States: hidden-waiting (visible, nothing drawn yet), shown and
// hidden (invisible). show enters hidden-waiting; the first tick of the
// second after it shows the box, which stays for six ticks; hide by the
// owner, close and a resize hide it. The box is placed when its text is laid
// out: the text's top one text height below the pointer, moved back inside
// the tooltip's rectangle where it would overrun. The label is the
// tooltip's own, not a child.
class KVR_EXPORT s_gui_tooltip_ctrl : public s_gui_ctrl<i_gui_tooltip_ctrl> {
public:
  // Throws std::bad_alloc when the label's text cannot be made.
  s_gui_tooltip_ctrl();

  void set_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                const s_rect* source) override;
  using s_gui_ctrl::set_pos;
  void set_pos(const s_point* pointer) override;
  void show(unsigned owner_id) override;
  void hide(unsigned owner_id) override;
  void close() override;
  void set_font(s_graph::i_font* font) override;
  void set_text(const wchar_t* text) override;
  void set_text_color(const tpl_s_color<uint8_t>* color) override;

  void on_tick(unsigned elapsed_ms) override;
  void draw(i_double_buffer* surface) override;
  void on_size(int width, int height) override;
  void take_dirty(s_dirty_region* region) override;

  unsigned owner() const { return m_owner; }
  // Whether the box is drawn (the tooltip is visible and its delay is over).
  bool is_shown() const { return m_visible && m_display_ms != 0; }
  const s_image_box& frame() const { return m_frame; }

private:
  // Lays the text out when it changed and places the box (tooltip pixels).
  s_rect place_box();
  bool draws_box();

  static constexpr unsigned delay_ms = 1000;
  static constexpr unsigned display_limit_ms = 5999;

  s_image_box m_frame;
  s_gui_static_ctrl<i_gui_static_ctrl> m_label;
  s_point m_pointer;
  unsigned m_delay_ms = 0;   // since show
  unsigned m_display_ms = 0; // the box has been shown; drawn while non-zero
  unsigned m_owner = 0;
  s_rect m_box{};       // where the box goes
  s_rect m_drawn_box{}; // where the last frame drew it (empty: nowhere)
};

} // namespace s_core::s_gui
