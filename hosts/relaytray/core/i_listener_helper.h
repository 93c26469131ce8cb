#pragma once

namespace s_core::s_relaytray {

// The dialog's side of the device picker.
class i_listener_helper {
public:
  // The sharing device started its client (it connects to the server it
  // heard). Called on a device thread, as the two below: the receiver only
  // hands the news to its user-interface thread.
  virtual void on_client_started() = 0;
  // The client's connection to the server is made: sentences may flow.
  virtual void on_client_connected() = 0;
  // The client ended: the connection was lost or refused, or it was given up.
  virtual void on_client_stopped() = 0;

protected:
  ~i_listener_helper() = default;
};

} // namespace s_core::s_relaytray
