#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound_player.h"

namespace s_core {

// The alarm sounds the frequency panels ask for, played one after another,
// a period apart, each at most once in a cycle. A request while no sound is
// under way plays at once; one that comes while the cycle is under way
// waits its turn, and one for a sound already played in this cycle waits
// for the next cycle. The cycle ends at the first period with nothing left
// to play; the player then rests until the next request.
//
// The sound names come from the profile: only files of the alarm folder are
// played (a name leading outside it is logged once and counts as played).
// Failures to play are not reported to callers.
//
// Threads: requests come from whoever raises an alarm (the packet
// dispatcher, bottom search), ticks from the housekeeping thread, names
// from the UI thread. Lock
// order: m_lock, then the sound player's own lock or the log's, both
// leaves.
class s_alarm_player {
public:
  static constexpr uint32_t period_ms = 3000;

  // Plays the files of `folder` through `sound`.
  s_alarm_player(std::wstring folder, std::unique_ptr<s_platform::i_sound_player> sound);
  // Silences the sound (stop_all).
  ~s_alarm_player();
  s_alarm_player(const s_alarm_player&) = delete;
  s_alarm_player& operator=(const s_alarm_player&) = delete;

  // Asks for the sound file `name`; it plays at once when no cycle is under way.
  void request(const std::wstring& name);
  // Starts the next sound requested and not yet played in this cycle; with
  // none, a new cycle begins and the player rests.
  void play_next();
  // Forgets every request and stops the sound.
  void stop_all();
  // Time passes: while a cycle is under way, a period after the last sound
  // started the next one follows.
  void tick(uint32_t ms);
  // A name the profile gives an alarm: when its file is not in the folder,
  // a WARNING says so once per name, so the silence is known before the
  // alarm is raised.
  void check_named(const std::wstring& name);

  bool is_active() const;

private:
  struct s_item {
    std::wstring name;
    bool requested;
    bool played;       // in this cycle
    std::wstring path; // empty for a name that leads outside the folder
  };

  void play_next_locked();

  const std::wstring m_folder;
  const std::unique_ptr<s_platform::i_sound_player> m_sound;
  mutable std::mutex m_lock;   // guards what follows
  std::vector<s_item> m_items; // in the order of first request
  uint32_t m_elapsed = 0;      // since the last sound started
  bool m_active = false;       // a cycle is under way
  // Names told missing, at most max_missing_told (a profile names eight a
  // sounder).
  std::vector<std::wstring> m_missing_told;
  static constexpr size_t max_missing_told = 64;
};

} // namespace s_core
