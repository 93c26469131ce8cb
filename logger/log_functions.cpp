#include <condition_variable>
#include <cstdarg>
#include <mutex>

#include "logger/s_logger_file.h"
#include "platform/wformat.h"
#include "shared/export.h"

namespace s_core::s_logger {
namespace {

constexpr size_t line_limit = 1023; // 1024 with the terminator

// The process log and who uses it. Any thread may write while another one
// closes the log (a device's thread still logging while the program or an
// embedded control shuts down), so a writer pins the log with a reference of
// its own for the length of its line; the lock is held only to take or drop
// that pin, never while a line is formatted or written.
//
// Each log_init caller is a user: the log closes when the last user calls
// log_done. The closing call waits until the lines already begun are in the
// file, so nothing written before the close is lost and nothing lands in the
// file after log_done returns.
//
// Lock order: the slot's lock, then the log's own file lock (log_init writes
// the banner with both held).
struct s_log_slot {
  std::mutex lock;                  // guards log and users; unpinned waits on it
  std::condition_variable unpinned; // a writer dropped its pin
  i_logger* log = nullptr;          // one reference of its own, plus one per writer
  unsigned users = 0;
};

// Never destroyed: modules may still log from their static destructors at exit.
s_log_slot& slot() {
  static s_log_slot* const s = new s_log_slot;
  return *s;
}

// One line's hold on the log, null when there is none.
class s_pin {
public:
  s_pin() {
    std::lock_guard<std::mutex> hold(slot().lock);
    if ((m_log = slot().log))
      m_log->add_ref();
  }
  ~s_pin() {
    if (!m_log)
      return;
    std::lock_guard<std::mutex> hold(slot().lock);
    m_log->release(); // never the last reference: the closer keeps its own until we are gone
    slot().unpinned.notify_all();
  }
  s_pin(const s_pin&) = delete;
  s_pin& operator=(const s_pin&) = delete;

  i_logger* operator->() const { return m_log; }
  explicit operator bool() const { return m_log != nullptr; }

private:
  i_logger* m_log;
};

} // namespace

// The log's functions are exported where they are defined: shared/s_logger.h,
// which declares them, is read by every file of every deliverable.
KVR_EXPORT void log_init(const wchar_t* path, uint16_t mask) {
  const std::wstring wanted = path ? path : L"";
  s_log_slot& s = slot();
  std::lock_guard<std::mutex> hold(s.lock);
  ++s.users;
  if (!s.log) {
    s.log = new s_logger_file();
    s.log->init(path, mask);
    return;
  }
  // A second user of the same file must not wipe what the first one wrote,
  // but its mask applies.
  if (s.log->path() != wanted)
    s.log->init(path, mask);
  else
    s.log->set_mask(mask);
}

KVR_EXPORT void log_done() {
  s_log_slot& s = slot();
  std::unique_lock<std::mutex> hold(s.lock);
  if (!s.log || --s.users != 0)
    return;
  i_logger* closing = s.log;
  s.log = nullptr; // no new line starts on it
  s.unpinned.wait(hold, [closing] { return closing->ref_count() == 1; });
  hold.unlock();
  closing->release();
}

KVR_EXPORT std::wstring log_path() {
  s_log_slot& s = slot();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.log ? s.log->path() : std::wstring();
}

KVR_EXPORT void log_s(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level) {
  if (const s_pin log{})
    log->write(text, file, line, level);
}

KVR_EXPORT void log_f(const wchar_t* format, const wchar_t* file, unsigned line, e_log_levels level, ...) {
  const s_pin log;
  if (!log || !log->is_enabled(level))
    return;
  va_list args;
  // The level is an enum over int32_t, which promotion leaves as it is:
  // clang 14 warns about an enum before the arguments whatever its type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wvarargs"
  va_start(args, level);
#pragma GCC diagnostic pop
  const std::wstring text = s_platform::vformat_wide(line_limit, format, args);
  va_end(args);
  log->write(text.c_str(), file, line, level);
}

} // namespace s_core::s_logger
