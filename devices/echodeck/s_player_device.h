#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/echodeck/damage_report.h"
#include "devices/echodeck/marks/mark_write_back.h"
#include "devices/echodeck/playback/s_player_base.h"
#include "devices/echodeck/playback/s_step_delivery.h"
#include "devices/echodeck/player_config.h"
#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/recorder/format/s_io_file.h"
#include "shared/i_storage_packets.h"

namespace s_core::s_devices {

// Plays record files back into the packet store, as if the data were live:
// the application chooses a file ("set_file_name"), checks it
// ("is_right_file_select" picks the configured sample to play from the
// group name in its header), has it read ("initial_packets": its index, its
// marks and its initial packets, on the play thread), and plays
// ("play_file"): one index entry of the sample per play period,
// "player_paused" at the end; the next entry is put once the store has
// handed out the one before (s_step_delivery). A file with no entry of the sample is
// refused ("player_refused"). The texts of queries are those of the file
// checked (or looked at by the chooser) last, taken at the check, so they
// are answered without waiting for a file being read. The damaged places its records were read past, at
// the load or while it plays (each once, as it is found: "player_damaged",
// uint: the places so far), are logged, and the place found last and the
// bytes skipped are answered ("get_damage_places", "get_damage_offset",
// "get_damage_time" in seconds into the recording, "get_damage_skipped":
// uints); so is where a file cut short ends ("get_cut_offset", 0 for a whole
// file, and "get_cut_time"). Marks the operator
// sets meanwhile ("RSP1" packets) are collected and written back into the
// file when it is closed: by the next "set_file_name" or check, or when the
// device goes. While the file is being recorded (a recorder holds its lock)
// they wait, and the tick writes them once the recording has ended.
//
// Threads: see s_player_base. Marks arrive on the store's dispatcher thread
// and go into the reader's mark table without the player lock; the lock
// order is the player lock, then the store's, then the mark table's.
class s_player_device final : public s_player_base, public s_proto::i_listener_event_packet {
public:
  s_player_device();
  // Unsubscribes, stops the play thread and writes the marks back.
  ~s_player_device() override;

  void bind_links(s_io::i_wirehub*) override {}
  // Keeps the store and subscribes to the operator's marks.
  void set_storage(s_proto::i_storage_packets* storage) override;
  bool set_param(const wchar_t* name, s_variant* value) override;
  bool get_param(const wchar_t* name, s_variant* value) override;
  void apply_config() override;

  // A mark with its set flag goes into the mark table under its ping number.
  void on_packet(s_proto::i_packet* packet) override;
  // Also writes the marks that waited for their file to be free.
  void tick(unsigned elapsed_ms) override;

  // The entry that plays next, for tests.
  uint32_t position() const;

  // What the chooser shows of a file: its header's texts, and for a file
  // whose writer never finished it the span of its records (empty when it
  // cannot be told).
  static s_file_texts texts_of(s_kvr700_file& reader);

private:
  bool play_step() override;
  void after_step(const s_platform::s_stoppable_thread& thread) override;
  // Picks the configured sample to play from the group name in the header.
  bool check_file(bool select, uint32_t& code) override;
  // A group name damaged in at most this many bytes is still its group's.
  static constexpr int max_damaged_name_bytes = 2;
  const s_play_sample* sample_of(s_kvr700_file& reader, const std::wstring& path) const;
  bool can_load() const override { return m_file.is_open(); }
  bool load_file(const t_progress& progress, s_load_result& result) override;
  bool extension(uint8_t index, std::wstring& out) const override;
  bool navigable() const override { return true; }
  // A record file of any group a descriptor names.
  bool look_at_file(s_recorder::s_io_file& file, const std::wstring& path) override;

  // Under the player lock.
  void close_stream();
  // Writes marks back into a file, or keeps them while it is being
  // recorded; true unless they had to wait.
  bool write_back(const std::wstring& path, uint8_t sample, const t_keyed_marks& marks);
  void write_waiting_marks();
  bool navigate(const std::wstring& name, s_variant* value, bool& answer);
  bool header_query(const std::wstring& name, s_variant* value);
  bool damage_query(const std::wstring& name, s_variant* value);
  void tell_damage_met(const s_result& result);

  s_kvr700_file m_reader;
  std::vector<s_play_sample> m_samples;
  s_recorder::s_io_file m_file;
  std::wstring m_stream_name; // the file the open stream belongs to
  s_pending_marks m_waiting;  // marks of files being recorded
  s_proto::i_storage_packets* m_subscribed = nullptr;
  s_step_delivery m_delivery;   // the steps go through it into the store
  std::mutex m_damage_lock;     // leaf: guards m_damage
  s_damage_report m_damage;     // of the file read last
  bool m_untold_logged = false; // under the player lock: places beyond those kept were told of
};

} // namespace s_core::s_devices
