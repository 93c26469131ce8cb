#pragma once
#include <functional>

#include "platform/stoppable_thread.h"

namespace s_core::s_io {

// How long stopping a link's thread may take before it is reported late. The
// thread is still waited for past the bound: it uses the link's device and
// buffers and fires its event, and a stopped link promises neither.
constexpr unsigned link_stop_bound_ms = 200; // loops that wake on their stop event at once
// A thread inside one converter call, which its 3000 ms time-out bounds.
constexpr unsigned link_stop_bound_converter_ms = 5000;

// Starts a worker of a link, or of the receiver or sender LAN links share,
// named `name` (thread_name.h). false when it runs already or cannot start;
// a thread the system refuses is logged with `failure`, a format taking the
// port text and the system's error number (formats that name neither take
// none).
bool start_worker(s_platform::s_stoppable_thread& thread, const char* name,
                  std::function<void(s_platform::s_stoppable_thread&)> body, const wchar_t* failure,
                  const wchar_t* port);

// Stops a worker and returns once it has ended; past `bound_ms` it logs that
// the thread is late, once, and waits on.
void stop_worker(s_platform::s_stoppable_thread& thread, unsigned bound_ms);

} // namespace s_core::s_io
