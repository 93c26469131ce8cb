#pragma once
#include <string>

namespace s_core {

// The operating modes as the device events see them: live control, the
// recorder and the player's file. UI thread.
class i_shell_modes {
public:
  virtual ~i_shell_modes() = default;
  // Live control on (the ping button enabled, the play panels' moves off) or
  // off (pinging stopped, the moves on).
  virtual void live_mode(bool on) = 0;
  // Without live control: whether the station waits for the server's role,
  // which it may take. Meanwhile the ping button takes a press and keeps it
  // (live_mode starts the ping once the role is taken).
  virtual void ping_awaits_role(bool awaits) = 0;
  // Recording on or off; the recorder button follows.
  virtual void recording(bool on) = 0;
  // The record file chosen last for playing.
  virtual const std::wstring& chosen_file() const = 0;
  // The player read its file: play is allowed when the player takes the
  // pause it is given, and the play panels' moves are enabled then.
  virtual bool allow_play() = 0;
};

} // namespace s_core
