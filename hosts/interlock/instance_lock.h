#pragma once
#include <string>

namespace s_core::s_interlock {

// A lock file, "<name>.lock" in a folder, locked with flock. The lock is
// machine-wide: every user and login session meets the same one, and it goes
// with its holder's process, a killed one included.
class s_instance_lock {
public:
  s_instance_lock() = default;
  ~s_instance_lock() { release(); }
  s_instance_lock(const s_instance_lock&) = delete;
  s_instance_lock& operator=(const s_instance_lock&) = delete;

  // Takes the lock; `wait` waits for another holder, else a held lock fails
  // at once with EWOULDBLOCK. false with error() set to the system error.
  // A missing file is made, readable by every user (locking needs no more),
  // unless `make` is false (then ENOENT).
  bool take(const std::wstring& folder, const std::wstring& name, bool wait, bool make = true);
  void release();
  bool held() const { return m_fd >= 0; }
  int error() const { return m_error; }
  const std::string& path() const { return m_path; }

private:
  int m_fd = -1;
  int m_error = 0;
  std::string m_path;
};

} // namespace s_core::s_interlock
