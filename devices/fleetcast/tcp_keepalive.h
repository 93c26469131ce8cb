#pragma once
#include <chrono>

#include <boost/asio/ip/tcp.hpp>

namespace s_core {

// How soon a connection whose peer has vanished without a word (power cut,
// cable pulled) is given up: probes start after `idle` of silence and repeat
// every `interval`; `probes` unanswered ones end it. Neither side of a
// sharing connection sends anything once the state is known, so a read
// timeout would end healthy connections; the kernel's probes do not.
struct s_keepalive {
  std::chrono::seconds idle{10};
  std::chrono::seconds interval{5};
  int probes = 3;
};

// Switches the probes on; false when the system refuses an option.
bool keep_alive(boost::asio::ip::tcp::socket& socket, const s_keepalive& timing);

} // namespace s_core
