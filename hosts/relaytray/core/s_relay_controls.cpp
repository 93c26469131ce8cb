/*
 * Turns the dialog's choices and the sharing client's reports into the view the dialog shows, over
 * the relay's start and stop. start and stop set m_started and the Start box; the client's reports
 * then move m_connection through follow, which writes the status line and logs each change.
 * show_status keeps the bare outcome in m_status and appends the dropped-sentence count, so
 * refresh can put in a newer count without losing the text. Reports count only while m_started
 * holds.
 */
#include "hosts/relaytray/core/s_relay_controls.h"

#include "platform/wformat.h"
#include "shared/s_logger.h"

namespace s_core::s_relaytray {

const wchar_t* const s_relay_controls::choose_then_start = L"Choose the port type, then Start";

void s_relay_controls::init(bool ready) {
  m_view.port_type = port_disabled;
  m_view.start_checked = false;
  m_view.start_enabled = false;
  m_view.port_settings_enabled = false;
  show_status(ready ? m_relay.status() + L"\n" + choose_then_start : m_relay.status());
}

void s_relay_controls::choose_port_type(int type) {
  // Values outside the radio buttons' range are ignored, so port_type stays one of the e_port_type
  // values.
  if (type < port_disabled || type > port_virtual)
    return;
  // Stopping first, even when the same type is chosen again, means a new choice never leaves the
  // relay running; stop enables Start, and Disabled then greys it again.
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
  // While the server is away, each try to reach it again is no news.
  if (m_connection != e_connection::lost)
    follow(e_connection::connecting);
}

void s_relay_controls::client_connected() {
  if (m_started)
    follow(e_connection::relaying);
}

void s_relay_controls::client_stopped() {
  if (!m_started)
    return;
  // Lost counts as having relayed, so a retry that fails while lost stays lost; a stop before any
  // connection goes back to waiting, whose text is the relay's own status.
  const bool was_relaying = m_connection == e_connection::relaying || m_connection == e_connection::lost;
  follow(was_relaying ? e_connection::lost : e_connection::waiting);
}

// Waiting again (a try that failed before the client relayed) says what the
// start said.
void s_relay_controls::follow(e_connection connection) {
  static constexpr const wchar_t* texts[] = {
      nullptr,
      L"Sharing client started: connecting to the sharing server",
      L"Connected to the sharing server: relaying to the NMEA port",
      L"The connection to the sharing server is lost: waiting for it to come back",
  };
  // Only a change is logged, so repeated reports in the same state do not fill the log, while the
  // status line is still rewritten.
  const bool changed = connection != m_connection;
  m_connection = connection;
  // texts is indexed by the enum's value; waiting's slot is null because its text comes from the
  // relay.
  const std::wstring text = connection == e_connection::waiting ? m_relay.status() : texts[int(connection)];
  if (changed)
    s_logger::log_f(L"Relay status: %s", L"", 0,
                    connection == e_connection::lost ? s_logger::WARNING : s_logger::INFO, text.c_str());
  show_status(text);
}

bool s_relay_controls::refresh() {
  const std::wstring before = m_view.status;
  show_status(m_status);
  return m_view.status != before;
}

void s_relay_controls::show_status(std::wstring status) {
  m_status = std::move(status);
  m_view.status = m_status;
  // A count of 0 adds nothing; a count of 3 adds "3 relayed sentences with a wrong checksum
  // dropped" under the outcome.
  if (const uint64_t dropped = m_relay.sentences_dropped())
    m_view.status += s_platform::format_wide(128, L"\n%llu relayed %s with a wrong checksum dropped",
                                             static_cast<unsigned long long>(dropped),
                                             dropped == 1 ? L"sentence" : L"sentences");
}

void s_relay_controls::start() {
  // Resetting to waiting means a stop report before this run relays gives waiting, not the lost
  // state of an earlier run.
  m_connection = e_connection::waiting;
  // When the start fails, Start stays unchecked and enabled and the relay's status, the failure
  // text, is shown.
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
