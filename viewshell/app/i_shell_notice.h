#pragma once
#include <string>

namespace s_core {

// The notice over the echograms, as the parts that tell the operator of a
// recording see it (the screen shows it). UI thread.
class i_shell_notice {
public:
  virtual ~i_shell_notice() = default;
  // `sized_for`: the widest text the notice will show next (a per cent read
  // that grows), so that it keeps its size meanwhile.
  virtual void show_notice(const std::wstring& text, const std::wstring& sized_for = {}) = 0;
  // What answers the operator's last click: shown beside that click and
  // gone by itself a few seconds later (or with the next notice).
  virtual void show_passing_notice(const std::wstring& text) = 0;
  virtual void hide_notice() = 0;
  // Hides it only while it shows `text` (another part's notice stays).
  virtual void hide_notice(const std::wstring& text) = 0;
};

} // namespace s_core
