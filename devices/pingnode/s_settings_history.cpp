/*
 * Numbers settings bodies as they are sent and keeps them in a ring of ten slots plus the current
 * body. stamp() records each new body, and settings_for() maps an echo frame's sequence number
 * back to its body, refusing numbers stamped before the newest a frame already carried.
 */
#include "devices/pingnode/s_settings_history.h"

namespace s_core::s_devices::s_ktrb_network {

void s_settings_history::stamp(s_settings_body& body) {
  // m_slot is the slot to write next, so the last stamped body sits one before it; from slot 0
  // that is slot 9.
  const unsigned last = (m_slot + slot_count - 1) % slot_count;
  if (m_slot_valid[last] && same_settings(m_slots[last], body)) {
    body[body::sequence] = m_slots[last][body::sequence];
    if (&body == &m_current) {
      m_current_valid = true;
      m_current_order = m_slot_order[last];
    }
    return;
  }
  // The sequence number is a byte and wraps from 255 to 0, while m_stamps keeps the true order.
  body[body::sequence] = m_sequence;
  m_slots[m_slot] = body;
  m_slot_valid[m_slot] = true;
  m_slot_order[m_slot] = m_stamps;
  if (&body == &m_current) {
    m_current_valid = true;
    m_current_order = m_stamps;
  }
  ++m_stamps;
  m_sequence = uint8_t(m_sequence + 1);
  m_slot = (m_slot + 1) % slot_count;
}

void s_settings_history::set_current(const s_settings_body& body) {
  // Invalid until stamped, so an unsent body is never matched.
  m_current = body;
  m_current_valid = false;
}

bool s_settings_history::stamp_of(uint8_t sequence, uint64_t& order) const {
  // The current body is checked first, then the slots in index order, where the first match wins.
  if (m_current_valid && m_current[body::sequence] == sequence) {
    order = m_current_order;
    return true;
  }
  for (unsigned i = 0; i < slot_count; ++i) {
    if (m_slot_valid[i] && m_slots[i][body::sequence] == sequence) {
      order = m_slot_order[i];
      return true;
    }
  }
  return false;
}

bool s_settings_history::behind(uint8_t sequence) const {
  uint64_t order = 0;
  return stamp_of(sequence, order) && order < m_newest_seen;
}

const s_settings_body* s_settings_history::settings_for(uint8_t sequence) {
  uint64_t order = 0;
  // Equal order passes, so more frames carrying the newest taken body still decode.
  if (!stamp_of(sequence, order) || order < m_newest_seen)
    return nullptr;
  m_newest_seen = order;
  if (m_current_valid && m_current[body::sequence] == sequence)
    return &m_current;
  for (unsigned i = 0; i < slot_count; ++i) {
    if (m_slot_valid[i] && m_slots[i][body::sequence] == sequence) {
      // A slot match becomes current along with its order, so the next frame with that number
      // matches at once.
      m_current = m_slots[i];
      m_current_valid = true;
      m_current_order = m_slot_order[i];
      return &m_current;
    }
  }
  return nullptr;
}

} // namespace s_core::s_devices::s_ktrb_network
