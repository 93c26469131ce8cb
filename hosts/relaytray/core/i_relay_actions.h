#pragma once
#include <cstdint>
#include <string>

namespace s_core::s_relaytray {

// What the dialog asks of the relay.
class i_relay_actions {
public:
  // True when the relay runs afterwards.
  virtual bool start_relay() = 0;
  virtual void stop_relay() = 0;
  // The outcome of the last start-up, start or stop as the user reads it.
  virtual std::wstring status() const = 0;
  // Shared NMEA sentences not relayed for a wrong checksum since the last start.
  virtual uint64_t sentences_dropped() const = 0;

protected:
  ~i_relay_actions() = default;
};

} // namespace s_core::s_relaytray
