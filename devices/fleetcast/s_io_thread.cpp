/*
 * Owns one io_context and the thread that runs it; the work guard keeps run() from returning for
 * lack of work until stop() releases it.
 */
#include "devices/fleetcast/s_io_thread.h"

#include <exception>

#include "platform/thread_name.h"
#include "shared/s_logger.h"

namespace s_core {

s_io_thread::s_io_thread()
    : m_work(boost::asio::make_work_guard(m_context)), m_thread([this] {
        s_platform::name_this_thread("ridivi-io");
        run();
      }) {}

s_io_thread::~s_io_thread() {
  stop();
}

void s_io_thread::run() {
  for (;;) {
    try {
      // Returns once the context is stopped; a thrown handler loops back to run the rest.
      m_context.run();
      return;
    } catch (const std::exception& e) {
      // A handler that throws (memory ran out) loses its own work only.
      s_logger::log_f(L"Network sharing: %S", L"", 0, s_logger::ERROR, e.what());
    }
  }
}

void s_io_thread::stop() {
  m_work.reset();
  m_context.stop();
  if (m_thread.joinable())
    m_thread.join();
}

} // namespace s_core
