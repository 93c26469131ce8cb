#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "devices/pingnode/input_log_limiter.h"
#include "devices/pingnode/s_device.h"
#include "platform/data_event.h"
#include "platform/stoppable_thread.h"

namespace s_core::s_devices {

// What the players of recordings share (the record player here, the tape
// player beside it): a play thread that runs one play step per play period
// while playing, the player lock, the play period, the ready flag, the
// chosen file's name, the commands "set_file_name", "play_file" and
// "play_speed", the event "player_paused", the text answers of queries, and
// the paced log of damage met while playing, flushed by the tick.
//
// Threads: commands and queries come from the application's thread, steps
// run on the play thread. Lock order: the player lock (re-entrant) comes
// first, before the packet store's lock and before any lock of a player's
// reader. The play thread holds it for one step and raises "player_paused"
// with it held, so the receiver may call the player's commands from there.
// The period between steps is waited without the lock, so a command waits
// at most for the step in progress.
//
// A derived player starts the thread at the end of its constructor and
// stops it first thing in its destructor, before its own members go. It must
// not be released from inside its own event.
class s_player_base : public s_device {
public:
  static constexpr int32_t min_play_period_ms = 20;
  // How long destruction waits for a step in progress.
  static constexpr unsigned stop_wait_ms = 5000;

  // Writes the count of damage lines left out once a burst of them is over.
  void tick(unsigned elapsed_ms) override;

protected:
  s_player_base() = default;
  ~s_player_base() override;

  void start_play_thread();
  void stop_play_thread();

  // One play step, on the play thread with the player lock held. False
  // pauses the player: it stops playing and raises "player_paused".
  virtual bool play_step() = 0;
  // Under the player lock: whether the chosen file is one the player plays,
  // kept open for playing when `select` is true.
  virtual bool check_file(bool select) = 0;
  // The extension of the index-th kind of file the player plays; false past
  // the last.
  virtual bool extension(uint8_t index, std::wstring& out) const = 0;

  std::recursive_mutex& player_lock() const { return m_lock; }
  // Damage met while playing: a damaged file would otherwise write a line
  // per step.
  s_input_log_limiter& damage_log() { return m_damage_log; }
  // Whether the chosen file's initial packets were published; commands set
  // it, under the player lock.
  bool ready() const { return m_ready; }
  void set_ready(bool ready) { m_ready = ready; }
  // Stops playing without an event (a new file, a closed one).
  void stop_playing();
  bool playing() const { return m_playing; }

  // "play_file" (byte: play or pause; false when not ready) and
  // "play_speed" (int: the period in ms; false below the minimum). True when
  // `name` is one of them, with the command's answer in `answer`.
  bool play_command(const std::wstring& name, s_variant* value, bool& answer);

  // "set_file_name" (wide text, or none to keep the name): under the player
  // lock, first `leaving` (what the player does with the file it leaves),
  // then the new name, the ready flag cleared and playing stopped. True when
  // `name` is this command with a value it takes; it always answers true.
  bool file_name_command(const std::wstring& name, s_variant* value, const std::function<void()>& leaving);
  // The file chosen last, under the player lock.
  const std::wstring& file_name() const { return m_file_name; }

  // "is_right_file", "is_right_file_select" (check_file) and "get_extension"
  // (byte index: a text answer), under the player lock. True when `name` is
  // one of them, with the query's answer in `answer`.
  bool file_query(const std::wstring& name, s_variant* value, bool& answer);

  // Whether a command got no value: the commands that take none accept a
  // null or an empty variant.
  static bool no_value(const s_variant* value);

  // A text answer lent to the caller: copied into the player's buffer of 64
  // characters, valid until the next text answer. True unless there is no
  // variant to answer in.
  bool answer_text(s_variant* value, const std::wstring& text);
  // "%.03f" of a size in megabytes.
  static std::wstring megabytes_text(uint64_t bytes);

private:
  void run(s_platform::s_stoppable_thread& thread);
  void set_playing(bool on);

  mutable std::recursive_mutex m_lock; // the player lock
  s_platform::s_data_event m_play_event;
  bool m_playing = false;   // under the player lock; the event follows it
  bool m_ready = false;     // under the player lock
  std::wstring m_file_name; // under the player lock
  std::atomic<int32_t> m_period_ms{min_play_period_ms};
  wchar_t m_text[64] = {};
  s_input_log_limiter m_damage_log;
  s_platform::s_stoppable_thread m_thread; // last: stopped before the rest goes
};

} // namespace s_core::s_devices
