/*
 * Flags a stamp that goes back, or on by more than the pause; never the first one.
 */
#include "panelset/echogram/s_line_time.h"

namespace s_core::s_gui {

bool s_line_time::jumped(uint64_t stamp) {
  const bool jump = m_seen && (stamp < m_last || stamp - m_last > m_pause);
  m_last = stamp;
  m_seen = true;
  return jump;
}

} // namespace s_core::s_gui
