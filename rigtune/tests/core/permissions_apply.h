#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, file permissions bind the calling thread as they bind an
// ordinary account: a test run as root (as the suites run in their network
// namespace) drops the capabilities that pass over them from its effective
// set, and takes them back at the end. Capabilities are per thread, so only
// what the test's own thread does is bound.
namespace s_core::s_test {

class s_permissions_apply {
public:
  s_permissions_apply() {
    m_held = ::syscall(SYS_capget, &m_header, m_saved) == 0;
    if (!m_held)
      return;
    __user_cap_data_struct bound[2] = {m_saved[0], m_saved[1]};
    bound[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER);
    ::syscall(SYS_capset, &m_header, bound);
  }
  ~s_permissions_apply() {
    if (m_held)
      ::syscall(SYS_capset, &m_header, m_saved);
  }
  s_permissions_apply(const s_permissions_apply&) = delete;
  s_permissions_apply& operator=(const s_permissions_apply&) = delete;

private:
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_saved[2]{};
  bool m_held = false;
};

} // namespace s_core::s_test
