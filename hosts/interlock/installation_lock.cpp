/*
 * Tries the program folder's lock first and, only when that fails for a reason other than another
 * holder, the run folder's; every failure goes through failed, so a refused take holds neither
 * lock.
 */
#include "hosts/interlock/installation_lock.h"

#include <cerrno>

#include "hosts/interlock/lock_places.h"

namespace s_core::s_interlock {

// The refusing lock's error and path are copied before both locks are released.
bool s_installation_lock::failed(const s_instance_lock& lock) {
  m_error = lock.error();
  m_path = lock.path();
  release();
  return false;
}

bool s_installation_lock::take(const std::wstring& program_folder, const std::wstring& name, bool wait) {
  release();
  const std::wstring run_folder = run_lock_folder();
  const std::wstring run_name = installation_name(name, program_folder);
  if (m_in_program_folder.take(program_folder, name, wait)) {
    // Here the run-folder file is only joined, not made, so ENOENT (no file yet) still counts as
    // success.
    if (!run_folder.empty() && !m_in_run_folder.take(run_folder, run_name, wait, false) &&
        m_in_run_folder.error() != ENOENT)
      return failed(m_in_run_folder);
    return true;
  }
  // Held by another program: that is the answer. Anything else means this
  // user cannot use the program folder.
  if (m_in_program_folder.error() == EWOULDBLOCK || run_folder.empty())
    return failed(m_in_program_folder);
  // The program folder is unusable, so the run folder's lock alone decides.
  if (!m_in_run_folder.take(run_folder, run_name, wait))
    return failed(m_in_run_folder);
  return true;
}

void s_installation_lock::release() {
  m_in_program_folder.release();
  m_in_run_folder.release();
}

} // namespace s_core::s_interlock
