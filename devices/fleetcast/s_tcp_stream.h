#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "devices/fleetcast/i_sender.h"
#include "devices/fleetcast/s_send_queue.h"

namespace s_core {

// What a client and a session share: one TCP connection that reads up to 1470
// bytes at a time and writes the pieces of its queue one after the other. The
// first failed read or write ends it and tells the owner once; close() ends
// it without a word. Completions hold the stream (shared_from_this) and run
// on the I/O thread, which alone touches the socket.
class s_tcp_stream : public i_sender, public std::enable_shared_from_this<s_tcp_stream> {
public:
  static constexpr size_t buffer_size = 1470;

  explicit s_tcp_stream(boost::asio::io_context& io);
  virtual ~s_tcp_stream() = default;

  // Refused before the connection is up and after it has ended.
  bool send(const void* data, size_t size, bool expendable) override;
  // Any thread: no call to the owner starts after it.
  void close();
  bool is_open() const { return m_open && !m_closed; }

protected:
  boost::asio::ip::tcp::socket& socket() { return m_socket; }
  bool is_closed() const { return m_closed; }
  // I/O thread: the connection is up; reading starts and sends are taken.
  void open_stream();
  // I/O thread: ends the stream; true for the one call that did, which then
  // tells the owner.
  bool end_stream();

  virtual void on_bytes(const uint8_t* data, size_t size) = 0;
  virtual void on_ended() = 0;

private:
  void read();
  void pump();
  void fail();

  std::array<uint8_t, buffer_size> m_buffer{};
  boost::asio::ip::tcp::socket m_socket;
  s_send_queue m_queue;
  std::atomic<bool> m_open{false};   // the connection was made
  std::atomic<bool> m_closed{false}; // ended by the owner or by a failure
};

} // namespace s_core
