#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "devices/fleetcast/retry_pause.h"
#include "devices/fleetcast/transport_listeners.h"
#include "devices/pingnode/input_log_limiter.h"

namespace s_core {

// Receives the group's datagrams (announces and frame pieces) and hands each
// to the listener with its sender's address. A receive that fails is tried
// again after a pause that doubles up to a few seconds, so a lasting error
// neither spins nor floods the log.
//
// Completions hold the reader (shared_from_this); the owner lets it go with
// close(), after which the listener is not called.
class s_multicast_reader final : public std::enable_shared_from_this<s_multicast_reader> {
public:
  static constexpr size_t buffer_size = 1470;
  static constexpr uint32_t receive_buffer_bytes = 4194304;

  // Bound to `listen_address` and the group port, member of the group; null
  // (logged) when the socket cannot be opened, bound or joined.
  static std::shared_ptr<s_multicast_reader> create(const std::string& listen_address,
                                                    i_reader_listener& listener, boost::asio::io_context& io,
                                                    const std::string& group, uint16_t port);

  // Any thread.
  void close();

  // Not yet open: create() opens it.
  s_multicast_reader(boost::asio::io_context& io, i_reader_listener& listener);

private:
  void receive();
  void received(const boost::system::error_code& error, size_t size);

  std::array<uint8_t, buffer_size> m_buffer{};
  boost::asio::ip::udp::socket m_socket;
  boost::asio::ip::udp::endpoint m_from;
  std::string m_from_text;
  i_reader_listener& m_listener;
  std::atomic<bool> m_closing{false};
  boost::asio::steady_timer m_retry;
  s_retry_pause m_pause;
  s_devices::s_input_log_limiter m_errors; // I/O thread only
};

} // namespace s_core
