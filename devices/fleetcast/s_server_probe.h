#pragma once
#include <memory>

#include <boost/asio/io_context.hpp>

#include "devices/fleetcast/i_server_probe.h"
#include "devices/fleetcast/transport_listeners.h"

namespace s_core {

// The probe on the network: a TCP connection to the address and port, closed
// as soon as it is made; refused, failed or not made within time_limit_ms
// reads as refuses. The address is numeric text, so no name is looked up.
class s_server_probe final : public i_server_probe {
public:
  static constexpr unsigned time_limit_ms = 3000;

  s_server_probe(boost::asio::io_context& io, i_probe_listener& listener);
  ~s_server_probe() override;

  void probe(const std::string& address, uint16_t port, bool serving) override;
  void stop() override;

private:
  struct s_attempt;

  boost::asio::io_context& m_io;
  i_probe_listener& m_listener;
  std::shared_ptr<s_attempt> m_attempt; // the probe in progress, if any
};

// Whether `address` is one of this machine's: a socket can be bound to it.
bool is_own_address(const std::string& address);

} // namespace s_core
