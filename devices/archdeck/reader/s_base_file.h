#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/archdeck/reader/s_frame_payloads.h"
#include "devices/recorder/format/s_io_file.h"
#include "shared/s_data_sounder.h"
#include "shared/s_result.h"

namespace s_core {

// A reader of the sounder's own tape files, as the tape player uses it: the
// header check and its texts, the scan that lists where the frames start,
// and frame by frame reading and decoding. This base keeps the frame table,
// the file and the position; a reader of one tape format fills in the rest.
//
// Not thread-safe: the player's lock guards it.
class s_base_file {
public:
  virtual ~s_base_file() = default;
  s_base_file(const s_base_file&) = delete;
  s_base_file& operator=(const s_base_file&) = delete;

  // Reads and checks the header of `file`. When it is a tape file, the file
  // and its header become the reader's (the frame table is emptied); when it
  // is not, the reader keeps what it had.
  virtual bool open(s_recorder::s_io_file& file, s_result& result) = 0;
  // The texts the file chooser shows of the header.
  virtual std::wstring date_text() const = 0;
  virtual std::wstring start_text() const = 0;
  virtual std::wstring stop_text() const = 0;
  virtual std::wstring version_text() const = 0;
  virtual std::wstring duration_text() const = 0;
  // Fills the transceiver configurations the tape stands for, from the frame
  // at the position (normally the first, right after a scan); answers how
  // many it filled.
  virtual uint32_t build_configuration(s_data::s_cfg_sounder_struct* configs, uint32_t capacity) = 0;
  // The payloads of the frame read last, appended to `out`.
  virtual void decode(s_frame_payloads& out) = 0;
  // Lists where the frames start and goes to the first. The frames found
  // before an error stay listed.
  virtual void scan(s_result& result) = 0;
  // Reads the frame at the position; false when it cannot be read.
  virtual bool read_frame() = 0;

  // To the next frame. False when the table is empty, or when its end was
  // reached: the position is then back at the first frame.
  bool next_frame();
  // Whether a frame of the table reads, looked for from the first until one
  // does (`found`); the position is back at the first frame afterwards.
  // `progress` (frames looked at, frames listed) is asked after each frame
  // that does not read; false from it stops the search, and so answers false.
  bool first_readable_frame(const std::function<bool(uint64_t done, uint64_t total)>& progress, bool& found);

  uint64_t file_size() const { return m_file_size; }
  uint32_t position() const { return m_position; }
  size_t frame_count() const { return m_frames.size(); }
  uint64_t frame_offset(size_t i) const { return m_frames.at(i); }
  // Frames read since the reader was made.
  uint64_t frames_read() const { return m_frames_read; }

protected:
  s_base_file();

  // The file from now on, and its size; the table is emptied.
  void take_file(s_recorder::s_io_file& file);
  s_recorder::s_io_file* file() const { return m_file; }
  // Empties the table and lists the first frame.
  void begin_table(uint64_t first_offset);
  // False when the table cannot take another frame.
  bool add_frame(uint64_t offset);
  // Where the frame at the position starts; false when there is none.
  bool current_offset(uint64_t& offset) const;
  void count_frame_read() { ++m_frames_read; }

private:
  std::vector<uint64_t> m_frames;          // frame starts, in file order
  s_recorder::s_io_file* m_file = nullptr; // not owned
  uint64_t m_file_size = 0;
  uint32_t m_position = 0; // the next frame to read
  uint64_t m_frames_read = 0;
};

} // namespace s_core
