#include "devices/pingnode/s_settings_history.h"

namespace s_core::s_devices::s_ktrb_network {

void s_settings_history::stamp(s_settings_body& body) {
  const unsigned last = (m_slot + slot_count - 1) % slot_count;
  if (m_slot_valid[last] && same_settings(m_slots[last], body)) {
    body[body::sequence] = m_slots[last][body::sequence];
    if (&body == &m_current)
      m_current_valid = true;
    return;
  }
  body[body::sequence] = m_sequence;
  m_slots[m_slot] = body;
  m_slot_valid[m_slot] = true;
  if (&body == &m_current)
    m_current_valid = true;
  m_sequence = uint8_t(m_sequence + 1);
  m_slot = (m_slot + 1) % slot_count;
}

void s_settings_history::set_current(const s_settings_body& body) {
  m_current = body;
  m_current_valid = false;
}

const s_settings_body* s_settings_history::settings_for(uint8_t sequence) {
  if (m_current_valid && m_current[body::sequence] == sequence)
    return &m_current;
  for (unsigned i = 0; i < slot_count; ++i) {
    if (m_slot_valid[i] && m_slots[i][body::sequence] == sequence) {
      m_current = m_slots[i];
      m_current_valid = true;
      return &m_current;
    }
  }
  return nullptr;
}

} // namespace s_core::s_devices::s_ktrb_network
