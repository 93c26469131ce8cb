/*
 * Keeps a banner's alarms in priority order and decides, under one mutex, which one is shown.
 * raise, clear and tick move entries between raised, shown and locked out, each returning in
 * s_shown the ids that came up so the caller can report them after the lock is released. A text
 * version grows whenever the text to show changes, and take_text compares it with the version last
 * handed out.
 */
#include "panelset/echogram/s_alarm_entries.h"

#include <algorithm>

namespace s_core::s_gui {

// Linear scan for the first entry with the id; it takes no lock, so only callers already holding
// m_lock use it.
s_alarm_entries::s_entry* s_alarm_entries::find(int id) {
  for (s_entry& entry : m_entries)
    if (entry.id == id)
      return &entry;
  return nullptr;
}

void s_alarm_entries::add(int id, int lockout_ms) {
  std::lock_guard lock(m_lock);
  s_entry entry;
  entry.id = id;
  // A negative lockout becomes 0: the entry can then be raised again right after it is retired.
  entry.lockout_ms = std::max(lockout_ms, 0);
  m_entries.push_back(std::move(entry));
}

void s_alarm_entries::set_text(int id, const wchar_t* text) {
  std::lock_guard lock(m_lock);
  s_entry* entry = find(id);
  if (!entry)
    return;
  entry->text = text ? text : L"";
  // Only the shown entry's text must reach take_text now; the others are read when they come up.
  if (id == m_shown)
    ++m_text_version;
}

s_alarm_entries::s_shown s_alarm_entries::raise(int id) {
  s_shown shown;
  std::lock_guard lock(m_lock);
  s_entry* entry = find(id);
  if (!entry || entry->remaining_ms != 0)
    return shown;
  entry->raised = true;
  // When another entry is shown, this one stays raised and waits for show_next.
  if (m_shown == none)
    show_next(shown);
  return shown;
}

s_alarm_entries::s_shown s_alarm_entries::clear(int id) {
  s_shown shown;
  std::lock_guard lock(m_lock);
  s_entry* entry = find(id);
  if (!entry || !entry->raised)
    return shown;
  retire(*entry);
  show_next(shown);
  return shown;
}

void s_alarm_entries::clear_all() {
  std::lock_guard lock(m_lock);
  for (s_entry& entry : m_entries) {
    entry.raised = false;
    entry.remaining_ms = 0;
  }
  if (m_shown != none)
    ++m_text_version;
  m_shown = none;
  m_shown_ms = 0;
}

void s_alarm_entries::hold(int id, bool held) {
  std::lock_guard lock(m_lock);
  if (s_entry* entry = find(id))
    entry->held = held;
}

s_alarm_entries::s_shown s_alarm_entries::tick(unsigned elapsed_ms) {
  s_shown shown;
  std::lock_guard lock(m_lock);
  // Capped at 2^30 so the int conversion and the subtraction below cannot overflow.
  const int elapsed = int(std::min<unsigned>(elapsed_ms, 1u << 30));
  for (s_entry& entry : m_entries) {
    if (entry.remaining_ms == 0)
      continue;
    entry.remaining_ms = std::max(entry.remaining_ms - elapsed, 0);
    if (entry.remaining_ms == 0 && m_shown == none)
      show_next(shown);
  }
  if (m_shown == none)
    return shown;
  m_shown_ms += unsigned(elapsed);
  // For example, two ticks of 3000 ms reach 6000, past 5000, so the shown entry's turn ends.
  if (m_shown_ms < shown_ms)
    return shown;
  m_shown_ms = 0;
  s_entry* entry = find(m_shown);
  if (!entry || !entry->held) {
    if (entry)
      retire(*entry);
    show_next(shown);
    return shown;
  }
  // Held: another's turn when one waits, else it stays.
  for (const s_entry& other : m_entries)
    if (&other != entry && other.raised && other.remaining_ms == 0) {
      // The held entry stays raised, so show_next brings it back once this one is retired.
      show(other, shown);
      break;
    }
  return shown;
}

void s_alarm_entries::retire(s_entry& entry) {
  entry.raised = false;
  entry.remaining_ms = entry.lockout_ms;
}

void s_alarm_entries::show_next(s_shown& shown) {
  const s_entry* next = nullptr;
  for (const s_entry& entry : m_entries)
    if (entry.raised && entry.remaining_ms == 0) {
      next = &entry;
      break;
    }
  if (!next) {
    if (m_shown != none)
      ++m_text_version;
    m_shown = none;
    m_shown_ms = 0;
    return;
  }
  if (next->id != m_shown)
    show(*next, shown);
}

void s_alarm_entries::show(const s_entry& entry, s_shown& shown) {
  m_shown = entry.id;
  m_shown_ms = 0;
  ++m_text_version;
  // tick can show two entries in one call, a lockout ending and then a turn ending, which is all
  // s_shown holds.
  if (shown.count < 2)
    shown.add(m_shown);
}

int s_alarm_entries::shown_id() const {
  std::lock_guard lock(m_lock);
  return m_shown;
}

bool s_alarm_entries::take_text(std::wstring& text, bool& changed) {
  std::lock_guard lock(m_lock);
  changed = m_handed_version != m_text_version;
  if (changed) {
    m_handed_version = m_text_version;
    const s_entry* entry = m_shown == none ? nullptr : find(m_shown);
    text = entry ? entry->text : std::wstring();
  }
  return m_shown != none;
}

} // namespace s_core::s_gui
