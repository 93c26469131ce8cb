/*
 * Opens an IPv4 listening socket on the port, then accepts connections in a loop on the I/O
 * thread, each accept into a fresh s_session. Handlers capture a shared pointer to the acceptor,
 * so it lives while an accept or retry wait is pending. close() sets m_closed and closes the
 * acceptor on the I/O thread; from then on every handler returns without acting. After a failed
 * accept, the next one waits on m_retry for the pause m_pause gives.
 */
#include "devices/fleetcast/s_session_acceptor.h"

#include <boost/asio/post.hpp>

#include "devices/fleetcast/s_session.h"
#include "shared/s_logger.h"

namespace s_core {

using boost::asio::ip::tcp;

s_session_acceptor::s_session_acceptor(boost::asio::io_context& io, i_session_listener& listener,
                                       s_keepalive keepalive)
    : m_io(io), m_acceptor(io), m_listener(listener), m_keepalive(keepalive), m_retry(io) {}

std::shared_ptr<s_session_acceptor> s_session_acceptor::create(uint16_t port, boost::asio::io_context& io,
                                                               i_session_listener& listener,
                                                               s_keepalive keepalive) {
  // accept and close use shared_from_this, so the acceptor must be owned by a shared_ptr, as it is
  // here.
  auto acceptor = std::make_shared<s_session_acceptor>(io, listener, keepalive);
  const tcp::endpoint endpoint(tcp::v4(), port);
  tcp::acceptor& a = acceptor->m_acceptor;
  boost::system::error_code error;
  a.open(endpoint.protocol(), error);
  // Each step runs only after the previous one succeeded; the first error is logged with the port
  // and yields null.
  if (!error)
    a.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error)
    a.bind(endpoint, error);
  if (!error)
    a.listen(boost::asio::socket_base::max_listen_connections, error);
  if (error) {
    s_logger::log_f(L"Network sharing: cannot accept clients on port %u: %S", L"", 0, s_logger::ERROR,
                    unsigned(port), error.message().c_str());
    return nullptr;
  }
  // The first accept is posted, so it runs on the I/O thread after create has returned.
  boost::asio::post(io, [acceptor] { acceptor->accept(); });
  return acceptor;
}

void s_session_acceptor::close() {
  m_closed = true;
  boost::asio::post(m_io, [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->m_acceptor.close(ignored);
    self->m_retry.cancel();
  });
}

void s_session_acceptor::accept() {
  if (m_closed)
    return;
  auto session = std::make_shared<s_session>(m_listener, m_io);
  m_acceptor.async_accept(
      session->socket(), [self = shared_from_this(), session](const boost::system::error_code& error) {
        // After close, the completion (typically the abort from the closed acceptor) is dropped
        // without a log line or a retry.
        if (self->m_closed)
          return;
        if (!error) {
          // A success resets the pause, so a later failure starts again from the first pause.
          self->m_pause.reset();
          session->start(self->m_keepalive);
          return self->accept();
        }
        self->m_errors.log_f(s_logger::WARNING, L"Network sharing: accepting a client failed: %S",
                             error.message().c_str());
        self->m_retry.expires_after(self->m_pause.next());
        // The wait's result is ignored: a cancel from close also calls accept, which then stops on
        // m_closed.
        self->m_retry.async_wait([self](const boost::system::error_code&) { self->accept(); });
      });
}

} // namespace s_core
