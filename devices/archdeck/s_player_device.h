#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "devices/archdeck/reader/s_frame_payloads.h"
#include "devices/archdeck/reader/s_ktrb_file.h"
#include "devices/echodeck/playback/s_player_base.h"
#include "devices/recorder/format/s_io_file.h"

namespace s_core::s_devices::s_tape_deck {

// Plays the sounder's own tape files into the packet store, driven by the
// same names as the record player so the application drives either alike:
// the application chooses a file ("set_file_name"), checks it
// ("is_right_file_select" keeps it open), has it read ("initial_packets":
// where its frames start, on the play thread, and one "CFS1" for the
// transceiver configuration the tape stands for) and plays ("play_file"): one frame per play period, decoded
// into echo lines, ship data and sensor values, from the first frame to the last, then "player_paused" back
// at the first. A tape has no index and no marks: there is no navigation
// ("is_navigable" answers 0), and the questions of damaged places the record player
// answers ("get_damage_places" and the like) are answered false without a
// warning. Where a tape's frames end before the file does, "get_cut_offset"
// tells the byte and "get_cut_time" how far into the tape (0 and 0 for a
// whole tape, or one whose times are not known). A tape without a frame that reads is refused at reading
// ("player_refused", "EKVR": it holds nothing to play).
//
// Threads and locks: see s_player_base. The play thread reads, decodes and
// publishes a frame with the player lock held; the lock comes before the
// packet store's and before the damage log's.
class s_player_device final : public s_player_base {
public:
  s_player_device();
  // Stops the play thread, then closes the file.
  ~s_player_device() override;

  void bind_links(s_io::i_wirehub*) override {}
  bool set_param(const wchar_t* name, s_variant* value) override;
  bool get_param(const wchar_t* name, s_variant* value) override;
  void apply_config() override;
  void tick(unsigned elapsed_ms) override;

  // The frame that plays next, for tests.
  uint32_t position() const;

private:
  bool play_step() override;
  // Any tape file: there is one kind.
  bool check_file(bool select, uint32_t& code) override;
  bool can_load() const override;
  // A tape plays when a frame of it reads, from its first frame; one that
  // holds none is refused ("EKVR").
  bool load_file(const t_progress& progress, s_load_result& result) override;
  bool extension(uint8_t index, std::wstring& out) const override;
  // A tape plays from its first frame: it has no index to move through.
  bool navigable() const override { return false; }
  bool look_at_file(s_recorder::s_io_file& file, const std::wstring& path) override;
  static s_file_texts texts_of(s_ktrb_file& tape);

  // Under the player lock.
  void close_stream();
  // The configuration the tape's first frame stands for.
  void publish_configuration();
  // Where the chosen tape's frames end, when before the file's end.
  void tell_data_end();
  void publish_frame();
  bool header_query(const std::wstring& name, s_variant* value, bool& answer);

  s_frame_payloads m_payloads;
  std::array<s_data::s_cfg_sounder_struct, 4> m_configs;
  uint32_t m_config_count = 0;
  s_recorder::s_io_file m_file;
  std::wstring m_stream_name; // the file the open stream belongs to
  s_ktrb_file m_reader;
  s_base_file* m_current = nullptr; // the reader once a file passed a check
  // Where the tape read last ends when cut short; read without the lock.
  std::atomic<uint32_t> m_cut_offset{0};
  std::atomic<uint32_t> m_cut_seconds{0};
  // The frames whose ship data is refused: the first said at once, then
  // counted once a minute.
  s_input_log_limiter m_refused_navigation;
};

} // namespace s_core::s_devices::s_tape_deck
