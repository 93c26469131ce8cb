/*
 * Shows the four catch sensors of the trawl transceiver the panel follows. Packets of the tfi1
 * type from an accepted source replace the four states under m_lock, and the sounder's show-catch
 * delegate sets which sensors are shown. draw copies both under the lock, then paints each shown
 * sensor's square from the right edge leftwards with its digit centred inside. The one-parameter
 * base supplies the caption, the value label, the lock and the locked hooks that are overridden
 * here.
 */
#include "panelset/panels/s_gui_catch_trawl_panel.h"

#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "panelset/panels/make_panel.h"
#include "shared/packet_types.h"

namespace s_core::s_gui {
namespace types = s_proto::packet_type;

s_gui_catch_trawl_panel::s_gui_catch_trawl_panel()
    : s_gui_one_param_panel(catch_loss, {types::tfi1.code}, e_binding::trawl) {
  // The numbers stand over the indicators.
  m_value_label.set_margins(0, 0, 14, 0);
  // Each number is drawn in its indicator: a text of blanks and digits in
  // one label misses them (a blank is not a third of the 33 pixels).
  m_value_label.set_visible(false);
  for (auto& number : m_numbers) {
    number.reset(s_graph::create_text());
    // A text object that cannot be created is reported as std::bad_alloc, so draw_number never
    // finds a null number.
    if (!number)
      throw std::bad_alloc();
  }
}

void s_gui_catch_trawl_panel::set_catch_colors(const tpl_s_color<uint8_t>* empty,
                                               const tpl_s_color<uint8_t>* filled) {
  // A null pointer leaves that colour unchanged, so either colour may be set alone.
  if (empty)
    m_empty = *empty;
  if (filled)
    m_filled = *filled;
}

void s_gui_catch_trawl_panel::update_texts(s_resources::i_language* language) {
  if (!language)
    return;
  set_caption_text(language->get_text("catch"));
  refresh();
}

void s_gui_catch_trawl_panel::set_text_color(const tpl_s_color<uint8_t>* color, int index) {
  s_gui_one_param_panel::set_text_color(color, index);
  // Colour 0 also outlines the indicators; colours 0 and 1 colour the digits while the value label
  // is enabled and while it is disabled.
  if (color && index == 0)
    m_border = *color;
  if (color && (index == 0 || index == 1))
    m_number_colors[index] = *color;
}

void s_gui_catch_trawl_panel::set_fonts(s_graph::i_font* caption, s_graph::i_font* value) {
  s_gui_one_param_panel::set_fonts(caption, value);
  for (int i = 0; i < 4; ++i) {
    m_numbers[i]->set_font(value ? value : caption);
    // A zero square never equals a drawn one, which is 30 wide, so draw_number lays the digit out
    // again with the new font.
    m_number_at[i] = {}; // laid out again at the next draw
  }
}

bool s_gui_catch_trawl_panel::take_locked(s_proto::i_packet& packet) {
  if (packet.get_type() != types::tfi1.code)
    return false;
  // The cast relies on the type check above.
  const auto& catch_data = *static_cast<const s_data::s_catch_trawl_struct*>(packet.get_data());
  if (!takes_source_locked(catch_data.source_id) || skip_packet())
    return false;
  // All four states are replaced together; a rejected packet leaves them as they were.
  for (int i = 0; i < 4; ++i)
    m_sensors.states[i] = catch_data.sensors[i];
  m_value_device = catch_data.source_id;
  return true;
}

void s_gui_catch_trawl_panel::clear_locked() {
  for (uint32_t& state : m_sensors.states)
    state = 0;
}

s_gui_catch_trawl_panel::s_shown s_gui_catch_trawl_panel::shown_locked() {
  // There is no number; the value text comes from the shown flags only.
  return {std::nullopt, catch_sensor_text(m_sensors.shown)};
}

std::vector<uint32_t> s_gui_catch_trawl_panel::marks_locked() {
  // The marks are the raw states in sensor order.
  return {std::begin(m_sensors.states), std::end(m_sensors.states)};
}

void s_gui_catch_trawl_panel::bind_sounder(s_gui_sounder_delegates& sounder, bool add) {
  s_gui_one_param_panel::bind_sounder(sounder, add);
  using handler =
      tpl_s_methode_delegate_object<s_gui_catch_trawl_panel, const i_id_trn_channel*, s_catch_sensor_struct&>;
  // Subscribing allocates a handler; unsubscribing finds it by this object and method.
  if (add)
    sounder.s_show_catch_sensor_dlgt.add(new handler(this, &s_gui_catch_trawl_panel::on_show_catch));
  else
    sounder.s_show_catch_sensor_dlgt.remove(this, &s_gui_catch_trawl_panel::on_show_catch);
}

// Whichever channel it names: the operator's choice holds for the panel.
void s_gui_catch_trawl_panel::on_show_catch(const i_id_trn_channel*, s_catch_sensor_struct& sensors) {
  change(
      [&] {
        for (int i = 0; i < 4; ++i)
          m_sensors.shown[i] = sensors.sensor[i];
        return true;
      },
      false);
}

void s_gui_catch_trawl_panel::draw(i_double_buffer* surface) {
  // Over the frame: a theme's frame fills the window and would hide them.
  s_gui_one_param_panel::draw(surface);
  // The copy is taken under m_lock so that the painting runs without holding it.
  s_sensors sensors;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    sensors = m_sensors;
  }
  // For a 300 by 60 panel the first square is at (264, 15); further shown sensors go to 231, 198
  // and 165, and a hidden sensor leaves no gap because only shown sensors move the square.
  s_rect square{get_width() - 36, get_height() / 2 - 15, indicator_size, indicator_size};
  for (int i = 3; i >= 0; --i)
    if (sensors.shown[i]) {
      draw_indicator(surface, square, sensors.states[i]);
      draw_number(surface, square, i);
      square.x -= indicator_step;
    }
}

// The sensor's number centred in its square, in the value's colour (the
// second colour while the panel has no value).
void s_gui_catch_trawl_panel::draw_number(i_double_buffer* surface, const s_rect& square, int sensor) {
  s_graph::i_text& number = *m_numbers[sensor];
  s_rect& at = m_number_at[sensor];
  // The layout is redone only when the square differs from the last one, for example when a sensor
  // to its right is shown or hidden.
  if (at.x != square.x || at.y != square.y || at.width != square.width || at.height != square.height) {
    // Sensor index 0 draws the digit 1.
    const std::wstring digit(1, wchar_t(L'1' + sensor));
    const s_graph::s_rectf box{float(square.x), float(square.y), float(square.width), float(square.height)};
    number.layout(digit.c_str(), &box, 1);
    number.align_h(0, box.x, box.width);
    number.align_v(0, box.y, box.height);
    at = square;
  }
  number.draw(surface, 0, &m_number_colors[m_value_label.is_enabled() ? 0 : 1]);
}

void s_gui_catch_trawl_panel::draw_indicator(i_double_buffer* surface, const s_rect& square, uint32_t state) {
  // States other than 1 to 3 leave the square unfilled but still outlined.
  switch (state) {
  case 1: surface->fill_gradient_rect(&square, &m_empty, &m_empty); break;
  // State 2 draws a gradient from the filled colour to the empty one.
  case 2: surface->fill_gradient_rect(&square, &m_filled, &m_empty); break;
  case 3: surface->fill_gradient_rect(&square, &m_filled, &m_filled); break;
  default: break;
  }
  surface->draw_rect(&square, &m_border, 1, false);
}

i_gui_catch_trawl_panel* create_catch_trawl_panel() {
  return make_panel<s_gui_catch_trawl_panel>();
}

} // namespace s_core::s_gui
