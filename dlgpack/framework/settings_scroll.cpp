#include "dlgpack/framework/settings_scroll.h"

#include <algorithm>

namespace s_core::s_dlgpack {

void s_settings_scroll::set_needed(int bottom) {
  m_needed = std::max(bottom, content_height);
}

void s_settings_scroll::resize(int client_height) {
  m_position = 0;
  m_page = std::max(1, client_height);
  // The bar shows only when the client is shorter than needed.
  m_bar = client_height <= m_needed - 1;
  m_range = m_bar ? m_needed - client_height : 0;
}

int s_settings_scroll::scroll(e_step step, int reported) {
  int next = m_position;
  switch (step) {
  case line_up: next -= line(); break;
  case line_down: next += line(); break;
  case page_up: next -= page(); break;
  case page_down: next += page(); break;
  case thumb: next = reported; break;
  case top: next = 0; break;
  case bottom: next = m_range; break;
  }
  m_position = std::clamp(next, 0, m_range);
  return m_position;
}

int s_settings_scroll::wheel(int notches) {
  // Two notches at 200 move by 268 and clamp to 0.
  m_position = std::clamp(m_position - notches * line(), 0, m_range);
  return m_position;
}

} // namespace s_core::s_dlgpack
