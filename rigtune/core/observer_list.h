#pragma once
#include <algorithm>
#include <mutex>
#include <vector>

namespace s_core::s_rigtune {

// The observers of one of the core's lists. notify calls every observer in
// the order added, holding this list's own lock, so remove returns only once
// no call to that observer runs on another thread: a page may go right after
// it removed itself. An observer may add or remove observers, and call the
// core, from inside its call.
//
// Lock order: an observer list's lock comes before the core's lock; the core
// never notifies while it holds its lock.
template <class T> class s_observer_list {
public:
  void add(T* observer) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_observers.push_back(observer);
  }

  void remove(T* observer) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::erase(m_observers, observer);
  }

  // Makes `observer` the only one (null: none).
  void replace(T* observer) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_observers.clear();
    if (observer)
      m_observers.push_back(observer);
  }

  template <class F> void notify(F call) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const std::vector<T*> snapshot = m_observers;
    for (T* observer : snapshot)
      if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        call(observer);
  }

private:
  std::recursive_mutex m_lock; // guards m_observers, held through each call
  std::vector<T*> m_observers;
};

} // namespace s_core::s_rigtune
