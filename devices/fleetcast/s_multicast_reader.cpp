/*
 * Opens a UDP socket bound to the listen address and the group port, joins the group, and then
 * keeps one receive pending at a time: each completion hands the datagram to the listener and
 * starts the next receive. A failed receive waits on the retry timer for the pause's next length
 * before it receives again, and a good one resets that pause. close() sets the closing flag at
 * once, while the socket close and the timer cancel run on the socket's executor. Every step
 * checks the flag first, so no listener call follows close().
 */
#include "devices/fleetcast/s_multicast_reader.h"

#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/post.hpp>

#include "shared/s_logger.h"

namespace s_core {

using boost::asio::ip::udp;

s_multicast_reader::s_multicast_reader(boost::asio::io_context& io, i_reader_listener& listener)
    : m_socket(io), m_listener(listener), m_retry(io) {}

std::shared_ptr<s_multicast_reader> s_multicast_reader::create(const std::string& listen_address,
                                                               i_reader_listener& listener,
                                                               boost::asio::io_context& io,
                                                               const std::string& group, uint16_t port) {
  auto reader = std::make_shared<s_multicast_reader>(io, listener);
  boost::system::error_code error;
  const auto listen = boost::asio::ip::make_address(listen_address, error);
  // When the listen address cannot be parsed, the group is not parsed and the error stays set, so
  // every step below is skipped and create() logs and returns null.
  const auto group_address = error ? listen : boost::asio::ip::make_address(group, error);
  const udp::endpoint endpoint(listen, port);
  udp::socket& s = reader->m_socket;
  if (!error)
    s.open(endpoint.protocol(), error);
  if (!error)
    s.set_option(udp::socket::receive_buffer_size(int(receive_buffer_bytes)), error);
  if (!error)
    s.set_option(udp::socket::reuse_address(true), error);
  if (!error)
    s.bind(endpoint, error);
  if (!error)
    s.set_option(boost::asio::ip::multicast::join_group(group_address), error);
  if (error) {
    s_logger::log_f(L"Network sharing: cannot listen to the group %S port %u: %S", L"", 0, s_logger::ERROR,
                    group.c_str(), unsigned(port), error.message().c_str());
    return nullptr;
  }
  // The first receive runs from the context, not on the caller's thread, and the posted handler
  // holds the reader alive until then.
  boost::asio::post(io, [reader] { reader->receive(); });
  return reader;
}

void s_multicast_reader::close() {
  m_closing = true;
  // Closing and cancelling run on the socket's executor so they do not overlap a completion there;
  // the flag set above already makes any pending completion return early.
  boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->m_socket.close(ignored);
    self->m_retry.cancel();
  });
}

void s_multicast_reader::receive() {
  if (m_closing)
    return;
  m_socket.async_receive_from(boost::asio::buffer(m_buffer), m_from,
                              [self = shared_from_this()](const boost::system::error_code& error,
                                                          size_t size) { self->received(error, size); });
}

void s_multicast_reader::received(const boost::system::error_code& error, size_t size) {
  if (m_closing)
    return;
  if (error) {
    m_errors.log_f(s_logger::WARNING, L"Network sharing: receiving from the group failed: %S",
                   error.message().c_str());
    m_retry.expires_after(m_pause.next());
    m_retry.async_wait([self = shared_from_this()](const boost::system::error_code&) { self->receive(); });
    return;
  }
  m_pause.reset();
  boost::system::error_code ignored;
  m_from_text = m_from.address().to_string(ignored);
  // The next receive, started just after, reuses the buffer, so the listener must be done with the
  // data when it returns.
  m_listener.on_datagram(m_buffer.data(), size, m_from_text);
  receive();
}

} // namespace s_core
