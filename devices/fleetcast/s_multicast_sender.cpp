/*
 * Sends the queue's pieces to the group, one datagram each, from the I/O context. send() pushes
 * onto the queue and gives it a callback that posts pump(). pump takes the next piece and sends
 * it, and its completion reports the result to the queue and pumps again, until the queue yields
 * an empty piece. close() sets the closed flag at once, and send, pump and completions all check
 * it; the socket itself is closed on its executor. The source address is found at creation with a
 * separate socket connected toward the group.
 */
#include "devices/fleetcast/s_multicast_sender.h"

#include <boost/asio/post.hpp>

#include "shared/s_logger.h"

namespace s_core {
namespace {

// Connecting a datagram socket sends nothing; it only makes the system pick
// the route, and with it the source address.
std::string source_toward(boost::asio::io_context& io, const boost::asio::ip::udp::endpoint& group) {
  boost::asio::ip::udp::socket socket(io);
  boost::system::error_code error;
  socket.open(group.protocol(), error);
  if (!error)
    socket.connect(group, error);
  // Any failure yields an empty string, which source_address() reports as having no route.
  const auto local = error ? boost::asio::ip::udp::endpoint() : socket.local_endpoint(error);
  return error ? std::string() : local.address().to_string();
}

} // namespace

s_multicast_sender::s_multicast_sender(boost::asio::io_context& io, s_send_limits limits)
    : m_socket(io), m_queue(limits) {}

std::shared_ptr<s_multicast_sender> s_multicast_sender::create(const std::string& group,
                                                               boost::asio::io_context& io, uint16_t port,
                                                               s_send_limits limits) {
  auto sender = std::make_shared<s_multicast_sender>(io, limits);
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(group, error);
  if (!error) {
    // The group endpoint is set only for a valid address; on failure the sender is dropped before
    // anything uses it.
    sender->m_group = {address, port};
    sender->m_socket.open(sender->m_group.protocol(), error);
  }
  if (error) {
    s_logger::log_f(L"Network sharing: cannot send to the group %S port %u: %S", L"", 0, s_logger::ERROR,
                    group.c_str(), unsigned(port), error.message().c_str());
    return nullptr;
  }
  sender->m_source = source_toward(io, sender->m_group);
  return sender;
}

bool s_multicast_sender::send(const void* data, size_t size, bool expendable) {
  // False once closed, otherwise whatever the queue's push returns; each pump the callback posts
  // holds the sender alive until it runs.
  return !m_closed && m_queue.push_and_start(data, size, expendable, [this] {
    boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->pump(); });
  });
}

void s_multicast_sender::close() {
  m_closed = true;
  boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->m_socket.close(ignored);
  });
}

void s_multicast_sender::flush_log() {
  // The queue's counts are flushed on the calling thread, but the error log is for the I/O thread
  // only, so its flush is posted there.
  m_queue.flush_log();
  boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->m_errors.flush(); });
}

void s_multicast_sender::pump() {
  if (m_closed)
    return;
  const std::span<const uint8_t> piece = m_queue.next_piece();
  if (piece.empty())
    return;
  m_socket.async_send_to(boost::asio::buffer(piece.data(), piece.size()), m_group,
                         [self = shared_from_this()](const boost::system::error_code& error, size_t) {
                           if (self->m_closed)
                             return;
                           if (error)
                             self->m_errors.log_f(s_logger::WARNING,
                                                  L"Network sharing: sending to the group failed, frame "
                                                  L"dropped: %S",
                                                  error.message().c_str());
                           // The queue is told whether this piece failed before the next pump,
                           // which sends the following piece or stops on an empty one.
                           self->m_queue.piece_done(bool(error));
                           self->pump();
                         });
}

} // namespace s_core
