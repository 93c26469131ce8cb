#pragma once
#include <functional>
#include <mutex>
#include <thread>

#include "platform/wxdialogs/dialog_view.h"

namespace s_core::s_dlgpack {

// Work for the UI thread from any thread (a handler of an event that the
// application also fires on the packet store's dispatcher thread or on its
// one-second thread, a picture loader's callback): handed to the window's
// view while the window exists, dropped while there is none. Work runs
// later, on the UI thread, only if the view is still there; so it may use
// the page and the view, but must copy what it got from its caller. Lock:
// m_lock guards the view pointer alone and is held for nothing but the
// view's post, which only queues.
class s_ui_hand_over {
public:
  // UI thread: the window has been made, and is going.
  void attach(s_dialogs::i_dialog_view* view) {
    std::lock_guard lock(m_lock);
    m_view = view;
    m_ui_thread = std::this_thread::get_id();
  }
  void detach() { attach(nullptr); }

  // Any thread; false when the work was dropped.
  bool post(std::function<void()> work) {
    std::lock_guard lock(m_lock);
    if (!m_view)
      return false;
    m_view->post(std::move(work));
    return true;
  }

  // Any thread: on the UI thread the work runs at once (so it keeps its
  // place among the events fired there), elsewhere it is posted; dropped
  // while there is no view. False when dropped.
  bool deliver(const std::function<void()>& work) {
    bool now = false;
    {
      std::lock_guard lock(m_lock);
      if (!m_view)
        return false;
      now = std::this_thread::get_id() == m_ui_thread;
      if (!now)
        m_view->post(work);
    }
    if (now)
      work();
    return true;
  }

private:
  std::mutex m_lock;                          // guards m_view and m_ui_thread
  s_dialogs::i_dialog_view* m_view = nullptr; // guarded by m_lock
  std::thread::id m_ui_thread;                // guarded by m_lock
};

} // namespace s_core::s_dlgpack
