/*
 * Turns single clicks into double clicks by keeping the first click's time until a second one
 * comes soon enough.
 */
#include "hosts/relaytray/core/s_click_pair.h"

namespace s_core::s_relaytray {

bool s_click_pair::click(int64_t now_ms) {
  // The limit is inclusive: with 500 ms, clicks at 1000 and 1500 still pair.
  if (m_first_seen && now_ms - m_first_ms <= m_double_click_ms) {
    m_first_seen = false;
    return true;
  }
  m_first_seen = true;
  m_first_ms = now_ms;
  return false;
}

} // namespace s_core::s_relaytray
