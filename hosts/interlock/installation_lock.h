#pragma once
#include <string>

#include "hosts/interlock/instance_lock.h"

namespace s_core::s_interlock {

// One lock of the interlock for an installation, wherever its users can meet
// it: the lock file in the program folder when it can be opened or made
// there, else the installation's own name in the run folder (see
// run_lock_folder). Whichever of the two is taken, the other one is taken as
// well when its file is there already, so a user who can write the program
// folder and one who cannot still meet: whoever came first left a file the
// other finds.
class s_installation_lock {
public:
  // As s_instance_lock::take; on failure error() and path() say which file
  // refused.
  bool take(const std::wstring& program_folder, const std::wstring& name, bool wait);
  void release();
  int error() const { return m_error; }
  const std::string& path() const { return m_path; }

private:
  bool failed(const s_instance_lock& lock);

  s_instance_lock m_in_program_folder;
  s_instance_lock m_in_run_folder;
  int m_error = 0;
  std::string m_path;
};

} // namespace s_core::s_interlock
