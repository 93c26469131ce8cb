#pragma once
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <thread>

namespace s_core {

// The I/O thread of network sharing: one io_context kept running from
// construction until stop(), and the thread that runs it. Every completion of
// the sharing transports runs there, one at a time.
class s_io_thread {
public:
  s_io_thread();
  ~s_io_thread();
  s_io_thread(const s_io_thread&) = delete;
  s_io_thread& operator=(const s_io_thread&) = delete;

  boost::asio::io_context& context() { return m_context; }

  // Ends the run once the handler in progress has returned and joins the
  // thread. What has not run yet is destroyed with the context, releasing the
  // transports its handlers hold. Not from the I/O thread itself.
  void stop();

private:
  void run();

  boost::asio::io_context m_context;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  std::thread m_thread;
};

} // namespace s_core
