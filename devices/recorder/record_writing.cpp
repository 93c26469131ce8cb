// The writer's thread: records, marks, and the start and finish of files.
// Everything here runs under the writer's file lock; a true result asks for
// the stop event.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "devices/recorder/s_record_file.h"
#include "platform/paths.h"
#include "shared/fourcc.h"
#include "shared/s_logger.h"

namespace s_core::s_file_v_1 {

using namespace s_recorder;

namespace {

void log_file_error(const wchar_t* format, const std::wstring& file, const s_io_file& io) {
  s_logger::log_f(format, L"", 0, s_logger::ERROR, file.c_str(), io.error_text().c_str());
}

} // namespace

bool s_record_file::do_job(s_write_job& job) {
  switch (job.kind) {
  case s_write_job::e_kind::record: return write_packet(job.packet);
  case s_write_job::e_kind::initial: return write_initial(job.packet);
  case s_write_job::e_kind::mark: take_mark(job.packet); return false;
  case s_write_job::e_kind::command: break;
  }
  return false;
}

// zlib at its default level, unless the writer was given another packing.
uint32_t s_record_file::pack(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
  return m_options.pack ? m_options.pack(in, n, out, capacity) : m_packer.pack(in, n, out, capacity);
}

// --- records ---

bool s_record_file::write_packet(s_proto::i_packet* packet) {
  if (!m_recording || !m_file.is_open())
    return false;
  const s_sample_packet* rule = record_rule(packet->get_type());
  if (!rule || !encode_record(packet, rule->packed))
    return false;
  const int8_t sample = m_tracker.track(packet, rule->mask);
  return write_record(sample, packet, rule->mark_sample, true);
}

// An initial packet of a kind first met while the file is written: an
// untracked record, as the kinds kept before the start are.
bool s_record_file::write_initial(s_proto::i_packet* packet) {
  if (!m_recording || !m_file.is_open() || !encode_record(packet, false))
    return false;
  return write_record(0, packet, false, !m_starting);
}

// The encoded record with its sample byte, then the index and the lines
// marks are filed by; at the limit the file is finished (not while a file
// gets its first records: a limit below them would start file after file).
bool s_record_file::write_record(int8_t sample, s_proto::i_packet* packet, bool mark_rule, bool check_limit) {
  m_record[2] = uint8_t(sample);
  const uint64_t offset = m_written;
  if (!m_file.write(m_record, m_record_size)) {
    write_failed();
    return true;
  }
  m_written += m_record_size;
  const auto id = uint8_t(std::abs(int(sample)));
  if (sample > 0) {
    m_index.add_entry(id, packet->get_timestamp(), uint32_t(offset));
    ++m_entries[id];
  }
  // A player tags every line of an entry with the entry's number, and files
  // the marks set on them under it: marks of this file go under the same
  // number, whichever pings were lost on the way.
  if (mark_rule && sample != 0 && m_entries[id] != 0) {
    const auto line = std::pair{uint32_t(packet->get_tag()), m_entries[id] - 1};
    if (m_line_entries.empty() || m_line_entries.back() != line)
      m_line_entries.push_back(line);
  }
  return check_limit && at_limit_locked();
}

// A mark goes under the entry of the latest line with its ping number; a
// mark on a line this file does not hold (one shown before recording
// started) cannot be kept: the log and the operator are told.
void s_record_file::take_mark(s_proto::i_packet* packet) {
  if (!m_recording || !m_file.is_open())
    return;
  const auto* mark = static_cast<const t_mark*>(packet->get_data());
  const auto it = std::find_if(m_line_entries.rbegin(), m_line_entries.rend(),
                               [&](const auto& line) { return line.first == mark->point.ping_number; });
  if (it == m_line_entries.rend() || it->second > uint32_t(INT32_MAX)) {
    s_logger::log_f(L"A mark on the line of ping %u is not kept in record file '%s': the file does not hold "
                    L"that line",
                    L"", 0, s_logger::WARNING, unsigned(mark->point.ping_number), m_file_name.c_str());
    m_unkept_mark_file = m_file_name;
    return;
  }
  const auto key = int32_t(it->second);
  m_marks.insert(*mark, key);
  // Kept on the disk at once: the mark table is written only at the close.
  if (!m_journal.append(m_file_name, *mark, key))
    s_logger::log_f(L"Cannot keep a mark of record file '%s' on the disk (%S); it is written when the file "
                    L"is finished",
                    L"", 0, s_logger::ERROR, m_file_name.c_str(), m_journal.error_text().c_str());
}

// The record of a packet in a work buffer: its head (sample byte 0) and its
// archive form, compressed when asked and when that makes it smaller. False
// for a packet without an archive form, or one larger than readers take: a
// record that cannot be played back is not written.
bool s_record_file::encode_record(s_proto::i_packet* packet, bool compressed) {
  const uint32_t type = packet->get_type();
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  if (!packet->serialize(&measure, type) || measure.limit == 0)
    return false;
  if (measure.limit > max_record_payload) {
    if (!m_oversize_logged)
      s_logger::log_f(L"Recorder group '%s' does not record a '%S' packet of %u bytes (at most %u)", L"", 0,
                      s_logger::WARNING, m_config.name.c_str(), fourcc_text(type).c_str(),
                      unsigned(measure.limit), unsigned(max_record_payload));
    m_oversize_logged = true;
    return false;
  }
  const uint32_t raw = measure.limit;
  if (!m_raw.resize(record_head_size + raw, 0))
    return false;
  s_proto::s_archive write{m_raw.data + record_head_size, 0, raw, s_proto::archive_write};
  if (!packet->serialize(&write, type) || write.pos != raw)
    return false;
  s_record_head head;
  head.type = type;
  head.raw_size = raw;
  head.timestamp = packet->get_timestamp();
  m_record = m_raw.data;
  if (compressed && m_packed.resize(record_head_size + raw, 0)) {
    head.packed_size = pack(m_raw.data + record_head_size, raw, m_packed.data + record_head_size, raw);
    if (head.packed_size != 0) {
      head.packed = 1;
      m_record = m_packed.data;
    }
  }
  encode_record_head(head, m_record);
  m_record_size = record_head_size + head.stored_size();
  return true;
}

// After a record: at the configured limit the file is finished, and
// recording goes on in a new one with auto-restart, or stops and asks for
// the limit event. At the size cap it always goes on. A new file that cannot
// be made (a full disk) asks for the event too.
bool s_record_file::at_limit_locked() {
  uint32_t limit = 0;
  bool auto_restart = false;
  bool enabled = false;
  {
    std::lock_guard lock(m_front_lock);
    limit = m_limit;
    auto_restart = m_auto_restart;
    enabled = m_enabled;
  }
  const bool at_limit = limit != 0 && m_written >= limit;
  const bool at_cap = m_written + m_index.archive_size() >= m_options.size_cap;
  if (!at_limit && !at_cap)
    return false;
  if (!at_limit)
    s_logger::log_f(L"Record file '%s' is full; recording goes on in the next file", L"", 0, s_logger::INFO,
                    m_file_name.c_str());
  finish_locked(true);
  if ((at_limit && !auto_restart) || !enabled) {
    stop_taking();
    m_stop = e_stop::limit;
    return at_limit && !auto_restart;
  }
  return start_locked(m_prefix);
}

void s_record_file::failed_on(const std::wstring& file) {
  const int error = m_file.error();
  m_stop = error == ENOSPC || error == EDQUOT ? e_stop::disk_full : e_stop::failed;
  m_stop_file = file;
}

// No file was started: a full disk names none (no file keeps anything),
// another failure names the file that could not be made.
void s_record_file::not_started() {
  failed_on(m_file_name);
  if (m_stop == e_stop::disk_full)
    m_stop_file.clear();
  m_file_name.clear();
}

void s_record_file::write_failed() {
  log_file_error(L"Cannot write record file '%s' (%S); it ends at its last complete record", m_file_name,
                 m_file);
  failed_on(m_file_name);
  // Only a file cut back to a record boundary may get closing blocks.
  const bool cut = m_file.truncate(m_written);
  finish_locked(cut);
  stop_taking();
}

// --- start and finish ---

// A file that cannot be made, or whose first bytes cannot be written, stops
// recording and asks for the stop event, so the record button goes out.
bool s_record_file::start_locked(const std::wstring& prefix) {
  if (m_file.is_open())
    finish_locked(true);
  m_prefix = prefix;
  m_written = 0;
  m_tracker.clear();
  const std::tm t = m_clock();
  if (!create_record_file(m_file, prefix, t, m_config.ext, m_file_name)) {
    log_file_error(L"Cannot create record file '%s' (%S)", m_file_name, m_file);
    not_started();
    stop_taking();
    return true;
  }
  // Nobody else may write into the file while it is recorded.
  m_file.try_lock();
  m_header = s_file_header{};
  m_header.name = encode_group_name(m_config.name);
  m_header.year = uint16_t(t.tm_year + 1900);
  m_header.day = uint8_t(t.tm_mday);
  m_header.month = uint8_t(t.tm_mon + 1);
  m_header.start_hour = uint8_t(t.tm_hour);
  m_header.start_minute = uint8_t(t.tm_min);
  m_header.start_second = uint8_t(t.tm_sec);
  const t_file_header_bytes bytes = encode_file_header(m_header);
  if (!m_file.write(bytes.data(), bytes.size())) {
    log_file_error(L"Cannot write record file '%s' (%S)", m_file_name, m_file);
    m_file.close();
    ::unlink(s_platform::native_path(m_file_name).c_str());
    not_started();
    stop_taking();
    return true;
  }
  m_written = file_header_size;
  m_recording = true;
  {
    std::lock_guard lock(m_front_lock);
    m_taking = true;
  }
  return write_leading_initial();
}

// The kept initial packets as the first records: a file cut off before its
// closing blocks still says which transceivers its lines came from.
bool s_record_file::write_leading_initial() {
  bool stop_event = false;
  m_starting = true;
  for (s_proto::i_packet* kept : kept_initial()) {
    if (!stop_event)
      stop_event = write_initial(kept);
    kept->release();
  }
  m_starting = false;
  return stop_event;
}

void s_record_file::finish_locked(bool closing_blocks) {
  if (m_file.is_open()) {
    // The file's own mark table replaces the marks kept beside it; a file
    // left without one keeps them there for its readers.
    if (closing_blocks && write_closing_blocks())
      m_journal.remove();
    else
      m_journal.close();
    if (const uint64_t dropped = m_queue.take_dropped())
      s_logger::log_f(L"Record file '%s' lacks %llu records: they came while its queue was full, the disk or "
                      L"the packing did not keep up",
                      L"", 0, s_logger::ERROR, m_file_name.c_str(), static_cast<unsigned long long>(dropped));
    if (!m_file.close())
      log_file_error(L"Cannot close record file '%s' (%S)", m_file_name, m_file);
  }
  m_recording = false;
  m_written = 0;
  m_file_name.clear();
  m_tracker.clear();
  m_index.clear();
  m_marks.clear();
  std::fill(std::begin(m_entries), std::end(m_entries), 0u);
  m_line_entries.clear();
}

// Initial packets, index block, end block and marks behind the records,
// then the header that names them. All or nothing: when a part does not fit
// the file is cut back to its records and keeps the header of its start.
bool s_record_file::write_closing_blocks() {
  const uint64_t records_end = m_written;
  m_file.seek(records_end);
  s_file_header header = m_header;
  bool ok = true;
  if (!m_config.initial_rules.empty()) {
    header.initial_offset = uint32_t(m_file.position());
    for (s_proto::i_packet* kept : kept_initial()) {
      if (ok && encode_record(kept, false) && (ok = offset_fits() && m_file.write(m_record, m_record_size)))
        ++header.initial_count;
      kept->release();
    }
  }
  if (ok && m_index.has_tables())
    ok = write_index_block(header);
  if (ok && (ok = offset_fits())) {
    header.end_offset = uint32_t(m_file.position());
    s_end_block end;
    end.mark_offset = m_marks.empty() ? 0 : header.end_offset + end_block_size;
    const t_end_block_bytes bytes = encode_end_block(end);
    ok = m_file.write(bytes.data(), bytes.size());
    if (ok && end.mark_offset != 0) {
      s_result result;
      ok = m_marks.save(result, m_file, end.mark_offset);
    }
  }
  // The blocks are on the disk before the header points at them.
  ok = ok && m_file.sync();
  if (!ok) {
    log_file_error(L"Cannot finish record file '%s' (%S); its records stay readable without index, initial "
                   L"packets and marks",
                   m_file_name, m_file);
    m_file.truncate(records_end);
    return false;
  }
  const std::tm now = m_clock();
  header.stop_hour = uint8_t(now.tm_hour);
  header.stop_minute = uint8_t(now.tm_min);
  header.stop_second = uint8_t(now.tm_sec);
  const t_file_header_bytes bytes = encode_file_header(header);
  m_file.seek(0);
  if (!m_file.write(bytes.data(), bytes.size()) || !m_file.sync()) {
    log_file_error(L"Cannot finish record file '%s' (%S): its header could not be rewritten", m_file_name,
                   m_file);
    return false;
  }
  return true;
}

// u32 compressed length (0 when it would not be smaller), u32 raw length,
// the compressed tables. An index too large to hold is left out: readers
// then rebuild it by scanning.
bool s_record_file::write_index_block(s_file_header& header) {
  const uint64_t size = m_index.archive_size();
  if (size > UINT32_MAX - index_block_head_size)
    return true;
  const auto raw = uint32_t(size);
  if (!m_raw.resize(index_block_head_size + raw, 0) || !m_packed.resize(index_block_head_size + raw, 0))
    return true;
  s_proto::s_archive ar{m_raw.data + index_block_head_size, 0, raw, s_proto::archive_write};
  m_index.archive(ar);
  const uint32_t packed =
      pack(m_raw.data + index_block_head_size, raw, m_packed.data + index_block_head_size, raw);
  put_u32(m_packed.data, packed);
  put_u32(m_packed.data + 4, raw);
  if (!offset_fits())
    return false;
  header.index_offset = uint32_t(m_file.position());
  return m_file.write(m_packed.data, index_block_head_size + packed);
}

} // namespace s_core::s_file_v_1
