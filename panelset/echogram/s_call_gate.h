#pragma once
#include <condition_variable>
#include <mutex>

#include "shared/export.h"

namespace s_core::s_gui {

// Lets a worker thread call out (into a packet store, through the delegate
// bundles) only while its owner allows it, and lets the owner wait until no
// such call is left: after close() returns, nothing passes until open().
// A frequency panel opens it when it subscribes to the store and closes it
// when it unsubscribes, so that its bottom search never calls a store or a
// bundle that its owner is letting go.
//
// Lock: m_lock guards the flag and the count, is held only to change them,
// and nothing is called under it. close() waits for the passes in progress:
// do not close from inside a pass, nor while holding a lock a pass takes.
class KVR_EXPORT s_call_gate {
public:
  void open();
  void close();

  // A pass through an open gate; test `entered` before calling out.
  class s_pass {
  public:
    explicit s_pass(s_call_gate& gate);
    ~s_pass();
    s_pass(const s_pass&) = delete;
    s_pass& operator=(const s_pass&) = delete;
    explicit operator bool() const { return m_entered; }

  private:
    s_call_gate& m_gate;
    bool m_entered;
  };

private:
  std::mutex m_lock; // guards m_open and m_passes; m_left waits on it
  std::condition_variable m_left;
  bool m_open = false;
  unsigned m_passes = 0;
};

} // namespace s_core::s_gui
