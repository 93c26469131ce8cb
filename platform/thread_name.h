#pragma once
#include <pthread.h>

#include <cstring>

namespace s_core::s_platform {

// Names the calling thread as ps, top, gdb and /proc/<pid>/task/*/comm show
// it; a thread nobody names shows the name of the thread that started it.
// Called first thing in the thread's function, at the place that starts it.
// The kernel keeps 15 characters: a longer name is cut, not refused.
inline void name_this_thread(const char* name) {
  char shown[16] = {};
  std::strncpy(shown, name, sizeof shown - 1);
  ::pthread_setname_np(::pthread_self(), shown);
}

} // namespace s_core::s_platform
