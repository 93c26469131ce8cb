#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "shared/export.h"

namespace s_core::s_gui {

// The alarms of an alarm banner, apart from drawing. Entries are kept in
// the order they were added, which is their priority. The banner shows the
// first raised entry, for 5 s at most; then (or when it is cleared) the
// entry is retired: no longer raised, and locked out for its own lockout,
// during which raising it again is ignored. The next raised entry follows.
// A held entry (a condition that lasts, a lost transceiver) is never retired
// by its time: at the end of its 5 s another raised entry takes its turn if
// one waits, and the held one comes back after it; else it stays shown.
//
// An entry that comes up is reported back (the ids in s_shown) for the
// banner to tell its listener once the lock is let go.
//
// Lock: raise and clear come from the threads that check alarms (packet
// dispatcher, bottom search), ticks and drawing from the UI thread. m_lock
// guards every entry and the shown state, is held for one pass over the
// entries or one copy of a text, and nothing is called under it.
class KVR_EXPORT s_alarm_entries {
public:
  static constexpr int none = -1;
  static constexpr unsigned shown_ms = 5000;

  // The ids that came up during one call, in order.
  struct s_shown {
    int ids[2] = {none, none};
    int count = 0;
    void add(int id) { ids[count++] = id; }
  };

  // No check for an id added before: the first entry of an id is the one
  // every operation finds.
  void add(int id, int lockout_ms);
  void set_text(int id, const wchar_t* text);
  // Ignored while the entry is locked out or for an unknown id.
  s_shown raise(int id);
  // A raised entry is retired; its lockout starts.
  s_shown clear(int id);
  // Nothing raised, locked out or shown; holds stay.
  void clear_all();
  // Holds the entry (or lets it go): see above.
  void hold(int id, bool held);
  s_shown tick(unsigned elapsed_ms);

  int shown_id() const;
  // Whether an entry is shown. When the text to show (empty while nothing
  // is shown) is not the one handed out last time, `text` becomes it and
  // `changed` is set.
  bool take_text(std::wstring& text, bool& changed);

private:
  struct s_entry {
    std::wstring text;
    int id = 0;
    int lockout_ms = 0;
    int remaining_ms = 0; // lockout left, 0 = none
    bool raised = false;
    bool held = false;
  };

  s_entry* find(int id);
  void retire(s_entry& entry);
  // Shows the first raised entry without lockout, or nothing.
  void show_next(s_shown& shown);
  // Shows `entry`, which is not the one shown.
  void show(const s_entry& entry, s_shown& shown);

  mutable std::mutex m_lock; // guards what follows
  std::vector<s_entry> m_entries;
  int m_shown = none;
  unsigned m_shown_ms = 0;
  uint64_t m_text_version = 0;   // grows when the text to show changes
  uint64_t m_handed_version = 0; // the version take_text last handed out
};

} // namespace s_core::s_gui
