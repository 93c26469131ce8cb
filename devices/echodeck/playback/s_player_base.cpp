/*
 * Runs a player on its own thread, which waits on an event and then, under m_lock, either reads
 * the file or takes one play step. Between steps it sleeps m_period_ms without the lock. Commands
 * from other threads take the same lock. The atomics m_loading and m_stop_load let them see a read
 * in progress without blocking, and ask it to give up so they can get the lock. update_event keeps
 * the event set exactly while playing or loading, so every change of either state goes through it.
 * Kept texts and answered text have locks of their own.
 */
#include "devices/echodeck/playback/s_player_base.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cwchar>
#include <iterator>
#include <utility>

#include "devices/recorder/format/s_io_file.h"
#include "platform/wformat.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"

namespace s_core::s_devices {

s_player_base::~s_player_base() {
  // The thread is stopped before any member it uses is destroyed.
  stop_play_thread();
}

void s_player_base::tick(unsigned) {
  m_damage_log.flush();
}

std::unique_lock<std::recursive_mutex> s_player_base::lock_stopping_load() {
  // The raised flag makes the load's progress callback return false, so the read gives up and
  // releases m_lock. Once the lock is held, the flag is cleared so a later load is not cancelled.
  // Clearing m_loading also drops a load that was requested but not yet begun.
  m_stop_load.store(true, std::memory_order_release);
  std::unique_lock lock(m_lock);
  m_stop_load.store(false, std::memory_order_release);
  m_loading.store(false, std::memory_order_release);
  update_event();
  return lock;
}

void s_player_base::start_play_thread() {
  m_thread.start("playback", [this](s_platform::s_stoppable_thread& thread) { run(thread); });
}

// A step that outlasts the wait (a receiver of "player_paused" that does not
// return) is waited for all the same: the player's members are its data.
void s_player_base::stop_play_thread() {
  if (m_thread.stop(stop_wait_ms))
    return;
  s_logger::log_f(L"Player '%s': the play thread did not end within %u ms; waiting for it", L"", 0,
                  s_logger::WARNING, device_id().c_str(), stop_wait_ms);
  while (!m_thread.stop(stop_wait_ms)) {
  }
}

// Wait for work (or the stop): a file to read, or one step under the lock
// and then the period without it. The thread yields to the display's: on a
// busy machine a large file read (or a step) never holds the UI thread's
// input and frames back.
void s_player_base::run(s_platform::s_stoppable_thread& thread) {
  // getpriority may return -1 as a real value, so errno is cleared first to tell that apart from
  // failure. The new nice value is capped at 19, the lowest priority allowed.
  const id_t self = id_t(::gettid());
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, self);
  if (errno == 0)
    ::setpriority(PRIO_PROCESS, self, std::min(nice + play_thread_nice, 19));
  while (m_play_event.wait(thread)) {
    bool stepped = false;
    {
      std::lock_guard lock(m_lock);
      // A pending read is served before any step.
      if (loading()) {
        run_load(thread);
      } else if (m_playing) {
        stepped = true;
        // A step that cannot continue ends play under the lock and tells receivers.
        if (!play_step()) {
          set_playing(false);
          notify(L"player_paused", nullptr);
        }
      }
      // Without this reset, the event would stay set after a pause or finished read, and the loop
      // would spin.
      update_event();
    }
    // After a read, or when there was nothing to do, no period is waited.
    if (!stepped)
      continue;
    after_step(thread);
    // The period is read afresh each time, so a new play speed applies from the next step.
    if (thread.wait_stop(unsigned(m_period_ms.load())))
      return;
  }
}

// Reading stops when a command asks for the lock or the thread is stopped;
// the command then decides what becomes of the file.
void s_player_base::run_load(const s_platform::s_stoppable_thread& thread) {
  const auto now_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  int64_t told_at = now_ms();
  unsigned told = 0;
  s_variant value;
  value.set_uchar(0);
  notify(L"player_loading", &value);
  s_load_result result;
  const bool read = load_file(
      [&](uint64_t done, uint64_t total) {
        if (m_stop_load.load(std::memory_order_acquire) || thread.stop_requested())
          return false;
        // Example: 300 of 1200 gives 25. done is clamped so the value never passes 100, and a
        // total of 0 gives 0.
        const unsigned percent = total ? unsigned(std::min<uint64_t>(done, total) * 100 / total) : 0;
        // Progress is told only when the percent changes and loading_event_ms have passed since
        // the last notice.
        if (percent != told && now_ms() - told_at >= loading_event_ms) {
          told = percent;
          told_at = now_ms();
          value.set_uchar(uint8_t(percent));
          notify(L"player_loading", &value);
        }
        return true;
      },
      result);
  m_loading.store(false, std::memory_order_release);
  // An abandoned read tells neither ready nor refused, and m_ready keeps its value.
  if (!read)
    return;
  m_ready = result.playable;
  value.set_uint(result.code);
  notify(result.playable ? L"player_ready" : L"player_refused", &value);
}

void s_player_base::set_playing(bool on) {
  m_playing = on;
  update_event();
}

void s_player_base::update_event() {
  if (m_playing || loading())
    m_play_event.set();
  else
    m_play_event.reset();
}

void s_player_base::stop_playing() {
  std::lock_guard lock(m_lock);
  set_playing(false);
}

bool s_player_base::load_command(const std::wstring& name, s_variant* value) {
  if (name != L"initial_packets" || !no_value(value))
    return false;
  // While a read runs it holds the lock, so the command is accepted at once without waiting for
  // it.
  if (loading())
    return true;
  std::lock_guard lock(m_lock);
  // Loading is rechecked under the lock, since it may have started after the first check.
  if (!m_ready && !loading() && can_load()) {
    m_stop_load.store(false, std::memory_order_release);
    m_loading.store(true, std::memory_order_release);
    update_event();
  }
  return true;
}

// Play is refused at once while the file is read: the reading holds the
// lock.
bool s_player_base::play_command(const std::wstring& name, s_variant* value, bool& answer) {
  if (name == L"play_file" && value && value->kind == var_uchar) {
    answer = false;
    if (loading())
      return true;
    std::lock_guard lock(m_lock);
    answer = m_ready;
    // A nonzero value plays and zero pauses; nothing changes before the file is ready.
    if (m_ready)
      set_playing(value->value.uc != 0);
    return true;
  }
  if (name == L"play_speed" && value && value->kind == var_int) {
    // Periods below the minimum are refused. The value is stored without the lock and picked up at
    // the next wait.
    answer = value->value.i >= min_play_period_ms;
    if (answer)
      m_period_ms.store(value->value.i);
    return true;
  }
  return false;
}

bool s_player_base::file_name_command(const std::wstring& name, s_variant* value,
                                      const std::function<void()>& leaving) {
  const bool text = value && value->kind == var_wstring;
  if (name != L"set_file_name" || !(text || no_value(value)))
    return false;
  // The callback runs while the old name still stands. With no value, the name is kept, but
  // readiness and play are still reset.
  const auto lock = lock_stopping_load();
  if (leaving)
    leaving();
  if (text)
    m_file_name = value->value.ws ? value->value.ws : L"";
  m_ready = false;
  set_playing(false);
  return true;
}

// The extensions are the configuration's: they are answered without the
// lock, so the chooser never waits for a file being read.
bool s_player_base::file_query(const std::wstring& name, s_variant* value, bool& answer) {
  if (name == L"is_navigable") {
    answer = value != nullptr;
    if (value)
      value->set_uchar(navigable() ? 1 : 0);
    return true;
  }
  const bool check = name == L"is_right_file" || name == L"is_right_file_select";
  if (!check && !(name == L"get_extension" && value && value->kind == var_uchar))
    return false;
  if (!check) {
    std::wstring ext;
    answer = extension(value->value.uc, ext) && answer_text(value, ext);
    return true;
  }
  // A non-empty path is checked on a file of its own, without the lock. An empty path falls
  // through to check_file under the lock.
  if (name == L"is_right_file" && value && value->kind == var_wstring && value->value.ws &&
      *value->value.ws) {
    s_recorder::s_io_file file;
    answer = file.open_read(value->value.ws) && look_at_file(file, value->value.ws);
    return true;
  }
  const auto lock = lock_stopping_load();
  const bool select = name == L"is_right_file_select";
  uint32_t code = 0;
  answer = check_file(select, code);
  // Only the selecting query tells receivers why the file was refused.
  if (select && !answer) {
    s_variant why;
    why.set_uint(code);
    notify(L"player_refused", &why);
  }
  return true;
}

void s_player_base::keep_texts(s_file_texts texts) {
  std::lock_guard lock(m_texts_lock);
  m_texts = std::move(texts);
  m_has_texts = true;
}

bool s_player_base::kept_texts(s_file_texts& out) const {
  std::lock_guard lock(m_texts_lock);
  out = m_texts;
  // out is overwritten even when nothing was kept.
  return m_has_texts;
}

bool s_player_base::no_value(const s_variant* value) {
  return !value || value->kind == var_empty;
}

bool s_player_base::answer_text(s_variant* value, const std::wstring& text) {
  if (!value)
    return false;
  std::lock_guard lock(m_text_lock);
  // The text is cut to fit the buffer with its terminator. The value then points into m_text,
  // which the next answer overwrites.
  const size_t n = std::min(text.size(), std::size(m_text) - 1);
  std::wmemcpy(m_text, text.data(), n);
  m_text[n] = L'\0';
  value->reset();
  value->kind = var_wstring;
  value->value.ws = m_text;
  return true;
}

std::wstring s_player_base::megabytes_text(uint64_t bytes) {
  // 1048576 bytes per megabyte: 1572864 bytes gives "1.500".
  return s_platform::format_wide(64, L"%.03f", double(bytes) / 1048576.0);
}

} // namespace s_core::s_devices
