#include "hosts/relaytray/core/s_relay_controls.h"

namespace s_core::s_relaytray {

void s_relay_controls::init() {
  m_view.port_type = port_disabled;
  m_view.start_checked = false;
  m_view.start_enabled = false;
  m_view.port_settings_enabled = false;
  m_view.status = m_relay.status();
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
  m_view.status = L"Sharing client started: relaying to the NMEA port";
}

void s_relay_controls::start() {
  m_started = m_relay.start_relay();
  m_view.start_checked = m_started;
  m_view.start_enabled = !m_started;
  m_view.port_settings_enabled = !m_started;
  m_view.status = m_relay.status();
}

void s_relay_controls::stop() {
  m_relay.stop_relay();
  m_started = false;
  m_view.start_checked = false;
  m_view.start_enabled = true;
  m_view.port_settings_enabled = true;
  m_view.status = m_relay.status();
}

} // namespace s_core::s_relaytray
