#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "devices/fleetcast/i_sender.h"
#include "devices/fleetcast/s_send_queue.h"

namespace s_core {

// Sends to the group: every piece of the queue is one datagram. The socket is
// neither bound nor given options, so the system's multicast hop limit and
// loopback apply. A failed datagram drops the rest of its frame; the queue
// goes on with the next.
class s_multicast_sender final : public i_sender, public std::enable_shared_from_this<s_multicast_sender> {
public:
  // Null (logged) when the group address is not usable or no socket opens.
  static std::shared_ptr<s_multicast_sender> create(const std::string& group, boost::asio::io_context& io,
                                                    uint16_t port, s_send_limits limits = {});

  // Not yet open: create() opens it.
  s_multicast_sender(boost::asio::io_context& io, s_send_limits limits);
  virtual ~s_multicast_sender() = default;

  bool send(const void* data, size_t size, bool expendable) override;
  // Any thread: nothing more is sent.
  void close();
  // The counts of drops and failures left out of the log, once a minute.
  void flush_log();
  // The address the group sees this station's datagrams come from (the
  // system's choice for the route to the group); empty when there is no route.
  const std::string& source_address() const { return m_source; }

private:
  void pump();

  boost::asio::ip::udp::endpoint m_group;
  std::string m_source;
  boost::asio::ip::udp::socket m_socket;
  s_send_queue m_queue;
  std::atomic<bool> m_closed{false};
  s_devices::s_input_log_limiter m_errors; // I/O thread only
};

} // namespace s_core
