/*
 * Starting a session records the peer's address as text, turns on keepalive probes, begins
 * reading, and only then hands the listener a shared pointer to the session.
 */
#include "devices/fleetcast/s_session.h"

namespace s_core {

s_session::s_session(i_session_listener& listener, boost::asio::io_context& io)
    : s_tcp_stream(io), m_listener(listener) {}

void s_session::start(const s_keepalive& keepalive) {
  boost::system::error_code error;
  // Errors are ignored here and from keep_alive, so start goes on regardless.
  m_remote = socket().remote_endpoint(error).address().to_string(error);
  keep_alive(socket(), keepalive);
  open_stream();
  m_listener.on_session_started(std::static_pointer_cast<s_session>(shared_from_this()));
}

} // namespace s_core
