#pragma once
#include <chrono>
#include <functional>
#include <memory>

#include "platform/stop_signals.h"

namespace s_core::s_dialogs {

// Ends every modal dialog shown as its Cancel does: the program's own
// (wxDialog) and the toolkit's message boxes, which GTK runs itself. UI
// thread.
void end_modal_dialogs();

// A program's end on a stop signal (SIGTERM, SIGHUP, SIGINT; see
// platform/stop_signals.h), on its UI thread: every modal dialog ends as
// Cancel, and so does any that opens later until the program has ended;
// then `end` asks the program to end as its own exit does (leave its loop,
// end its dialog). Signals after the first change nothing; 10 s without an
// end ends the process at once. Needs the toolkit's application object.
class s_stop_on_signals {
public:
  explicit s_stop_on_signals(std::function<void()> end,
                             std::chrono::milliseconds grace = s_platform::s_stop_signals::default_grace);
  ~s_stop_on_signals();
  s_stop_on_signals(const s_stop_on_signals&) = delete;
  s_stop_on_signals& operator=(const s_stop_on_signals&) = delete;

  // The signal that ends the program, 0 while none came; any thread. It is
  // known at once, before the UI thread has acted on it.
  int signal() const { return m_signals.received(); }

private:
  struct s_ending;
  std::shared_ptr<s_ending> m_ending; // shared with the hand-over to the UI thread
  s_platform::s_stop_signals m_signals;
};

} // namespace s_core::s_dialogs
