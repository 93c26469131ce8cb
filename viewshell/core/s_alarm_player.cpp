/*
 * Queues and plays alarm sounds. request adds or re-arms a named item and starts playing when
 * idle, and tick counts milliseconds, starting the next item each period. play_next_locked walks
 * the items in first-request order and ends the cycle when none is waiting. A single mutex guards
 * the items and the timers.
 */
#include "viewshell/core/s_alarm_player.h"

#include <algorithm>
#include <filesystem>

#include "platform/paths.h"
#include "shared/s_logger.h"

namespace s_core {

s_alarm_player::s_alarm_player(std::wstring folder, std::unique_ptr<s_platform::i_sound_player> sound)
    : m_folder(std::move(folder)), m_sound(std::move(sound)) {}

s_alarm_player::~s_alarm_player() {
  stop_all();
}

void s_alarm_player::request(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(m_lock);
  s_item* found = nullptr;
  for (auto& item : m_items)
    if (item.name == name) {
      found = &item;
      break;
    }
  if (found) {
    found->requested = true;
  } else {
    // A new item starts requested and unplayed. Its path stays empty when the name does not
    // resolve under the folder, so it is later marked played without making a sound.
    s_item item{name, true, false, {}};
    // A profile may name anything: what it names stays inside the folder.
    if (!s_platform::resolve_under(m_folder, name, L"", item.path))
      s_logger::log_f(L"Alarm sound '%s' is not played: it is not a file of the folder '%s'", L"", 0,
                      s_logger::WARNING, name.c_str(), m_folder.c_str());
    m_items.push_back(std::move(item));
  }
  if (!m_active)
    play_next_locked();
}

void s_alarm_player::play_next() {
  std::lock_guard<std::mutex> lock(m_lock);
  play_next_locked();
}

void s_alarm_player::play_next_locked() {
  if (m_items.empty())
    return;
  // Each start resets the period count, and the cycle stays active only if a waiting item is
  // found.
  m_elapsed = 0;
  m_active = false;
  for (auto& item : m_items) {
    if (!item.requested || item.played)
      continue;
    m_active = true;
    item.requested = false;
    item.played = true;
    if (!item.path.empty())
      m_sound->play(item.path);
    return;
  }
  // With nothing waiting, the played flags clear for the next cycle and m_active stays false, so
  // tick does nothing until a request comes.
  for (auto& item : m_items)
    item.played = false;
}

void s_alarm_player::stop_all() {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto& item : m_items)
    item.requested = false;
  m_elapsed = 0;
  m_sound->stop();
}

void s_alarm_player::tick(uint32_t ms) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_active)
    return;
  m_elapsed += ms;
  if (m_elapsed >= period_ms)
    play_next_locked();
}

void s_alarm_player::check_named(const std::wstring& name) {
  std::wstring path;
  // A name leading outside the folder is told when it is asked for.
  if (name.empty() || !s_platform::resolve_under(m_folder, name, L"", path))
    return;
  std::error_code ignored;
  // The error_code form keeps a filesystem error from throwing; such an error counts as the file
  // not being there.
  if (std::filesystem::is_regular_file(s_platform::native_path(path), ignored))
    return;
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_missing_told.size() >= max_missing_told ||
      std::find(m_missing_told.begin(), m_missing_told.end(), name) != m_missing_told.end())
    return;
  m_missing_told.push_back(name);
  s_logger::log_f(L"Alarm sound '%s' is missing from the folder '%s': its alarms stay silent", L"", 0,
                  s_logger::WARNING, name.c_str(), m_folder.c_str());
}

bool s_alarm_player::is_active() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_active;
}

} // namespace s_core
