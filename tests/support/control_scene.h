#pragma once
#include <memory>

#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "panelset/controls/i_gui_window.h"
#include "panelset/controls/s_gui_container.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/controls/s_image_box.h"
#include "tests/support/fake_theme_mgr.h"

namespace s_core::s_test {

// A control that shows a nine-piece skin over its whole rectangle.
class s_image_ctrl final : public s_gui::s_gui_ctrl<s_gui::i_gui_ctrl> {
public:
  s_gui::s_image_box& box() { return m_box; }
  void on_size(int width, int height) override;
  void draw(s_graph::i_double_buffer* surface) override;

private:
  s_gui::s_image_box m_box;
};

// Generated artwork under logical names, as a theme would give it: skins
// "bmp_window" (32 x 32, borders 9), "bmp_panel" (24 x 24, borders 6) and
// "bmp_tooltip" (24 x 24, borders 3), the font "sys_font" (pixel capitals at scale 2) and the colours
// "text_normal", "text_disabled", "text_outline" and "tooltip_text". The
// bitmaps are textures: a GL context must be current.
void fill_scene_theme(s_fake_theme_mgr& theme);

// One small control tree set up from a theme, as the application sets up its
// panels: a window (frame skin, no caption band) at (10, 10), 300 x 180, whose
// client area holds a container with a skinned image box, an outlined label,
// a plain label and a disabled one; and the tooltip, sized to the whole
// picture, showing its text near the lower right corner (moved inside) after
// one tick. Paint `root` and then `tooltip`.
class s_control_scene {
public:
  static constexpr int width = 320;
  static constexpr int height = 200;

  explicit s_control_scene(s_resources::i_theme_mgr& theme);
  ~s_control_scene();
  s_control_scene(const s_control_scene&) = delete;
  s_control_scene& operator=(const s_control_scene&) = delete;

  s_gui::i_gui_window* root() { return m_window; }
  s_gui::i_gui_tooltip_ctrl* tooltip() { return m_tooltip; }

private:
  using label = s_gui::s_gui_static_ctrl<s_gui::i_gui_static_ctrl>;

  s_gui::i_gui_window* m_window = nullptr;
  s_gui::s_gui_container<s_gui::i_gui_ctrl>* m_group = nullptr;
  s_image_ctrl* m_panel = nullptr;
  label* m_title = nullptr;
  label* m_value = nullptr;
  label* m_off = nullptr;
  s_gui::i_gui_tooltip_ctrl* m_tooltip = nullptr;
};

} // namespace s_core::s_test
