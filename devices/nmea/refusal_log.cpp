/*
 * Rate-limits warnings about refused sentences: each pair of sentence address and quantity gets
 * its own limiter, up to kinds of them, and any later pair shares one catch-all limiter whose line
 * only counts refusals. One mutex guards the list, so refused and flush may be called from
 * different threads.
 */
#include "devices/nmea/refusal_log.h"

namespace s_core::s_nmea {

s_refusal_log::s_refusal_log(const s_devices::i_ms_clock& clock)
    : m_clock(clock),
      m_others(L"NMEA device '%s': %u more sentences with a value out of range refused", clock) {
  m_kinds.reserve(kinds);
}

void s_refusal_log::set_subject(const std::wstring& device_id) {
  m_device_id = device_id;
  m_others.set_subject(device_id);
}

s_devices::s_input_log_limiter& s_refusal_log::limiter_locked(std::string_view address,
                                                              const wchar_t* quantity) {
  for (s_kind& kind : m_kinds)
    if (kind.address == address && kind.quantity == quantity)
      return *kind.limiter;
  // Once kinds pairs are held, new pairs always go to m_others and never get a limiter of their
  // own.
  if (m_kinds.size() == kinds)
    return m_others;
  // Its count line repeats the refusal it stands for.
  m_kinds.push_back(
      {std::string(address), quantity, std::make_unique<s_devices::s_input_log_limiter>(m_clock)});
  return *m_kinds.back().limiter;
}

void s_refusal_log::refused(std::string_view address, const wchar_t* quantity) {
  // A null quantity means nothing was refused, so nothing is logged and the lock is not taken.
  if (!quantity)
    return;
  std::lock_guard<std::mutex> hold(m_lock);
  limiter_locked(address, quantity)
      .log_f(s_logger::WARNING, L"NMEA device '%s': '%S' sentence refused, its %s is out of range",
             m_device_id.c_str(), std::string(address).c_str(), quantity);
}

void s_refusal_log::flush() {
  std::lock_guard<std::mutex> hold(m_lock);
  // Every per-pair limiter is flushed first, then the shared one.
  for (s_kind& kind : m_kinds)
    kind.limiter->flush();
  m_others.flush();
}

} // namespace s_core::s_nmea
