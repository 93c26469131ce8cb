#include "panelset/echogram/s_ground_requests.h"

#include "panelset/echogram/ground_levels.h"

namespace s_core::s_sounder {

void s_ground_requests::set_params(bool restart, const s_ground_settings& settings) {
  if (restart) {
    m_pending.go_idle = true;
    m_pending.restart = true;
    m_pending.change = true;
  } else if (settings.gain == m_pending.settings.gain && settings.automatic == m_pending.settings.automatic) {
    m_pending.restart = true; // range or start moved: the echo must be found again
  } else {
    m_pending.change = true; // only the gain moved: the echo stays where it was
  }
  m_pending.settings = settings;
}

void s_ground_requests::set_search_type(int type, uint16_t level) {
  m_pending.restart = true;
  m_pending.change = true;
  m_pending.go_idle = true;
  m_pending.new_type = true;
  m_pending.type = type;
  if (type == 1) {
    m_pending.new_levels = true;
    m_pending.high = ground_level_amplitude(level);
    m_pending.low = m_pending.high / 2;
  }
}

s_ground_request s_ground_requests::take() {
  const s_ground_request taken = m_pending;
  m_pending = s_ground_request{};
  m_pending.settings = taken.settings;
  return taken;
}

} // namespace s_core::s_sounder
