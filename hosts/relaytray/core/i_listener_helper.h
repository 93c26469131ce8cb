#pragma once

namespace s_core::s_relaytray {

// The dialog's side of the device picker.
class i_listener_helper {
public:
  // The sharing device started its client. Called on a device thread: the
  // receiver only hands the news to its user-interface thread.
  virtual void on_client_started() = 0;

protected:
  ~i_listener_helper() = default;
};

} // namespace s_core::s_relaytray
