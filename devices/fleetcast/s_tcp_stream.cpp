/*
 * Drives one socket through a read loop and a write loop, each chained through completion handlers
 * that hold shared_from_this. send() copies into m_queue from any thread, and only the push that
 * finds the queue idle posts pump(), which writes one piece at a time until the queue is empty.
 * Every handler checks m_closed first, so after close() or a failure nothing more reaches on_bytes
 * or on_ended.
 */
#include "devices/fleetcast/s_tcp_stream.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace s_core {

s_tcp_stream::s_tcp_stream(boost::asio::io_context& io) : m_socket(io) {}

bool s_tcp_stream::send(const void* data, size_t size, bool expendable) {
  return is_open() && m_queue.push_and_start(data, size, expendable, [this] {
    boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->pump(); });
  });
}

void s_tcp_stream::close() {
  // close sets the flag without calling on_ended; a later end_stream then finds it already set and
  // returns false, so the owner is not told.
  m_closed = true;
  boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->m_socket.close(ignored);
  });
}

void s_tcp_stream::open_stream() {
  m_open = true;
  read();
}

bool s_tcp_stream::end_stream() {
  if (m_closed.exchange(true))
    return false;
  boost::system::error_code ignored;
  m_socket.close(ignored);
  return true;
}

void s_tcp_stream::fail() {
  if (end_stream())
    on_ended();
}

void s_tcp_stream::read() {
  if (m_closed)
    return;
  m_socket.async_read_some(boost::asio::buffer(m_buffer),
                           [self = shared_from_this()](const boost::system::error_code& error, size_t size) {
                             if (self->m_closed)
                               return;
                             if (error)
                               return self->fail();
                             self->on_bytes(self->m_buffer.data(), size);
                             // The next read starts only after on_bytes returns, so m_buffer is
                             // not overwritten while the owner reads it.
                             self->read();
                           });
}

void s_tcp_stream::pump() {
  if (m_closed)
    return;
  const std::span<const uint8_t> piece = m_queue.next_piece();
  if (piece.empty())
    return;
  boost::asio::async_write(m_socket, boost::asio::buffer(piece.data(), piece.size()),
                           [self = shared_from_this()](const boost::system::error_code& error, size_t) {
                             if (self->m_closed)
                               return;
                             if (error)
                               return self->fail();
                             // A piece is marked done only after it was fully written; on an error
                             // the stream ends instead.
                             self->m_queue.piece_done(false);
                             self->pump();
                           });
}

} // namespace s_core
