#pragma once
#include <sys/resource.h>

#include <csignal>

namespace s_core::s_test {

// Makes every write past `bytes` fail as on a full disk, for one scope.
class s_size_limit {
public:
  explicit s_size_limit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = m_old;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~s_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_signal);
  }
  s_size_limit(const s_size_limit&) = delete;
  s_size_limit& operator=(const s_size_limit&) = delete;

private:
  rlimit m_old{};
  void (*m_signal)(int);
};

} // namespace s_core::s_test
