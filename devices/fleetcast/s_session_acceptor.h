#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "devices/fleetcast/retry_pause.h"
#include "devices/fleetcast/tcp_keepalive.h"
#include "devices/fleetcast/transport_listeners.h"
#include "devices/pingnode/input_log_limiter.h"

namespace s_core {

class s_session;

// Accepts client stations on the server port of every local IPv4 address and
// starts a session for each; the listener decides whether to keep it. An
// accept that fails (out of descriptors) is tried again after a pause that
// doubles up to a few seconds.
class s_session_acceptor final : public std::enable_shared_from_this<s_session_acceptor> {
public:
  // Null (logged) when the port cannot be bound.
  static std::shared_ptr<s_session_acceptor> create(uint16_t port, boost::asio::io_context& io,
                                                    i_session_listener& listener, s_keepalive keepalive = {});

  s_session_acceptor(boost::asio::io_context& io, i_session_listener& listener, s_keepalive keepalive);

  // Any thread: no session is started after it.
  void close();

private:
  void accept();

  boost::asio::io_context& m_io;
  boost::asio::ip::tcp::acceptor m_acceptor;
  i_session_listener& m_listener;
  const s_keepalive m_keepalive;
  std::atomic<bool> m_closed{false};
  boost::asio::steady_timer m_retry;
  s_retry_pause m_pause;
  s_devices::s_input_log_limiter m_errors; // I/O thread only
};

} // namespace s_core
