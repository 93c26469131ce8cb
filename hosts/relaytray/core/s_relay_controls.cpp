#include "hosts/relaytray/core/s_relay_controls.h"

#include "platform/wformat.h"

namespace s_core::s_relaytray {

void s_relay_controls::init() {
  m_view.port_type = port_disabled;
  m_view.start_checked = false;
  m_view.start_enabled = false;
  m_view.port_settings_enabled = false;
  show_status(m_relay.status());
}

void s_relay_controls::choose_port_type(int type) {
  if (type < port_disabled || type > port_virtual)
    return;
  stop();
  m_view.port_type = type;
  if (type == port_disabled) {
    m_view.start_enabled = false;
    m_view.port_settings_enabled = false;
  }
}

void s_relay_controls::toggle_start(bool checked) {
  if (checked)
    start();
  else
    stop();
}

void s_relay_controls::client_started() {
  if (!m_started)
    return;
  m_view.start_checked = true;
  m_view.start_enabled = true;
  show_status(L"Sharing client started: relaying to the NMEA port");
}

bool s_relay_controls::refresh() {
  const std::wstring before = m_view.status;
  show_status(m_status);
  return m_view.status != before;
}

void s_relay_controls::show_status(std::wstring status) {
  m_status = std::move(status);
  m_view.status = m_status;
  if (const uint64_t dropped = m_relay.sentences_dropped())
    m_view.status += s_platform::format_wide(128, L"\n%llu relayed %s with a wrong checksum dropped",
                                             static_cast<unsigned long long>(dropped),
                                             dropped == 1 ? L"sentence" : L"sentences");
}

void s_relay_controls::start() {
  m_started = m_relay.start_relay();
  m_view.start_checked = m_started;
  m_view.start_enabled = !m_started;
  m_view.port_settings_enabled = !m_started;
  show_status(m_relay.status());
}

void s_relay_controls::stop() {
  m_relay.stop_relay();
  m_started = false;
  m_view.start_checked = false;
  m_view.start_enabled = true;
  m_view.port_settings_enabled = true;
  show_status(m_relay.status());
}

} // namespace s_core::s_relaytray
