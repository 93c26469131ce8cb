/*
 * Keeps, under one mutex, the transceivers a sharing server sends lines for but this station does
 * not show. served resets the list against a new shown set, unserved stops counting, and line adds
 * each unknown name once.
 */
#include "viewshell/core/unshown_transceivers.h"

#include <algorithm>
#include <utility>

namespace s_core {

void s_unshown_transceivers::served(std::vector<std::wstring> shown) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_served = true;
  m_shown = std::move(shown);
  m_unshown.clear();
}

void s_unshown_transceivers::unserved() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_served = false;
  m_unshown.clear();
}

bool s_unshown_transceivers::line(std::wstring_view id) {
  const std::wstring_view name = id.substr(0, name_chars);
  std::lock_guard<std::mutex> hold(m_lock);
  const auto known = [](const std::vector<std::wstring>& ids, std::wstring_view one) {
    return std::find(ids.begin(), ids.end(), one) != ids.end();
  };
  // Shown ids are matched in full but kept names by their first 32 characters, so two long ids
  // with that prefix in common count once; after 16 names nothing more is added.
  if (!m_served || name.empty() || m_unshown.size() >= most || known(m_shown, id) || known(m_unshown, name))
    return false;
  m_unshown.emplace_back(name);
  return true;
}

std::vector<std::wstring> s_unshown_transceivers::unshown() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_unshown;
}

} // namespace s_core
