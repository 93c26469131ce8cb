#pragma once
#include <algorithm>
#include <chrono>

namespace s_core {

// How long a transport waits before it tries again after a failure: 100 ms,
// doubling with every failure in a row up to 5 s, so that a lasting error
// neither spins nor floods the log. A success starts again from the shortest.
class s_retry_pause {
public:
  std::chrono::milliseconds next() {
    using namespace std::chrono_literals;
    m_pause = std::clamp<std::chrono::milliseconds>(m_pause * 2, 100ms, 5000ms);
    return m_pause;
  }
  void reset() { m_pause = std::chrono::milliseconds(0); }

private:
  std::chrono::milliseconds m_pause{0};
};

} // namespace s_core
