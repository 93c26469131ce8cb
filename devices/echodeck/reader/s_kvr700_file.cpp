#include "devices/echodeck/reader/s_kvr700_file.h"

#include <algorithm>
#include <utility>

#include "devices/echodeck/reader/kvr700_result.h"
#include "devices/recorder/format/s_mark_journal.h"
#include "shared/packet_types.h"

namespace s_core {

using namespace s_recorder;

namespace {

// Offsets of the end block below this are not taken as one: they would lie
// inside the header or the first record.
constexpr uint32_t min_end_offset = 100;
// How far behind a damaged header its first record is looked for: past a
// record of the largest payload and bytes put into the header.
constexpr uint64_t first_record_reach = 4ull << 20;

} // namespace

bool s_kvr700_file::open_header(s_result& result, s_io_file& file, const std::wstring& path) {
  m_file = &file;
  m_path = path;
  m_file_size = file.size();
  m_end = s_end_block{};
  m_end.flag = 0;
  m_damaged = false;
  m_cut = false;
  m_index_damaged = false;
  m_last_time = 0;
  m_header_read = s_file_header{};
  file.seek(0);
  if (m_file_size == 0)
    return note_code(result, code_end_of_file), false;
  uint8_t bytes[file_header_size];
  if (file.read(bytes, sizeof bytes) != sizeof bytes)
    return note_code(result, code_short_read), false;
  m_header = decode_file_header(bytes);
  m_header_read = m_header;
  // A version or count a writer never writes is a damaged header byte (or
  // bytes cut out of the header, or put in): the records behind it are read
  // all the same, as far as they are found. Bytes without a record are no
  // recording.
  const bool header_sound =
      m_header.version == format_version && m_header.initial_count <= max_initial_records;
  if (!header_sound) {
    if (find_record(file_header_size, std::min<uint64_t>(m_file_size, first_record_reach)) == 0)
      return note_code(result, code_bad_header), false;
    if (m_header.initial_count > max_initial_records)
      m_header.initial_count = 0;
  }
  if (m_header.end_offset < min_end_offset)
    m_header.end_offset = 0;
  check_closing_blocks();
  m_damaged = m_damaged || !header_sound;
  m_records_end = first_block();
  return true;
}

void s_kvr700_file::select(uint8_t sample_id) {
  m_index.drop_tables();
  forget_gaps();
  m_first_time = 0;
  m_last_time = 0;
  m_span_end = 0;
  m_damaged_marks.clear();
  m_lost_marks = 0;
  m_marks_unread = false;
  m_marks.clear();
  m_sample = sample_id;
  m_position = 0;
}

bool s_kvr700_file::load(s_result& result, s_proto::i_storage_packets* store, const t_load_watch& watch) {
  if (!file_open())
    return note_code(result, code_end_of_file), false;
  if (m_damaged)
    note_code(result, m_cut ? code_cut_short : code_bad_header);
  load_leading_configuration(result, store);
  if (!load_index(watch))
    return false;
  if (m_index_damaged)
    note_code(result, code_bad_index);
  if (const s_index_table* table = m_index.table(m_sample); table && !table->entries.empty())
    m_first_time = first_agreed_time(*table);
  if (m_gap_count != 0)
    note_code(result, code_bad_record);
  load_marks(result);
  // Where the records end in time, and so where a file cut short behind
  // them ends: their last record.
  uint64_t first = 0;
  if (!recorded_span(first, m_span_end))
    m_span_end = 0;
  // The last record may be stamped a little behind those of its entry
  // (sources come out of order, or its stamp is damaged so): the recording
  // ran at least as long as they, as far as that order allows.
  if (m_span_end != 0)
    m_span_end =
        std::max(m_span_end, std::min(last_entry_time_read(), m_span_end + s_record_clock::max_back));
  if (m_cut && m_last_time == 0)
    m_last_time = m_span_end ? m_span_end : last_entry_time_read();
  load_initial_packets(result, store);
  rewind();
  return true;
}

// Marks sit on lines: a table that holds more than the file has lines is
// damaged, and its size is no measure of what to allocate. A file without a
// table (its writer never finished it) may have its marks beside it. A
// table that runs past the end of the file was cut short with it (a writer
// writes it whole, last).
void s_kvr700_file::load_marks(s_result& result) {
  s_result marks;
  m_marks_beside = false;
  m_lost_marks = 0;
  m_marks_unread = false;
  // A table lies right behind the end block: one there that the end block
  // does not name was left out by a damaged offset.
  const uint64_t behind_end = m_header.end_offset ? uint64_t(m_header.end_offset) + end_block_size : 0;
  if (m_end.mark_offset == 0 && behind_end != 0 && behind_end < m_file_size && behind_end <= UINT32_MAX) {
    m_end.mark_offset = uint32_t(behind_end);
    marks.code = code_bad_mark;
  }
  if (m_end.mark_offset != 0) {
    m_marks.load(marks, *m_file, m_end.mark_offset, entry_count(), e_mark_form::file_table, &m_damaged_marks,
                 &m_lost_marks);
    const bool table_cut = marks.code == code_end_of_file || marks.code == code_short_read;
    if (table_cut) {
      m_cut = true;
      marks.code = code_cut_short;
    }
    // A table that does not read back whole, found past a damaged header or
    // end block (or in a file cut short), may not be the file's own; one
    // that gives no mark at all may lie behind a damaged end block all the
    // same. Its count is then no measure of the marks lost; nor is one the
    // file ends before (nothing was counted).
    const bool whole = m_lost_marks == 0 && m_damaged_marks.empty();
    m_marks_unread =
        (!whole && (m_damaged || m_cut || m_marks.marks().empty())) || (table_cut && m_lost_marks == 0);
  } else {
    // A finished file whose table cannot be found: its marks are lost
    // unless they are still kept beside it.
    s_io_file kept;
    m_marks_unread = m_damaged || m_cut;
    if (m_path.empty() || !kept.open_read(mark_journal_path(m_path)) || kept.size() < 4)
      return;
    m_marks_unread = false;
    m_marks_beside = true;
    m_marks.load(marks, kept, 0, entry_count(), e_mark_form::journal, &m_damaged_marks, &m_lost_marks);
  }
  note_code(result, marks.code);
}

// The first block the header names behind the records, or the end of the
// file when it names none.
uint64_t s_kvr700_file::first_block() const {
  uint64_t first = m_file_size;
  for (const uint32_t offset : {m_header.initial_offset, m_header.index_offset, m_header.end_offset})
    if (offset != 0)
      first = std::min<uint64_t>(first, offset);
  return first;
}

uint32_t s_kvr700_file::entry_count() const {
  const s_index_table* table = m_index.table(m_sample);
  return table ? uint32_t(table->entries.size()) : 0;
}

s_kvr700_file::e_step s_kvr700_file::step(s_result& result, s_proto::i_storage_packets* store) {
  if (!m_index.has_tables() || !file_open())
    return step_stopped;
  const s_index_table* table = m_index.table(m_sample);
  if (!table || m_position >= table->entries.size()) {
    rewind();
    return step_end;
  }
  const bool end = put_entry(result, store, *table, m_position);
  // The marks of the entry before: the store delivers a pass in ascending
  // type order, so marks put with their own lines would arrive first.
  if (store)
    m_marks.replay(int32_t(m_position) - 1, this, store);
  if (end) {
    rewind();
    return step_end;
  }
  ++m_position;
  return step_played;
}

// The entries of the look-back, each up to the record that opens the next,
// tagged with its own number; the marks stay with the steps.
void s_kvr700_file::publish_state(s_result& result, s_proto::i_storage_packets* store) {
  if (!m_index.has_tables() || !file_open())
    return;
  const s_index_table* table = m_index.table(m_sample);
  if (!table || m_position >= table->entries.size())
    return;
  if (m_position == 0) {
    step(result, store);
    return;
  }
  const uint64_t now = entry_time(*table, m_position);
  uint32_t first = m_position - 1;
  while (first > 0 && m_position - first < state_lookback_entries &&
         entry_time(*table, first - 1) + state_lookback_time >= now)
    --first;
  for (uint32_t entry = first; entry < m_position; ++entry)
    put_entry(result, store, *table, entry);
}

// The time of the first entry whose stamp the next entry agrees with (a
// head has no check: the first line's stamp may be damaged), or the one
// after it where the next one's stamp is the damaged one, among the first
// few; else that of the first entry. A stamp of 0 is no clock's time (and
// would leave the time told unknown).
uint64_t s_kvr700_file::first_agreed_time(const s_index_table& table) {
  constexpr size_t looked_at = 16;
  const size_t looked = std::min(table.entries.size(), looked_at);
  for (size_t i = 0; i + 1 < looked; ++i) {
    const uint64_t time = entry_time(table, uint32_t(i));
    for (size_t j = i + 1; time != 0 && j < std::min(i + 3, looked); ++j) {
      const uint64_t next = entry_time(table, uint32_t(j));
      if (next >= time && next - time <= s_record_clock::max_step)
        return time;
    }
  }
  return entry_time(table, 0);
}

// Where the record that ends the records is damaged: the latest stamp of
// the last entry's records that read whole, within a step of the entry's.
uint64_t s_kvr700_file::last_entry_time_read() {
  const s_index_table* table = m_index.table(m_sample);
  if (!table || table->entries.empty())
    return 0;
  uint64_t time = entry_time(*table, uint32_t(table->entries.size() - 1));
  m_file->seek(table->entries.back().offset);
  for (e_record got = e_record::packet; got != e_record::broken;) {
    s_proto::i_packet* packet = nullptr;
    s_result read;
    got = read_record(read, m_records_end, packet);
    if (!packet)
      continue;
    if (packet->get_timestamp() >= time && packet->get_timestamp() - time <= s_record_clock::max_step)
      time = packet->get_timestamp();
    packet->release();
  }
  return time;
}

// The index's time of the entry, or else that of the record that opens it
// (0 where its head does not read).
uint64_t s_kvr700_file::entry_time(const s_index_table& table, uint32_t entry) {
  if (table.has_times())
    return table.entries[entry].timestamp;
  uint8_t bytes[record_head_size];
  m_file->seek(table.entries[entry].offset);
  if (m_file->read(bytes, sizeof bytes) != sizeof bytes)
    return 0;
  return decode_record_head(bytes).timestamp;
}

// One entry: its opening record and every record after it, of whatever
// sample, up to where the index puts the next entry (or the end of the
// records). The first entry also brings the records before it (the initial
// packets a writer puts first, the first position and time). Damaged
// records on the way are skipped (their code stays in the result) and kept
// as damaged places; behind a damaged head the entry goes on at the next
// record found before the next entry, and where none is found it ends
// there. A record that would reach into the next entry is damaged: the
// next entry's records play once, with it.
bool s_kvr700_file::put_entry(s_result& result, s_proto::i_storage_packets* store, const s_index_table& table,
                              uint32_t entry) {
  const uint64_t opening = table.entries[entry].offset;
  const uint64_t next_opening =
      entry + 1 < table.entries.size() ? table.entries[entry + 1].offset : m_records_end;
  // After a jump the record before is that of the entry before.
  if (entry != m_next_put)
    m_whole_time.reset(entry > 0 ? entry_time(table, entry - 1) : 0);
  m_next_put = entry + 1;
  m_file->seek(entry == 0 ? std::min<uint64_t>(file_header_size, opening) : opening);
  uint64_t previous = 0;                         // the entry's record read last
  s_record_clock before_previous = m_whole_time; // the time before it was read
  // Records stamped back in time (moved there, or the initial records a
  // header that lost their offset leaves among the records) are a place.
  uint64_t back_from = 0;
  const auto close_back = [&](uint64_t to) {
    if (back_from != 0)
      note_gap(back_from, to, m_whole_time.time());
    back_from = 0;
  };
  const auto put = [&](s_proto::i_packet* packet) {
    packet->set_tag(int32_t(entry));
    if (store)
      store->put_packet(packet);
    packet->release();
  };
  // A record stamped ahead of the one before by more than sources lag (or
  // the first one read) waits for the next (a configuration, kept from
  // before the start with its older stamp, never does): one that runs
  // back behind it shows it was moved there (blocks swapped), and it is a
  // place; else it plays first. At the entry's end the next entry's first
  // head decides.
  s_proto::i_packet* held = nullptr;
  uint64_t held_at = 0, held_end = 0;
  s_record_clock held_before;
  const auto drop_held = [&] {
    held->release();
    held = nullptr;
    note_gap(held_at, held_end, held_before.time());
    m_whole_time = held_before;
  };
  const auto settle_held = [&](uint64_t next) {
    if (!held)
      return;
    uint8_t bytes[record_head_size];
    uint64_t end = 0;
    m_file->seek(next);
    if (next + record_head_size <= m_records_end && m_file->read(bytes, sizeof bytes) == sizeof bytes &&
        strict_head(bytes, next, m_records_end, end) &&
        decode_record_head(bytes).timestamp + s_record_clock::max_back < held->get_timestamp())
      drop_held();
    else
      put(std::exchange(held, nullptr));
    m_file->seek(next);
  };
  for (uint64_t at = m_file->position();; at = m_file->position()) {
    if (at > opening && at >= next_opening) {
      close_back(at);
      settle_held(at);
      return next_opening >= m_records_end;
    }
    // A place the load passed over (records moved there, a damaged head)
    // is passed over again.
    if (const uint64_t known = gap_end(at); known != 0) {
      m_file->seek(known);
      previous = 0;
      continue;
    }
    s_record_clock before = m_whole_time;
    s_proto::i_packet* packet = nullptr;
    const e_record got = read_record(result, at < opening ? opening : next_opening, packet);
    // The record held back runs ahead of this one: it was moved there.
    if (packet && held && packet->get_timestamp() + s_record_clock::max_back < held->get_timestamp()) {
      drop_held();
      before = held_before;
      m_whole_time.read(packet->get_timestamp());
    }
    if (packet && before.agreed() && packet->get_timestamp() + s_record_clock::max_back < before.time()) {
      packet->release();
      packet = nullptr;
      m_whole_time = before;
      back_from = back_from ? back_from : at;
      // Its size may be damaged too and hide records: a damaged head
      // behind it is looked past from inside it.
      previous = at >= opening ? at : 0;
      before_previous = before;
      continue;
    }
    if (got != e_record::broken)
      close_back(at);
    if (packet && held)
      put(std::exchange(held, nullptr));
    if (packet && packet->get_type() != s_proto::packet_type::cfs1.code &&
        (before.read_any() ? packet->get_timestamp() > before.previous() + s_record_clock::max_back
                           : !held)) {
      held = packet;
      held_at = at;
      held_end = m_file->position();
      held_before = before;
      packet = nullptr;
    }
    if (packet)
      put(packet);
    if (got == e_record::damaged) {
      // A payload that does not read back may have been cut into with its
      // size left: a record found inside it ends the place there.
      const uint64_t end = m_file->position();
      const uint64_t inside = find_record(at + 1, at < opening ? opening : next_opening);
      const uint64_t to = inside != 0 && inside < end ? inside : end;
      if (!note_gap(at, to, m_whole_time.time()))
        shorten_gap(at, to);
      m_file->seek(to);
    }
    if (got != e_record::broken) {
      previous = at >= opening ? at : 0;
      before_previous = before;
      continue;
    }
    const uint64_t known = gap_end(at);
    if (at < opening || known != 0)
      close_back(at);
    if (at < opening) {
      // Where the leading records break off, the entry itself still plays.
      const uint64_t next = known && known <= opening ? known : opening;
      note_gap(at, next, m_whole_time.time());
      m_file->seek(next);
      continue;
    }
    // The records of the entry go on behind a damaged place, or the place
    // reaches to the end of the entry. Records found inside the record
    // before were hidden by its damaged size: the place begins there.
    uint64_t next = known;
    if (next == 0) {
      next = find_record(previous ? previous + 1 : at + 1, next_opening);
      const bool hidden = previous != 0 && next != 0 && next < at;
      if (hidden)
        m_whole_time = before_previous;
      // Records stamped back end where a record one of them hid begins.
      close_back(hidden ? next : at);
      // The record before may be a place already (its payload did not read
      // back): it ends where the record it hid begins, or that record would
      // be passed over with it.
      if (!note_gap(hidden ? previous : at, next ? next : next_opening, m_whole_time.time()) && hidden)
        shorten_gap(previous, next);
    }
    previous = 0;
    if (next == 0) {
      settle_held(next_opening);
      return next_opening >= m_records_end;
    }
    m_file->seek(next);
  }
}

// Play starts again with no time read: what the load read (the initial
// packets and the last record, behind the records) gives no time to a place.
void s_kvr700_file::rewind() {
  if (m_file)
    m_file->seek(file_header_size);
  m_position = 0;
  m_next_put = 0;
  m_whole_time.reset();
}

void s_kvr700_file::to_end() {
  const uint32_t count = entry_count();
  m_position = count ? count - 1 : 0;
}

void s_kvr700_file::forward(uint32_t n) {
  const uint32_t count = entry_count();
  if (count)
    m_position = uint32_t(std::min<uint64_t>(uint64_t(m_position) + n, count - 1));
}

void s_kvr700_file::back(uint32_t n) {
  if (n == 0)
    return;
  if (int64_t(m_position) - int64_t(n) < 1)
    rewind();
  else
    m_position -= n;
}

// The marks go behind the end block (one is appended at the old end of a
// file that has none), then the end block, then the header that names it;
// each reaches the disk before the next names it. An appended tail that
// cannot be written whole is cut off again, so the file stays as it was.
bool s_kvr700_file::write_back(s_result& result) {
  if (!file_open())
    return note_code(result, code_short_write), false;
  const uint64_t old_size = m_file_size;
  const bool had_end = m_header.end_offset != 0;
  const uint64_t at = had_end ? m_header.end_offset : old_size;
  if (!had_end && m_marks.empty())
    return true;
  const auto failed = [&] {
    if (!had_end)
      m_file->truncate(old_size);
    note_code(result, code_short_write);
    return false;
  };
  if (at + end_block_size > UINT32_MAX)
    return failed();
  s_end_block end = m_end;
  end.flag = 1;
  end.mark_offset = 0;
  if (!m_marks.empty()) {
    end.mark_offset = uint32_t(at + end_block_size);
    s_result saved;
    if (!m_marks.save(saved, *m_file, end.mark_offset))
      return failed();
  }
  const t_end_block_bytes end_bytes = encode_end_block(end);
  m_file->seek(at);
  if (!m_file->write(end_bytes.data(), end_bytes.size()) || !m_file->sync())
    return failed();
  s_file_header header = m_header;
  header.end_offset = uint32_t(at);
  header.reserved = 0;
  const t_file_header_bytes header_bytes = encode_file_header(header);
  m_file->seek(0);
  if (!m_file->write(header_bytes.data(), header_bytes.size()) || !m_file->sync())
    return note_code(result, code_short_write), false;
  m_header = header;
  m_end = end;
  m_file_size = m_file->size();
  return true;
}

void s_kvr700_file::insert_mark(const t_mark& mark) {
  m_marks.insert(mark, int32_t(mark.point.ping_number));
}

void s_kvr700_file::on_mark(const t_mark* mark, void* context) {
  if (auto* store = static_cast<s_proto::i_storage_packets*>(context))
    store->put_data(s_proto::packet_type::rsp1, *mark, int32_t(mark->point.ping_number));
}

} // namespace s_core
