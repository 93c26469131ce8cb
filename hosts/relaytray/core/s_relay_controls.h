#pragma once
#include <string>

#include "hosts/relaytray/core/i_relay_actions.h"

namespace s_core::s_relaytray {

// The port types of the dialog's radio buttons. The relay's NMEA port is the
// one its configuration names; the choice only enables or disables Start.
enum e_port_type : int {
  port_disabled = 0,
  port_serial = 1,
  port_lan = 2,
  port_mailslots = 3,
  port_virtual = 4,
};

// What the dialog's controls show.
struct s_relay_view {
  int port_type = port_disabled;
  bool start_checked = false;
  bool start_enabled = true;
  bool port_settings_enabled = true;
  std::wstring status;
};

// The dialog's logic without widgets: the port-type choice, the Start box
// and the status line, over the relay's start and stop. The dialog calls it
// on its user-interface thread and shows view() afterwards.
//
// Start checked and disabled: started, the sharing client not yet running.
// Start checked and enabled: the client runs; unchecking it stops. The
// status line is the last outcome and, below it, how many relayed sentences
// had a wrong checksum (the count of the last run stays after a stop).
// While the relay runs it follows the client's connection: waiting for a
// server, connecting, relaying, lost (and waiting for the server to come
// back, through the retries that fail, until it relays again); each change
// of it is logged.
class s_relay_controls {
public:
  // The line under a start-up's "Ready: ..." while "Disabled" is chosen.
  static const wchar_t* const choose_then_start;

  explicit s_relay_controls(i_relay_actions& relay) : m_relay(relay) {}

  // After the start-up: port type "Disabled" (Start and "Port Settings"
  // disabled) and the start-up's outcome as the status; after one that
  // succeeded (`ready`), with the user's next step below it, since Start
  // is greyed until a port type is chosen.
  void init(bool ready);
  // A radio button: stops the relay first.
  void choose_port_type(int type);
  // The Start box changed to `checked`.
  void toggle_start(bool checked);
  // The sharing device reported its client started, connected or stopped;
  // ignored unless the relay runs (a report may come after a stop).
  void client_started();
  void client_connected();
  void client_stopped();
  // Takes the relay's count of dropped sentences into the status line, once
  // it is not 0; true when the status changed.
  bool refresh();

  const s_relay_view& view() const { return m_view; }

private:
  // Where the client's connection stands while the relay runs.
  enum class e_connection { waiting, connecting, relaying, lost };

  void start();
  void stop();
  void show_status(std::wstring status);
  // The connection's new state, in the status line and the log.
  void follow(e_connection connection);

  i_relay_actions& m_relay;
  s_relay_view m_view;
  std::wstring m_status; // the last outcome, before the count
  bool m_started = false;
  e_connection m_connection = e_connection::waiting;
};

} // namespace s_core::s_relaytray
