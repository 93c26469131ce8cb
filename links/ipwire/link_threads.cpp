/*
 * Wraps s_stoppable_thread for link workers. Starting turns a system refusal into one logged
 * error, and stopping waits for the thread without limit, reporting once when it outlasts the
 * bound.
 */
#include "links/ipwire/link_threads.h"

#include <new>
#include <system_error>

#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;

bool start_worker(s_platform::s_stoppable_thread& thread, const char* name,
                  std::function<void(s_platform::s_stoppable_thread&)> body, const wchar_t* failure,
                  const wchar_t* port) {
  int error = 0;
  try {
    // A false return (thread already running) is passed on without logging.
    return thread.start(name, std::move(body));
  } catch (const std::system_error& e) {
    // The exception's error code becomes the number the failure format prints.
    error = e.code().value();
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  // A null port is printed as empty text, so the format always gets a valid string.
  log_f(failure, L"", 0, ERROR, port ? port : L"", error);
  return false;
}

void stop_worker(s_platform::s_stoppable_thread& thread, unsigned bound_ms) {
  if (thread.stop(bound_ms))
    return;
  log_f(L"Link thread still busy %d ms after it was stopped; waiting for it", L"", 0, WARNING, int(bound_ms));
  // Each further stop call waits up to another bound_ms. The loop ends only once the thread has
  // ended.
  while (!thread.stop(bound_ms)) {
  }
}

} // namespace s_core::s_io
