#include "devices/archdeck/reader/s_ktrb_file.h"

#include <algorithm>
#include <cstring>

#include "devices/recorder/format/record_layout.h"
#include "platform/wformat.h"
#include "shared/ship_data_ranges.h"

namespace s_core {

using namespace s_ktrb_tape;
using s_recorder::get_u32;

namespace {

constexpr size_t text_limit = 63;
// Bytes read at a time while searching for a frame.
constexpr size_t search_window = 65536;
constexpr int minutes_a_day = 1440;
constexpr uint32_t seconds_a_day = 86400;
// Frames from either end read for the time a tape's data ends at.
constexpr size_t frames_looked_at_for_time = 64;

void fail(s_result& result, uint32_t code) {
  result.code = code;
  result.detail = 0;
}

// Reads exactly n bytes at the file's position, or says why not.
bool read_exact(s_recorder::s_io_file& file, void* out, size_t n, s_result& result) {
  if (file.at_end()) {
    fail(result, s_ktrb_file::code_end_of_file);
    return false;
  }
  if (file.read(out, n) != n) {
    fail(result, s_ktrb_file::code_short_read);
    return false;
  }
  return true;
}

bool is_time(const uint8_t* hms) {
  return s_data::is_clock_time(hms[0], hms[1], hms[2]);
}

std::wstring clock_text(const uint8_t* hms) {
  if (!is_time(hms))
    return {};
  return s_platform::format_wide(text_limit, L"%02d:%02d:%02d", int(hms[0]), int(hms[1]), int(hms[2]));
}

} // namespace

s_ktrb_file::s_ktrb_file() {
  m_data.reserve(echo_bytes_used);
}

void s_ktrb_file::set_forcing(uint8_t forced_type, uint8_t forced_trawl) {
  m_forced_type = forced_type;
  m_forced_trawl = forced_trawl;
}

bool s_ktrb_file::open(s_recorder::s_io_file& file, s_result& result) {
  file.seek(0);
  std::array<uint8_t, header_size> header{};
  if (!read_exact(file, header.data(), header.size(), result))
    return false;
  if (std::memcmp(header.data(), magic, magic_size) != 0 || header[marker_at] != marker) {
    fail(result, code_not_tape);
    return false;
  }
  m_header = header;
  take_file(file);
  return true;
}

// Frame starts follow from each frame's stated data size and flags. The sum
// is taken in 64 bits, so it always moves forward. Where it leads to what
// cannot be a frame (a damaged size or flag), the scan goes on from the next
// place behind the frame's start where a frame checks and so does the one
// behind it: one damaged frame costs that frame, not the rest of the tape.
// Zeros behind a frame that checks are looked past from where they begin,
// not inside that frame (its quiet data may hold what reads as heads).
// Where no frame checks behind it, the tape's data has ended (a cut tape, a
// tail filled up with zeros): nothing of the rest is listed. A frame that
// runs past the end of the file is the last one listed (reading it fails,
// and the player skips it).
void s_ktrb_file::scan(s_result& result) {
  m_trawl_mode = 0;
  begin_table(header_size);
  m_data_end = std::min<uint64_t>(header_size, file_size());
  if (!file() || file_size() <= header_size + frame_head_size)
    return;
  list_frames(result);
  const uint64_t last = frame_offset(frame_count() - 1);
  m_data_end = frame_at(last, false) ? last + frame_length_at(last) : last;
}

void s_ktrb_file::list_frames(s_result& result) {
  s_recorder::s_io_file* f = file();
  const uint64_t size = file_size();
  for (uint64_t start = header_size;;) {
    std::array<uint8_t, frame_head_size> h{};
    f->seek(start);
    if (!read_exact(*f, h.data(), h.size(), result))
      return;
    uint64_t next = start + frame_length(h.data());
    const bool whole_head_behind = next + frame_head_size <= size;
    if (next > size || (whole_head_behind && !frame_at(next, false))) {
      // Zeros behind a frame that checks: its size led there rightly, and
      // no frame lies inside it.
      next =
          next_checked_frame(whole_head_behind && zeros_at(next) && frame_at(start, true) ? next : start + 1);
      if (next == 0)
        return;
    }
    if (next >= size || !add_frame(next) || next + frame_head_size >= size)
      return;
    start = next;
  }
}

bool s_ktrb_file::zeros_at(uint64_t at) {
  std::array<uint8_t, frame_head_size> h{};
  file()->seek(at);
  return file()->read(h.data(), h.size()) == h.size() &&
         std::all_of(h.begin(), h.end(), [](uint8_t b) { return b == 0; });
}

bool s_ktrb_file::ends_or_checks(uint64_t at) {
  return at == file_size() || frame_at(at, true);
}

uint64_t s_ktrb_file::frame_length_at(uint64_t at) {
  std::array<uint8_t, frame_head_size> h{};
  file()->seek(at);
  return file()->read(h.data(), h.size()) == h.size() ? frame_length(h.data()) : 0;
}

uint64_t s_ktrb_file::frame_length(const uint8_t* head) {
  const uint64_t navigation_bytes = (head[head::flags] & flag_navigation) ? navigation_size : 0;
  return frame_overhead + get_u32(&head[head::data_size]) + navigation_bytes;
}

// Whether a frame starts at `at`: a mode the line writes, as much echo data
// as the smallest range needs, and the whole frame in the file. `strict`
// also asks for range indexes in the table and data for them, as a place
// found by searching must have.
bool s_ktrb_file::frame_at(uint64_t at, bool strict) {
  std::array<uint8_t, frame_head_size> h{};
  s_recorder::s_io_file* f = file();
  f->seek(at);
  if (at + frame_head_size > file_size() || f->read(h.data(), h.size()) != h.size())
    return false;
  const uint32_t data_size = get_u32(&h[head::data_size]);
  if (h[head::mode] > 2 || data_size < ranges[0] * samples_per_metre ||
      at + frame_length(h.data()) > file_size())
    return false;
  return !strict || ranges_fit(h.data(), data_size);
}

// The first place from `from` on where a frame checks and the two frames
// behind it do too (or the file ends there); 0 when there is none. Two in a
// row are found in quiet echo data now and then, above all where a tail of
// zeros lets any stated size fit in the file; three are not. Heads are
// looked at through a window, so a search costs about one read of what it
// passes.
uint64_t s_ktrb_file::next_checked_frame(uint64_t from) {
  const uint64_t size = file_size();
  s_recorder::s_io_file* f = file();
  std::vector<uint8_t> window;
  uint64_t window_at = 0;
  for (uint64_t at = from; at + frame_overhead <= size; ++at) {
    if (at < window_at || at + frame_head_size > window_at + window.size()) {
      window.resize(size_t(std::min<uint64_t>(search_window, size - at)));
      f->seek(at);
      window.resize(f->read(window.data(), window.size()));
      window_at = at;
      if (window.size() < frame_head_size)
        return 0;
    }
    const uint8_t* h = window.data() + (at - window_at);
    // Cheap tests first; the rest reads the frame and those behind it.
    if (h[head::mode] > 2 || get_u32(&h[head::data_size]) < ranges[0] * samples_per_metre ||
        !frame_at(at, true))
      continue;
    const uint64_t behind = at + frame_length(h);
    if (behind == size || (frame_at(behind, true) && ends_or_checks(behind + frame_length_at(behind))))
      return at;
  }
  return 0;
}

// Each channel a mode decodes needs its range index in the table (channel 0
// unless the mode is 1, channel 1 unless it is 0, and in mode 2 the range
// skipped before channel 1's data); the data must hold the mode's ranges.
bool s_ktrb_file::ranges_fit(const uint8_t* h, uint32_t data_size) {
  const uint8_t mode = h[head::mode];
  const uint8_t r0 = h[head::channel[0].range];
  const uint8_t r1 = h[head::channel[1].range];
  if ((mode != 1 && r0 >= range_count) || (mode != 0 && r1 >= range_count) ||
      (mode == 2 && h[head::skip_range] >= range_count))
    return false;
  uint32_t metres = 0;
  if (mode == 2)
    metres = uint32_t(ranges[r1]) + ranges[r0];
  else if (mode == 1)
    metres = ranges[r1];
  else
    metres = ranges[r0];
  return data_size >= metres * samples_per_metre;
}

// The frame must fit in the file before its data is read; of the data only
// what the lines can use is kept.
bool s_ktrb_file::read_frame() {
  m_head.fill(0);
  m_data.clear();
  m_data_size = 0;
  m_has_navigation = false;
  uint64_t start = 0;
  s_recorder::s_io_file* f = file();
  if (!f || !current_offset(start))
    return false;
  f->seek(start);
  if (f->read(m_head.data(), m_head.size()) != m_head.size())
    return false;
  m_data_size = get_u32(&m_head[head::data_size]);
  m_has_navigation = (m_head[head::flags] & flag_navigation) != 0;
  const uint64_t data_at = start + frame_head_size;
  const uint64_t end = data_at + m_data_size + sensor_size + (m_has_navigation ? navigation_size : 0);
  if (!ranges_fit(m_head.data(), m_data_size) || end > file_size())
    return false;
  m_data.resize(std::min<uint32_t>(m_data_size, echo_bytes_used));
  if (f->read(m_data.data(), m_data.size()) != m_data.size())
    return false;
  f->seek(data_at + m_data_size);
  if (f->read(m_sensors.data(), m_sensors.size()) != m_sensors.size())
    return false;
  if (m_has_navigation && f->read(m_navigation.data(), m_navigation.size()) != m_navigation.size())
    return false;
  count_frame_read();
  return true;
}

std::wstring s_ktrb_file::date_text() const {
  const uint8_t* d = &m_header[date_at];
  if (!s_data::is_calendar_date(d[0], d[1], d[2]))
    return {};
  return s_platform::format_wide(text_limit, L"%02d-%02d-%02d", int(d[0]), int(d[1]), int(d[2]));
}

std::wstring s_ktrb_file::start_text() const {
  return clock_text(&m_header[start_at]);
}

std::wstring s_ktrb_file::stop_text() const {
  return clock_text(&m_header[stop_at]);
}

// Every file of the line has the same version mark.
std::wstring s_ktrb_file::version_text() const {
  return s_platform::format_wide(text_limit, L"KTRB v.%d.%02d", 4, 0);
}

std::wstring s_ktrb_file::duration_text() const {
  if (!is_time(&m_header[start_at]) || !is_time(&m_header[stop_at]))
    return {};
  const int start = m_header[start_at] * 60 + m_header[start_at + 1];
  const int stop = m_header[stop_at] * 60 + m_header[stop_at + 1];
  const int minutes = stop >= start ? stop - start : stop - start + minutes_a_day;
  return s_platform::format_wide(text_limit, L"%02d:%02d", minutes / 60, minutes % 60);
}

// A damaged header's times are not shown as the tape's: its frames tell how
// long it ran.
std::wstring s_ktrb_file::listed_duration_text() {
  std::wstring text = duration_text();
  if (!text.empty() || !file())
    return text;
  s_result listed;
  scan(listed);
  uint32_t seconds = 0;
  if (!seconds_to_end(seconds))
    return {};
  const uint32_t minutes = seconds / 60;
  return s_platform::format_wide(text_limit, L"%02u:%02u", minutes / 60, minutes % 60);
}

bool s_ktrb_file::navigation_seconds(size_t frame, uint32_t& seconds) {
  const uint64_t at = frame_offset(frame);
  std::array<uint8_t, frame_head_size> h{};
  std::array<uint8_t, navigation_size> n{};
  s_recorder::s_io_file* f = file();
  f->seek(at);
  if (f->read(h.data(), h.size()) != h.size() || !(h[head::flags] & flag_navigation))
    return false;
  const uint64_t navigation_at = at + frame_head_size + get_u32(&h[head::data_size]) + sensor_size;
  if (navigation_at + navigation_size > file_size())
    return false;
  f->seek(navigation_at);
  if (f->read(n.data(), n.size()) != n.size() || !written_navigation(n.data()))
    return false;
  const uint8_t* t = &n[navigation::time];
  seconds = uint32_t(t[0]) * 3600 + uint32_t(t[1]) * 60 + t[2];
  return true;
}

// The first time among the first frames and the last among the last; a
// tape runs less than a day, so an earlier end lies past midnight.
bool s_ktrb_file::seconds_to_end(uint32_t& seconds) {
  const size_t count = frame_count();
  const size_t looked_at = std::min(count, frames_looked_at_for_time);
  uint32_t first = 0;
  uint32_t last = 0;
  bool has_first = false;
  bool has_last = false;
  for (size_t i = 0; i < looked_at && !has_first; ++i)
    has_first = navigation_seconds(i, first);
  for (size_t i = 0; i < looked_at && !has_last; ++i)
    has_last = navigation_seconds(count - 1 - i, last);
  if (!has_first || !has_last)
    return false;
  seconds = last >= first ? last - first : last + seconds_a_day - first;
  return true;
}

} // namespace s_core
