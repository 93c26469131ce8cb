#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/archdeck/reader/ktrb_layout.h"
#include "devices/archdeck/reader/s_base_file.h"
#include "shared/fourcc.h"
#include "shared/s_table_restore_echodata.h"
#include "shared/tpl_buff_dynamic_resize.h"

namespace s_core {

// Reads tape files of the KTRB sounder line frame by frame and decodes each
// frame into the payloads the live system uses: echo lines of one or two
// channels (the first as a trawl line in trawl mode), ship data when the
// frame carries a navigation block, water and trawl temperatures, trawl
// depth and catch sensors; and, from the first frame, the transceiver
// configuration. Every payload names "KTR1" as its source.
//
// What it trusts of a file: nothing before checking it. A frame's stated
// data size must fit in what remains of the file before anything is read or
// sized from it, every range index a frame uses must be in the range table,
// and a channel's samples must lie within the frame's data. The scan works
// in 64 bits and only forward; where a damaged size or flag leads it to
// what is not a frame, it picks up again at the next frame that checks.
// Lines are capped at the samples their restore row covers.
class s_ktrb_file final : public s_base_file {
public:
  static constexpr uint32_t code_not_tape = fourcc("NKTB");
  static constexpr uint32_t code_end_of_file = fourcc("FSFO");
  static constexpr uint32_t code_short_read = fourcc("FSCR");

  s_ktrb_file();

  bool open(s_recorder::s_io_file& file, s_result& result) override;
  // "DD-MM-YY" of the three date bytes, "hh:mm:ss" of the start and stop;
  // empty where the bytes are no date or no time of day (a damaged header).
  std::wstring date_text() const override;
  std::wstring start_text() const override;
  std::wstring stop_text() const override;
  // The line's fixed version text.
  std::wstring version_text() const override;
  // "hh:mm" from start to stop, across midnight when the stop is earlier;
  // empty unless both are times of day.
  std::wstring duration_text() const override;
  // The duration the chooser lists: the header's, or where its start or
  // stop is no time of day, the span of the frames by their navigation
  // times ("hh:mm"; the frames are listed for it); empty when neither tells
  // one.
  std::wstring listed_duration_text();
  // One configuration: the transceiver type and trawl mode from the first
  // frame, as the configured forcing changes them.
  uint32_t build_configuration(s_data::s_cfg_sounder_struct* configs, uint32_t capacity) override;
  void decode(s_frame_payloads& out) override;
  void scan(s_result& result) override;
  bool read_frame() override;

  // Where the frames the scan listed end: the file's size for a whole tape,
  // less where the tape was cut or its tail holds no frame (a cut tape
  // filled up with zeros).
  uint64_t data_end() const { return m_data_end; }
  // How far into the tape its last frame lies, from the navigation times of
  // the frames near its start and its end; false where they tell none.
  bool seconds_to_end(uint32_t& seconds);

  // From the player's configuration: a transceiver type that replaces the
  // one the tape gives (0 none), and a trawl setting (1, 2, 3 force trawl
  // modes 1, 2, 4 on types that have a trawl channel; 255 no trawl; 0 none).
  void set_forcing(uint8_t forced_type, uint8_t forced_trawl);
  // 0 off, else 1, 2 or 4; set by build_configuration.
  uint32_t trawl_mode() const { return m_trawl_mode; }

private:
  // Whether a frame header's range indexes are in the table and its data is
  // as long as its mode and ranges need.
  static bool ranges_fit(const uint8_t* head, uint32_t data_size);
  // The bytes from a frame's start to the next frame's, as its header says.
  static uint64_t frame_length(const uint8_t* head);
  // The same of the frame at `at`; 0 when its head does not read.
  uint64_t frame_length_at(uint64_t at);
  // The scan's listing of the frames behind the first.
  void list_frames(s_result& result);
  // The scan's checks of where a frame starts.
  bool frame_at(uint64_t at, bool strict);
  uint64_t next_checked_frame(uint64_t from);
  // Whether the file ends at `at` or a frame checks there.
  bool ends_or_checks(uint64_t at);
  // Whether a frame head's worth of zeros lies at `at`.
  bool zeros_at(uint64_t at);
  // The time of day (seconds) a listed frame's navigation block holds;
  // false for a frame without a block that the line wrote.
  bool navigation_seconds(size_t frame, uint32_t& seconds);
  uint8_t mode() const { return m_head[s_ktrb_tape::head::mode]; }
  // Channel c's samples, restore row and range into a line; false when its
  // samples are not in the frame.
  bool decode_line(int c, tpl_buff_dynamic_resize<uint16_t>& samples,
                   s_sounder::s_table_restore_echodata& restore, uint16_t& range) const;
  // What a navigation block holds that the line never writes (the first
  // quantity out of range), or null.
  static const wchar_t* navigation_refusal(const uint8_t* block);
  // Whether a navigation block holds values the line writes.
  static bool written_navigation(const uint8_t* block);
  void decode_navigation(s_frame_payloads& out) const;
  void decode_sensors(s_frame_payloads& out) const;
  void decode_sounder_line(int c, s_frame_payloads& out);
  void decode_trawl_line(s_frame_payloads& out);

  std::array<uint8_t, s_ktrb_tape::header_size> m_header{};
  // The frame read last. Its data keeps at most what the lines can use.
  std::array<uint8_t, s_ktrb_tape::frame_head_size> m_head{};
  std::vector<uint8_t> m_data;
  uint32_t m_data_size = 0; // as the frame header states it
  std::array<uint8_t, s_ktrb_tape::sensor_size> m_sensors{};
  std::array<uint8_t, s_ktrb_tape::navigation_size> m_navigation{};
  bool m_has_navigation = false;

  s_sounder::s_restore_echodata_row m_restore_row{0, s_ktrb_tape::line_sample_limit,
                                                  s_ktrb_tape::line_sample_step, 0};

  uint64_t m_data_end = 0;
  uint32_t m_trawl_mode = 0;
  uint8_t m_forced_type = 0;
  uint8_t m_forced_trawl = 0;
};

} // namespace s_core
