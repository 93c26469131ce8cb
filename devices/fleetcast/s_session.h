#pragma once
#include <memory>
#include <string>

#include "devices/fleetcast/s_tcp_stream.h"
#include "devices/fleetcast/tcp_keepalive.h"
#include "devices/fleetcast/transport_listeners.h"

namespace s_core {

// The server's side of one client station's connection, made by the session
// acceptor.
class s_session final : public s_tcp_stream {
public:
  s_session(i_session_listener& listener, boost::asio::io_context& io);

  // The socket the acceptor accepts into.
  using s_tcp_stream::socket;
  // I/O thread, once accepted: reading starts, then the listener is told.
  void start(const s_keepalive& keepalive);
  // The peer's address as text; set by start().
  const std::string& remote_address() const { return m_remote; }

private:
  void on_bytes(const uint8_t* data, size_t size) override { m_listener.on_session_data(*this, data, size); }
  void on_ended() override { m_listener.on_session_closed(*this); }

  i_session_listener& m_listener;
  std::string m_remote;
};

} // namespace s_core
