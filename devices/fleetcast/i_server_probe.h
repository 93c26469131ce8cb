#pragma once
#include <cstdint>
#include <string>

namespace s_core {

// Asks whether a station accepts sessions at an address: the sharing device
// believes a new announcer only then. The answer goes to the owner's
// i_probe_listener on the I/O thread, once per probe, unless stop() or the
// next probe came first. Called under the owner's lock; never calls back
// from within.
class i_server_probe {
public:
  virtual ~i_server_probe() = default;
  // `serving`: this station's own acceptor listens on `port`, so an address
  // of this machine is answered own_address without a connection.
  virtual void probe(const std::string& address, uint16_t port, bool serving) = 0;
  virtual void stop() = 0;
};

} // namespace s_core
