/*
 * Runs one TCP connect probe at a time on the io_context and reports its answer to the listener at
 * most once. Each probe is a shared s_attempt kept alive by the handlers posted for it. probe()
 * first stops the previous attempt, whose over flag silences it before its socket is closed on the
 * I/O thread. Text that is not an address, or this machine's own address while serving, is
 * answered without connecting. Any other address races a connect against a timer, and whichever
 * handler reaches answer() first decides.
 */
#include "devices/fleetcast/s_server_probe.h"

#include <atomic>
#include <chrono>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

namespace s_core {

using boost::asio::ip::tcp;

// One probe; its handlers hold it. `over` makes sure the listener hears of it
// at most once, and not at all once the owner has let it go.
struct s_server_probe::s_attempt {
  s_attempt(boost::asio::io_context& io, i_probe_listener& listener, std::string address)
      : socket(io), timer(io), listener(listener), address(std::move(address)) {}

  void answer(e_probe_answer result) {
    // The timer handler and the connect handler both call this; the exchange lets only the first
    // through, and a stopped attempt, whose flag is already set, reports nothing.
    if (over.exchange(true))
      return;
    boost::system::error_code ignored;
    timer.cancel();
    socket.close(ignored);
    listener.on_probe_answered(address, result);
  }
  tcp::socket socket;
  boost::asio::steady_timer timer;
  i_probe_listener& listener;
  const std::string address;
  std::atomic<bool> over{false};
};

// Binding a UDP socket to port 0 on the address succeeds only when a local interface holds that
// address; nothing is sent. Text that does not parse is never own.
bool is_own_address(const std::string& address) {
  boost::system::error_code error;
  const auto ip = boost::asio::ip::make_address(address, error);
  if (error)
    return false;
  boost::asio::io_context io;
  boost::asio::ip::udp::socket socket(io);
  socket.open(ip.is_v4() ? boost::asio::ip::udp::v4() : boost::asio::ip::udp::v6(), error);
  if (!error)
    socket.bind({ip, 0}, error);
  return !error;
}

s_server_probe::s_server_probe(boost::asio::io_context& io, i_probe_listener& listener)
    : m_io(io), m_listener(listener) {}

s_server_probe::~s_server_probe() {
  stop();
}

void s_server_probe::stop() {
  if (!m_attempt)
    return;
  // Set on the caller's thread, so handlers already queued for this attempt stay silent.
  m_attempt->over = true;
  // The socket belongs to the I/O thread: closing it there ends what waits.
  boost::asio::post(m_io, [attempt = m_attempt] {
    boost::system::error_code ignored;
    attempt->timer.cancel();
    attempt->socket.close(ignored);
  });
  // Only the owner's reference goes; the posted lambda keeps the attempt alive until it has run.
  m_attempt.reset();
}

void s_server_probe::probe(const std::string& address, uint16_t port, bool serving) {
  stop();
  auto attempt = std::make_shared<s_attempt>(m_io, m_listener, address);
  m_attempt = attempt;
  boost::system::error_code error;
  const auto ip = boost::asio::ip::make_address(address, error);
  // Example: text that does not parse is refused at once; a parsable own address while serving is
  // answered as own_address; anything else means "go and connect".
  const e_probe_answer at_once = error                                ? e_probe_answer::refuses
                                 : serving && is_own_address(address) ? e_probe_answer::own_address
                                                                      : e_probe_answer::accepts;
  if (at_once != e_probe_answer::accepts) {
    // Immediate answers are still posted, so the listener is always called on the I/O thread and
    // never from inside probe().
    boost::asio::post(m_io, [attempt, at_once] { attempt->answer(at_once); });
    return;
  }
  const tcp::endpoint to(ip, port);
  boost::asio::post(m_io, [attempt, to] {
    // A stop between posting and running means the timer and connect are never started.
    if (attempt->over)
      return;
    attempt->timer.expires_after(std::chrono::milliseconds(time_limit_ms));
    attempt->timer.async_wait([attempt](const boost::system::error_code& error) {
      // Only a timer that really expired counts; a cancel arrives as an error and is ignored.
      if (!error)
        attempt->answer(e_probe_answer::refuses);
    });
    attempt->socket.async_connect(to, [attempt](const boost::system::error_code& error) {
      attempt->answer(error ? e_probe_answer::refuses : e_probe_answer::accepts);
    });
  });
}

} // namespace s_core
