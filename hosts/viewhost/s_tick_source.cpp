#include "hosts/viewhost/s_tick_source.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace s_core::s_viewhost {
namespace {

struct s_asks {
  std::atomic<uint64_t> count{0};
  // The earliest tick asked for at a time (GLib's monotonic µs); none: max.
  std::atomic<int64_t> at_us{std::numeric_limits<int64_t>::max()};
};

// The asks of the whole process. The display program and the application
// library each take in a copy of this code, and an ask from the library
// must reach the program's tick: the first copy to ask or tick keeps its
// count in GLib's data of the main context, where every copy finds it.
s_asks& process_asks() {
  static s_asks own;
  static const GQuark key = g_quark_from_static_string("kvr-drawing-tick-asks");
  void* context = g_main_context_default();
  auto* asks = static_cast<s_asks*>(g_dataset_id_get_data(context, key));
  if (!asks) {
    g_dataset_id_set_data(context, key, &own);
    asks = &own;
  }
  return *asks;
}

} // namespace

struct s_tick_source::s_gsource {
  GSource base;
  s_tick_source* owner;
};

s_tick_source::s_tick_source(int priority, int period_ms, int quiet_ms, std::function<void()> tick)
    : m_tick(std::move(tick)), m_period_us(int64_t(period_ms) * 1000), m_quiet_us(int64_t(quiet_ms) * 1000) {
  static GSourceFuncs funcs = {prepare, check, dispatch, nullptr, nullptr, nullptr};
  m_source = g_source_new(&funcs, sizeof(s_gsource));
  reinterpret_cast<s_gsource*>(m_source)->owner = this;
  m_seen = process_asks().count.load(std::memory_order_acquire);
  g_source_set_priority(m_source, priority);
  g_source_attach(m_source, nullptr);
}

s_tick_source::~s_tick_source() {
  g_source_destroy(m_source);
  g_source_unref(m_source);
}

void s_tick_source::ask_all() {
  process_asks().count.fetch_add(1, std::memory_order_acq_rel);
  g_main_context_wakeup(nullptr);
}

void s_tick_source::ask_in(int delay_ms) {
  const int64_t at = g_get_monotonic_time() + int64_t(std::max(delay_ms, 0)) * 1000;
  std::atomic<int64_t>& timed = process_asks().at_us;
  int64_t earlier = timed.load(std::memory_order_acquire);
  while (at < earlier && !timed.compare_exchange_weak(earlier, at, std::memory_order_acq_rel))
    ;
  g_main_context_wakeup(nullptr);
}

bool s_tick_source::due(int64_t now, gint* wait_ms) {
  s_asks& asks = process_asks();
  const bool asked = m_asked || asks.count.load(std::memory_order_acquire) != m_seen;
  if (asked && !m_asked_us)
    m_asked_us = now;
  const int64_t timed = std::max(asks.at_us.load(std::memory_order_acquire), m_last_us + m_period_us);
  const int64_t at =
      std::min(timed, asked ? std::max(m_last_us, m_asked_us) + m_period_us : m_last_us + m_quiet_us);
  if (now >= at)
    return true;
  if (wait_ms)
    *wait_ms = gint((at - now + 999) / 1000);
  return false;
}

gboolean s_tick_source::prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  s_tick_source* self = reinterpret_cast<s_gsource*>(source)->owner;
  const bool ready = self->due(g_source_get_time(source), timeout);
  if (ready)
    *timeout = 0;
  return ready;
}

gboolean s_tick_source::check(GSource* source) {
  s_tick_source* self = reinterpret_cast<s_gsource*>(source)->owner;
  return self->due(g_source_get_time(source), nullptr);
}

gboolean s_tick_source::dispatch(GSource* source, GSourceFunc, gpointer) {
  s_tick_source* self = reinterpret_cast<s_gsource*>(source)->owner;
  // Asks made while the tick runs call for the next one.
  s_asks& asks = process_asks();
  self->m_seen = asks.count.load(std::memory_order_acquire);
  // A timed ask that came due is answered by this tick.
  const int64_t now = g_source_get_time(source);
  int64_t timed = asks.at_us.load(std::memory_order_acquire);
  while (timed <= now && !asks.at_us.compare_exchange_weak(timed, std::numeric_limits<int64_t>::max(),
                                                           std::memory_order_acq_rel))
    ;
  self->m_asked = false;
  self->m_asked_us = 0;
  self->m_last_us = now;
  self->m_tick();
  return G_SOURCE_CONTINUE;
}

} // namespace s_core::s_viewhost
