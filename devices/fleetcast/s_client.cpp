/*
 * Opens a client station's TCP connection to its server. create() resolves the numeric host and
 * port on the caller's thread and posts connect() to the io_context. The connect handler then
 * either sets keepalive, opens the stream and tells the listener, or ends the stream and reports
 * the failure.
 */
#include "devices/fleetcast/s_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>

#include "shared/s_logger.h"

namespace s_core {

using boost::asio::ip::tcp;

s_client::s_client(i_client_listener& listener, boost::asio::io_context& io, s_keepalive keepalive)
    : s_tcp_stream(io), m_listener(listener), m_keepalive(keepalive) {}

std::shared_ptr<s_client> s_client::create(i_client_listener& listener, boost::asio::io_context& io,
                                           const std::string& host, const std::string& port,
                                           s_keepalive keepalive) {
  tcp::resolver resolver(io);
  boost::system::error_code error;
  const auto endpoints =
      resolver.resolve(host, port, tcp::resolver::numeric_host | tcp::resolver::numeric_service, error);
  if (error || endpoints.empty()) {
    s_logger::log_f(L"Network sharing: no server address in '%S' port '%S': %S", L"", 0, s_logger::ERROR,
                    host.c_str(), port.c_str(), error.message().c_str());
    return nullptr;
  }
  auto client = std::make_shared<s_client>(listener, io, keepalive);
  boost::asio::post(io, [client, endpoints] { client->connect(endpoints); });
  return client;
}

void s_client::connect(const tcp::resolver::results_type& endpoints) {
  if (is_closed())
    return;
  // The handler holds a shared pointer, keeping the client alive until the connect completes even
  // if every other owner lets go.
  auto self = std::static_pointer_cast<s_client>(shared_from_this());
  boost::asio::async_connect(socket(), endpoints,
                             [self](const boost::system::error_code& error, const tcp::endpoint&) {
                               if (self->is_closed())
                                 return;
                               if (error) {
                                 // The failure reaches the listener only when end_stream returns
                                 // true.
                                 if (self->end_stream())
                                   self->m_listener.on_connect_failed(*self, error.message());
                                 return;
                               }
                               keep_alive(self->socket(), self->m_keepalive);
                               // The stream is opened before on_connected runs, so the listener
                               // already finds it open.
                               self->open_stream();
                               self->m_listener.on_connected(*self);
                             });
}

} // namespace s_core
