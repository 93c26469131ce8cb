/*
 * Sets SO_KEEPALIVE and the TCP idle, interval and count options on the socket's descriptor from
 * the timing given.
 */
#include "devices/fleetcast/tcp_keepalive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace s_core {

bool keep_alive(boost::asio::ip::tcp::socket& socket, const s_keepalive& timing) {
  const int fd = socket.native_handle();
  const int on = 1;
  const int idle = int(timing.idle.count());
  const int interval = int(timing.interval.count());
  const int probes = timing.probes;
  // The && chain stops at the first refused option and leaves the earlier ones set. Example with
  // the defaults: a silent peer is given up after about 10 s of idle plus 3 probes 5 s apart,
  // roughly 25 s.
  return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0;
}

} // namespace s_core
