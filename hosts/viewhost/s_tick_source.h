#pragma once
#include <glib.h>

#include <cstdint>
#include <functional>

namespace s_core::s_viewhost {

// The drawing tick's event source in the toolkit's main loop. A tick comes
// one period after the first ask since the last tick (so the asks of one
// echo line's packets, which come a little apart, make one frame), never
// sooner than a period after the last tick, and otherwise once a quiet
// period: a loop with nothing to draw sleeps instead of waking every
// period. Asking is cheap and never runs the tick itself. A tick that ran
// late is not made up for. A timed ask (ask_in) brings a tick at its time,
// never sooner than a period after the last. Made, asked and destroyed on
// the UI thread; ask_all and ask_in from any thread.
class s_tick_source {
public:
  s_tick_source(int priority, int period_ms, int quiet_ms, std::function<void()> tick);
  ~s_tick_source();
  s_tick_source(const s_tick_source&) = delete;
  s_tick_source& operator=(const s_tick_source&) = delete;

  // The UI thread's ask (input heard).
  void ask() { m_asked = true; }
  // Asks every source of the process for a tick and wakes the main loop.
  static void ask_all();
  // Asks every source of the process for a tick `delay_ms` from now.
  static void ask_in(int delay_ms);

private:
  struct s_gsource;
  static gboolean prepare(GSource* source, gint* timeout);
  static gboolean check(GSource* source);
  static gboolean dispatch(GSource* source, GSourceFunc, gpointer);
  // Whether the tick is due at `now` (µs); the milliseconds until it is
  // otherwise. Notes when an ask was first seen.
  bool due(int64_t now, gint* wait_ms);

  GSource* m_source = nullptr;
  std::function<void()> m_tick;
  int64_t m_period_us;
  int64_t m_quiet_us;
  int64_t m_last_us = 0;  // when the last tick ran
  int64_t m_asked_us = 0; // when an ask was first seen since then; 0: none
  uint64_t m_seen = 0;    // the process's asks counted at the last tick
  bool m_asked = true;    // the first tick comes a period after the start
};

} // namespace s_core::s_viewhost
