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
#include "shared/fourcc.h"

namespace s_core::s_recorder {
class s_io_file;
}

namespace s_core::s_devices {

// What the players of recordings share (the record player here, the tape
// player beside it): a play thread that reads the chosen file and then runs
// one play step per play period while playing, the player lock, the play
// period, the ready flag, the chosen file's name, the commands
// "set_file_name", "initial_packets", "play_file" and "play_speed", the
// events, the text answers of queries, and the paced log of damage met
// while playing, flushed by the tick.
//
// Reading a file ("initial_packets") may take long (a large file whose
// index is rebuilt), so it runs on the play thread, and the application's
// thread never waits for it: while it runs, "play_file" and navigation are
// refused at once, a command that changes the file stops it first, and the
// tick leaves its work for the next second. Its events: "player_loading"
// (byte: per cent read, at most four a second), then "player_ready" (uint:
// the code of damage met, 0 for none; play is allowed) or "player_refused"
// (uint: why the file cannot be played). A check that refuses the chosen
// file ("is_right_file_select") raises "player_refused" too, at once.
//
// Threads: commands and queries come from the application's thread, reading
// and steps run on the play thread. Lock order: the player lock
// (re-entrant) comes first, before the packet store's lock and before any
// lock of a player's reader. The play thread holds it while it reads a file
// and for one step, and raises its events with it held, so the receiver may
// call the player's commands from there. The period between steps is
// waited without the lock, so a command waits at most for the step in
// progress.
//
// A derived player starts the thread at the end of its constructor and
// stops it first thing in its destructor, before its own members go. It must
// not be released from inside its own event.
class s_player_base : public s_device {
public:
  static constexpr int32_t min_play_period_ms = 20;
  // How long destruction waits for a step in progress.
  static constexpr unsigned stop_wait_ms = 5000;
  // The least time between two "player_loading" events.
  static constexpr int64_t loading_event_ms = 250;
  // How much nicer than the process the play thread runs.
  static constexpr int play_thread_nice = 10;
  // Why a chosen file cannot be played, beside the readers' own codes: it
  // cannot be opened, it is of a kind the player is not set up for, or it
  // holds nothing to play.
  static constexpr uint32_t code_cannot_open = fourcc("FSOP");
  static constexpr uint32_t code_other_kind = fourcc("GKVR");
  static constexpr uint32_t code_nothing_to_play = fourcc("EKVR");

  // Writes the count of damage lines left out once a burst of them is over.
  void tick(unsigned elapsed_ms) override;

protected:
  // What reading a chosen file came to.
  struct s_load_result {
    bool playable = false;
    uint32_t code = 0; // damage met (playable), or why it cannot be played
  };
  // Told between reads how far reading has come; false stops it.
  using t_progress = std::function<bool(uint64_t done, uint64_t total)>;

  s_player_base() = default;
  ~s_player_base() override;

  void start_play_thread();
  void stop_play_thread();

  // One play step, on the play thread with the player lock held. False
  // pauses the player: it stops playing and raises "player_paused".
  virtual bool play_step() = 0;
  // On the play thread after each step, without the player lock, before the
  // play period is waited: what a step's packets need before the next.
  virtual void after_step(const s_platform::s_stoppable_thread&) {}
  // Under the player lock: whether the chosen file is one the player plays,
  // kept open for playing when `select` is true; `code` says why not.
  virtual bool check_file(bool select, uint32_t& code) = 0;
  // Under the player lock: whether a checked file is held open to be read.
  virtual bool can_load() const = 0;
  // On the play thread under the player lock: reads the file held open and
  // publishes what it begins with. False when `progress` stopped it.
  virtual bool load_file(const t_progress& progress, s_load_result& result) = 0;
  // The extension of the index-th kind of file the player plays; false past
  // the last.
  virtual bool extension(uint8_t index, std::wstring& out) const = 0;
  // Whether the player moves through a file ("to_begin", "to_end", the
  // pages), or only plays it from the first record on.
  virtual bool navigable() const = 0;

  std::recursive_mutex& player_lock() const { return m_lock; }
  // Damage met while playing: a damaged file would otherwise write a line
  // per step.
  s_input_log_limiter& damage_log() { return m_damage_log; }
  // Whether the chosen file was read and may play; set under the player
  // lock.
  bool ready() const { return m_ready; }
  void set_ready(bool ready) { m_ready = ready; }
  // Whether the chosen file is being read (or waits to be): any thread.
  bool loading() const { return m_loading.load(std::memory_order_acquire); }
  // The player lock, taken once a file being read has stopped (what a
  // command that changes the file does); the reading it asked for is
  // dropped.
  std::unique_lock<std::recursive_mutex> lock_stopping_load();

  // "initial_packets" (no value): the play thread reads the checked file
  // unless it is ready or being read. True when `name` is this command.
  bool load_command(const std::wstring& name, s_variant* value);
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

  // "is_right_file", "is_right_file_select" (check_file, under the player
  // lock), "get_extension" (byte index: a text answer) and "is_navigable" (a
  // byte, 1 when the player navigates). "is_right_file" given a path (the
  // file chooser lists its folder) looks at that file instead
  // (look_at_file): the chosen file, and one being read or played, stay as
  // they are. True when `name` is one of them, with the query's answer in
  // `answer`.
  bool file_query(const std::wstring& name, s_variant* value, bool& answer);
  // Any thread, without the player lock: whether the player plays the file
  // at `path`, open for reading in `file` (a stream of its own); its texts
  // are kept (keep_texts) when it does. The chosen file is left alone.
  virtual bool look_at_file(s_recorder::s_io_file& file, const std::wstring& path) = 0;

  // What the file chooser shows of a file, answered by the text queries.
  struct s_file_texts {
    std::wstring date, start, stop, duration, version, size;
  };
  // The texts of the file checked or looked at last; any thread.
  void keep_texts(s_file_texts texts);
  // False before any file was kept.
  bool kept_texts(s_file_texts& out) const;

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
  void run_load(const s_platform::s_stoppable_thread& thread);
  void set_playing(bool on);
  // Under the player lock: the play event is set while there is playing or
  // reading to do.
  void update_event();

  mutable std::recursive_mutex m_lock; // the player lock
  s_platform::s_data_event m_play_event;
  bool m_playing = false; // under the player lock; the event follows it
  bool m_ready = false;   // under the player lock
  // Set under the player lock; read by any thread without it.
  std::atomic<bool> m_loading{false};
  // Asks the reading in progress to stop (a command waits for the lock).
  std::atomic<bool> m_stop_load{false};
  std::wstring m_file_name; // under the player lock
  std::atomic<int32_t> m_period_ms{min_play_period_ms};
  std::mutex m_text_lock; // leaf: guards m_text
  wchar_t m_text[64] = {};
  mutable std::mutex m_texts_lock; // leaf: guards m_texts and m_has_texts
  s_file_texts m_texts;
  bool m_has_texts = false;
  s_input_log_limiter m_damage_log;
  s_platform::s_stoppable_thread m_thread; // last: stopped before the rest goes
};

} // namespace s_core::s_devices
