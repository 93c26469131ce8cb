#include "links/tapwire/shm_event.h"

#include <fcntl.h>

#include <cerrno>

namespace s_core::s_io {

bool s_shm_event::open(const std::string& name) {
  close();
  if (name.empty() || name.find('/') != std::string::npos) {
    m_error = EINVAL;
    return false;
  }
  m_sem = ::sem_open(("/" + name).c_str(), O_CREAT, 0600, 0);
  m_error = m_sem == SEM_FAILED ? errno : 0;
  return m_sem != SEM_FAILED;
}

void s_shm_event::close() {
  if (m_sem != SEM_FAILED) {
    ::sem_close(m_sem);
    m_sem = SEM_FAILED;
  }
}

void s_shm_event::set() {
  int value = 0;
  // Posting only an unset event keeps it at 1, like the event it stands for.
  if (m_sem != SEM_FAILED && ::sem_getvalue(m_sem, &value) == 0 && value == 0)
    ::sem_post(m_sem);
}

} // namespace s_core::s_io
