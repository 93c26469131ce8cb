/*
 * Keeps the frame table of a tape reader: the start offsets of its frames, the file they are in
 * and the position of the next frame to read. A format's reader takes the file when it opens one,
 * builds the table during its scan with begin_table and then add_frame, and uses current_offset
 * when it reads a frame. The player steps through the table with next_frame, which wraps back to
 * the first frame.
 */
#include "devices/archdeck/reader/s_base_file.h"

#include <limits>

namespace s_core {

namespace {

// A table sized for a long tape from the start, so a usual scan does not move it.
constexpr size_t initial_frames = 10000;

} // namespace

s_base_file::s_base_file() {
  m_frames.reserve(initial_frames);
}

bool s_base_file::next_frame() {
  if (m_frames.empty())
    return false;
  // With three frames at position 2, the position becomes 3, is reset to 0, and the call answers
  // false.
  if (++m_position < m_frames.size())
    return true;
  m_position = 0;
  return false;
}

bool s_base_file::first_readable_frame(const std::function<bool(uint64_t, uint64_t)>& progress, bool& found) {
  found = false;
  bool went_on = true;
  for (m_position = 0; m_position < m_frames.size() && !found && went_on; ++m_position) {
    found = read_frame();
    // The count passed is frames looked at, e.g. 1 after the first. Progress is asked only when a
    // frame does not read, and a null progress never stops the search.
    went_on = found || !progress || progress(uint64_t(m_position) + 1, m_frames.size());
  }
  m_position = 0;
  return went_on;
}

void s_base_file::take_file(s_recorder::s_io_file& file) {
  m_file = &file;
  m_file_size = file.size();
  m_frames.clear();
  m_position = 0;
}

void s_base_file::begin_table(uint64_t first_offset) {
  m_frames.clear();
  m_position = 0;
  m_frames.push_back(first_offset);
}

// The position counts frames in 32 bits.
bool s_base_file::add_frame(uint64_t offset) {
  // This cap keeps every index within the 32-bit m_position.
  if (m_frames.size() >= std::numeric_limits<uint32_t>::max())
    return false;
  m_frames.push_back(offset);
  return true;
}

bool s_base_file::current_offset(uint64_t& offset) const {
  if (m_position >= m_frames.size())
    return false;
  offset = m_frames[m_position];
  return true;
}

} // namespace s_core
