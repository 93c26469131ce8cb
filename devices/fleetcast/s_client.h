#pragma once
#include <memory>
#include <string>

#include "devices/fleetcast/s_tcp_stream.h"
#include "devices/fleetcast/tcp_keepalive.h"
#include "devices/fleetcast/transport_listeners.h"

namespace s_core {

// A client station's connection to its server. The host and port are numeric
// texts (the address an announce came from), so no name is ever looked up.
class s_client final : public s_tcp_stream {
public:
  // Null (logged) when the texts do not resolve; otherwise connecting has
  // begun and the listener hears how it ends.
  static std::shared_ptr<s_client> create(i_client_listener& listener, boost::asio::io_context& io,
                                          const std::string& host, const std::string& port,
                                          s_keepalive keepalive = {});

  s_client(i_client_listener& listener, boost::asio::io_context& io, s_keepalive keepalive);

private:
  void connect(const boost::asio::ip::tcp::resolver::results_type& endpoints);
  void on_bytes(const uint8_t* data, size_t size) override { m_listener.on_data(*this, data, size); }
  void on_ended() override { m_listener.on_disconnected(*this); }

  i_client_listener& m_listener;
  const s_keepalive m_keepalive;
};

} // namespace s_core
