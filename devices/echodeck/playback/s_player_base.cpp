#include "devices/echodeck/playback/s_player_base.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "platform/wformat.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"

namespace s_core::s_devices {

s_player_base::~s_player_base() {
  stop_play_thread();
}

void s_player_base::tick(unsigned) {
  m_damage_log.flush();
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

// Wait for play (or the stop), one step under the lock, then the period
// without it.
void s_player_base::run(s_platform::s_stoppable_thread& thread) {
  while (m_play_event.wait(thread)) {
    {
      std::lock_guard lock(m_lock);
      if (m_playing && !play_step()) {
        set_playing(false);
        notify(L"player_paused", nullptr);
      }
    }
    if (thread.wait_stop(unsigned(m_period_ms.load())))
      return;
  }
}

void s_player_base::set_playing(bool on) {
  m_playing = on;
  if (on)
    m_play_event.set();
  else
    m_play_event.reset();
}

void s_player_base::stop_playing() {
  std::lock_guard lock(m_lock);
  set_playing(false);
}

bool s_player_base::play_command(const std::wstring& name, s_variant* value, bool& answer) {
  if (name == L"play_file" && value && value->kind == var_uchar) {
    std::lock_guard lock(m_lock);
    answer = m_ready;
    if (m_ready)
      set_playing(value->value.uc != 0);
    return true;
  }
  if (name == L"play_speed" && value && value->kind == var_int) {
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
  std::lock_guard lock(m_lock);
  if (leaving)
    leaving();
  if (text)
    m_file_name = value->value.ws ? value->value.ws : L"";
  m_ready = false;
  set_playing(false);
  return true;
}

bool s_player_base::file_query(const std::wstring& name, s_variant* value, bool& answer) {
  const bool check = name == L"is_right_file" || name == L"is_right_file_select";
  if (!check && !(name == L"get_extension" && value && value->kind == var_uchar))
    return false;
  std::lock_guard lock(m_lock);
  std::wstring ext;
  if (check)
    answer = check_file(name == L"is_right_file_select");
  else
    answer = extension(value->value.uc, ext) && answer_text(value, ext);
  return true;
}

bool s_player_base::no_value(const s_variant* value) {
  return !value || value->kind == var_empty;
}

bool s_player_base::answer_text(s_variant* value, const std::wstring& text) {
  if (!value)
    return false;
  const size_t n = std::min(text.size(), std::size(m_text) - 1);
  std::wmemcpy(m_text, text.data(), n);
  m_text[n] = L'\0';
  value->reset();
  value->kind = var_wstring;
  value->value.ws = m_text;
  return true;
}

std::wstring s_player_base::megabytes_text(uint64_t bytes) {
  return s_platform::format_wide(64, L"%.03f", double(bytes) / 1048576.0);
}

} // namespace s_core::s_devices
