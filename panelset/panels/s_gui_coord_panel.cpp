/*
 * Builds the position panel on the one-parameter panel base. It listens only to pos1 packets, is
 * cleared by the position_loss messages and follows no transceiver. take_locked copies latitude
 * and longitude under the base's lock. shown_locked turns them into the value text, which the UI
 * thread moves to the label before painting.
 */
#include "panelset/panels/s_gui_coord_panel.h"

#include "panelset/echogram/freq_panel_texts.h"
#include "panelset/panels/make_panel.h"
#include "shared/packet_types.h"

namespace s_core::s_gui {
namespace types = s_proto::packet_type;

s_gui_coord_panel::s_gui_coord_panel(bool one_line)
    : s_gui_one_param_panel(position_loss, {types::pos1.code}, e_binding::none), m_one_line(one_line) {
  if (m_one_line) {
    m_caption_label.set_visible(false);
    // Removed from the client area, the caption no longer lays out or paints, and fit_value then
    // gives the value the whole width.
    remove_ctrl(&m_caption_label);
  } else {
    m_value_label.set_align_h(-1);
    m_value_label.set_margins(10, 0, -15, 0);
  }
}

void s_gui_coord_panel::on_size(int width, int height) {
  s_gui_one_param_panel::on_size(width, height);
  if (!m_one_line) {
    // With width 200 the value label sits at x 40 and is 160 pixels wide; one-line mode keeps the
    // base's full-panel size.
    m_value_label.set_pos(value_left, 0);
    m_value_label.set_size(width - value_left, height);
  }
}

bool s_gui_coord_panel::take_locked(s_proto::i_packet& packet) {
  // A pos1 packet that skip_packet rejects leaves the old position shown, and the base asks for no
  // redraw.
  if (packet.get_type() != types::pos1.code || skip_packet())
    return false;
  // The pos1 type check above is what allows this payload to be read as a position struct.
  const auto& position = *static_cast<const s_data::s_position_struct*>(packet.get_data());
  m_latitude = position.latitude;
  m_longitude = position.longitude;
  m_empty = false;
  return true;
}

void s_gui_coord_panel::clear_locked() {
  m_latitude = m_longitude = 0;
  m_empty = true;
}

s_gui_coord_panel::s_shown s_gui_coord_panel::shown_locked() {
  // The separator is the only difference between the two modes' texts.
  const wchar_t* separator = m_one_line ? L" " : L"\n";
  if (m_empty)
    return {std::nullopt, angle_text({}, L'N') + separator + angle_text({}, L'W')};
  return {std::nullopt, position_text(m_latitude, m_longitude, separator)};
}

i_gui_coord_panel* create_coord_panel(unsigned char one_line) {
  return make_panel<s_gui_coord_panel>(one_line != 0);
}

} // namespace s_core::s_gui
