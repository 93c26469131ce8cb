/*
 * The skinned button's behaviour: six skins, one per look, are cut from one bitmap, and an icon is
 * drawn over them in that look's tint. The container drives the mouse: a captured, pressed button
 * gets the down, the moves and the up. m_state picks both the skin and the tint. look() changes it
 * and asks for a redraw; enable and disable set it directly. A click reaches the listener through
 * click().
 */
#include "panelset/controls/s_gui_button_ctrl.h"

#include "panelset/controls/s_gui_container.h"

namespace s_core::s_gui {

s_gui_button_ctrl::~s_gui_button_ctrl() {
  // Drops the one reference that set_icon took.
  safe_release(m_icons);
}

void s_gui_button_ctrl::set_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                                 const s_rect* source) {
  const s_rect whole{0, 0, m_rect.width, m_rect.height};
  for (int k = 0; k < frames; ++k) {
    if (source) {
      // The source strip splits left to right into equal cells, e.g. width 120 gives 20-pixel
      // cells with frame k at x + 20k; integer division drops any leftover pixels.
      const int w = source->width / frames;
      const s_rect frame{source->x + k * w, source->y, w, source->height};
      m_skins[k].set_skin(skin, left, right, top, bottom, &frame);
    } else {
      m_skins[k].set_skin(skin, left, right, top, bottom, nullptr);
    }
    m_skins[k].set_dest(&whole);
  }
}

void s_gui_button_ctrl::set_icon(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell) {
  // The new bitmap gets its reference before the old one is released, so setting the same bitmap
  // again does not free it mid-swap.
  if (icons)
    icons->add_ref();
  safe_release(m_icons);
  m_icons = icons;
  if (cell)
    m_cell = *cell;
}

void s_gui_button_ctrl::set_text_color(const tpl_s_color<uint8_t>* color, int state) {
  if (color && state >= 0 && state < frames)
    m_tints[state] = *color;
}

void s_gui_button_ctrl::set_checked(bool checked) {
  if (!m_enabled)
    return;
  m_checked = checked;
  if (m_state != btn_disabled_pressed && m_state != btn_disabled)
    look(checked ? btn_pressed : btn_normal);
}

void s_gui_button_ctrl::set_tooltip_text(const wchar_t* text, int state) {
  (state != 0 ? m_checked_text : m_normal_text) = text ? text : L"";
}

void s_gui_button_ctrl::enable() {
  if (m_enabled)
    return;
  m_enabled = true;
  // Pressed and disabled-pressed map onto each other, so a checked toggle keeps its look across
  // disable and enable; every other look becomes normal or disabled.
  m_state = m_state == btn_disabled_pressed ? btn_pressed : btn_normal;
  invalidate();
}

void s_gui_button_ctrl::disable() {
  if (!m_enabled)
    return;
  m_enabled = false;
  m_state = m_state == btn_pressed ? btn_disabled_pressed : btn_disabled;
  invalidate();
}

void s_gui_button_ctrl::on_size(int width, int height) {
  const s_rect whole{0, 0, width, height};
  for (s_image_box& skin : m_skins)
    skin.set_dest(&whole);
}

void s_gui_button_ctrl::draw(i_double_buffer* surface) {
  // m_state indexes m_skins and m_tints, so every look must be below frames.
  const s_image_box& skin = m_skins[m_state];
  if (skin.has_bitmap())
    skin.draw(surface);
  if (m_icons) {
    // The icon sinks a pixel right and down in the pressed looks.
    const int o = m_state == btn_pressed || m_state == btn_disabled_pressed ? 1 : 0;
    const s_rect where{o, o, m_rect.width, m_rect.height};
    surface->draw_cell(m_icons, &where, &m_cell, &m_tints[m_state]);
  }
}

bool s_gui_button_ctrl::on_lbutton_down(const s_point*, unsigned) {
  // m_pressed comes from the container's capture; without it the button never becomes held.
  if (!m_pressed) // not captured by the container
    return true;
  m_held = true;
  if (m_state == btn_normal)
    look(btn_pressed);
  if (m_tooltip)
    m_tooltip->hide(m_id);
  return true;
}

bool s_gui_button_ctrl::on_mouse_move(const s_point* pt, const s_point* prev_pt) {
  const bool in = inside(pt), was = inside(prev_pt);
  if (m_held) {
    if (in) {
      if (m_state == btn_normal)
        look(btn_pressed);
    } else if (!m_toggle) {
      if (m_state == btn_pressed)
        look(btn_normal);
    } else if (m_state == btn_normal || m_state == btn_pressed) {
      look(m_checked ? btn_pressed : btn_normal);
    }
  }
  if (!m_tooltip)
    return true;
  if (in && !was) {
    const std::wstring& text =
        m_state == btn_pressed && !m_checked_text.empty() ? m_checked_text : m_normal_text;
    if (text.empty())
      return true;
    m_tooltip->set_text(text.c_str());
    m_tooltip->show(m_id);
    invalidate();
  }
  if (in) {
    // to_client removes this button's origin, then to_screen adds it back along with every
    // parent's, giving window coordinates.
    s_point where = *pt;
    to_client(&where);
    to_screen(&where);
    m_tooltip->set_pos(&where);
  } else if (was) {
    m_tooltip->hide(m_id);
    invalidate();
  }
  return true;
}

bool s_gui_button_ctrl::on_lbutton_up(const s_point* pt, unsigned) {
  if (m_toggle) {
    if (inside(pt)) {
      // The flip comes before click, so the listener reads the new is_checked.
      set_checked(!m_checked);
      click();
    }
  } else if (m_state == btn_pressed) {
    look(btn_normal);
    click();
  }
  m_held = false;
  return true;
}

bool s_gui_button_ctrl::inside(const s_point* pt) const {
  return pt && s_gui_container<i_gui_ctrl>::contains(m_rect, *pt);
}

void s_gui_button_ctrl::look(int state) {
  if (m_state == state)
    return;
  m_state = state;
  invalidate();
}

void s_gui_button_ctrl::click() {
  if (m_listener)
    m_listener->on_button(this, m_id);
}

} // namespace s_core::s_gui
