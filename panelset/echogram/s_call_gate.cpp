#include "panelset/echogram/s_call_gate.h"

namespace s_core::s_gui {

void s_call_gate::open() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_open = true;
}

void s_call_gate::close() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_open = false;
  m_left.wait(lock, [this] { return m_passes == 0; });
}

s_call_gate::s_pass::s_pass(s_call_gate& gate) : m_gate(gate) {
  std::lock_guard<std::mutex> lock(gate.m_lock);
  m_entered = gate.m_open;
  if (m_entered)
    ++gate.m_passes;
}

s_call_gate::s_pass::~s_pass() {
  if (!m_entered)
    return;
  // Told under the lock: once close() sees no pass, the gate may go.
  std::lock_guard<std::mutex> lock(m_gate.m_lock);
  if (--m_gate.m_passes == 0)
    m_gate.m_left.notify_all();
}

} // namespace s_core::s_gui
