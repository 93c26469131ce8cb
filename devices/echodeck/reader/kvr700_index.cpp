// The index of the selected sample, as stored or rebuilt by scanning, and
// the initial packets behind the records.
#include <algorithm>

#include "devices/echodeck/reader/kvr700_result.h"
#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/recorder/format/record_packing.h"
#include "shared/packet_types.h"

namespace s_core {

using namespace s_recorder;

namespace {

// The most index bytes a file of `size` bytes can need: a head for every
// sample id and the closing head, and twelve bytes for each record (every
// record takes a head and at least one payload byte).
uint64_t max_index_size(uint64_t size) {
  return 6 * 257 + 12 * (size / (record_head_size + 1));
}

// Scanning reads the heads through a window whose size follows the records:
// twice the bytes the last window held heads in, so a run of small records
// is read 64 KiB at a time and a large record costs a read of a few hundred
// bytes, never its payload.
constexpr uint32_t min_window = 256;
constexpr uint32_t max_window = 65536;

// How far into a file without initial-packet records its leading
// configurations are looked for.
constexpr unsigned max_leading_records = 256;

} // namespace

// A stored index that does not hold is damage to tell: a header that names
// none (a file without index tables) is rebuilt quietly.
bool s_kvr700_file::load_index(const t_load_watch& watch) {
  m_index_damaged = false;
  if (!m_damaged) {
    if (load_stored_index() && stored_index_holds()) {
      m_records_end = first_block();
      return true;
    }
    m_index_damaged = m_header.index_offset != 0;
  }
  return rebuild_index(watch);
}

// An index that unpacks may still lie. Each entry of the chosen sample must
// lie behind the one before (and not earlier in time, when the table keeps
// times), inside the records, where a record head of that sample begins
// stamped no further back than the records allow: playing it then never
// runs back nor past the records. A head damaged
// past its first bytes is the record's damage, which play reads past.
bool s_kvr700_file::stored_index_holds() {
  const s_index_table* table = m_index.table(m_sample);
  if (!table)
    return true;
  const uint64_t end = first_block();
  uint64_t previous = 0, previous_time = 0, previous_stamp = 0;
  for (const s_index_entry& e : table->entries) {
    if (e.offset < file_header_size || e.offset <= previous || e.offset + record_head_size > end ||
        (table->has_times() && e.timestamp < previous_time))
      return false;
    previous = e.offset;
    previous_time = e.timestamp;
    uint8_t bytes[record_head_size];
    m_file->seek(e.offset);
    if (m_file->read(bytes, sizeof bytes) != sizeof bytes)
      return false;
    const s_record_head head = decode_record_head(bytes);
    if (head.marker != record_marker || head.zero != 0 || head.sample != int8_t(m_sample) ||
        head.timestamp + s_record_clock::max_back < previous_stamp)
      return false;
    previous_stamp = std::max(previous_stamp, head.timestamp);
  }
  return true;
}

// The index block as the writer stored it, when all of it reads back: the
// packed tables within the closing blocks, unpacking to exactly the raw
// size, which is bounded by the file's size before anything is allocated.
// Anything less and the index is rebuilt.
bool s_kvr700_file::load_stored_index() {
  const uint64_t bound = m_header.end_offset ? m_header.end_offset : m_file_size;
  const uint64_t at = m_header.index_offset;
  if (at == 0 || at + index_block_head_size > bound)
    return false;
  m_file->seek(at);
  uint8_t head[index_block_head_size];
  if (m_file->read(head, sizeof head) != sizeof head)
    return false;
  const uint32_t packed = get_u32(head);
  const uint32_t raw = get_u32(head + 4);
  if (packed == 0 || packed > raw || at + index_block_head_size + packed > bound ||
      raw > max_index_size(m_file_size))
    return false;
  if (!m_packed.resize(packed, 0) || !m_raw.resize(raw, 0) || m_file->read(m_packed.data, packed) != packed ||
      !unpack_bytes(m_packed.data, packed, m_raw.data, raw))
    return false;
  s_proto::s_archive ar{m_raw.data, 0, raw, s_proto::archive_read};
  if (m_index.archive(ar))
    return true;
  m_index.drop_tables();
  return false;
}

// Every record from offset 40 up to the first block behind the records (or
// the end of the file when none is named, as in a file whose writer never
// finished it), as far as the records are whole. At a head that is not a
// record's the scan goes on at the next sound one and keeps the place as
// damaged; where none follows (a record cut short) it ends quietly. The
// watch hears of each window read.
bool s_kvr700_file::rebuild_index(const t_load_watch& watch) {
  m_index.drop_tables();
  m_index.add_table(m_sample, true);
  const uint64_t bound = first_block();
  uint64_t offset = file_header_size;
  s_record_clock clock, before_previous; // the time, and as it was before the record read last
  uint64_t previous = 0;                 // the record read last
  bool entry = false;                    // it opens an entry
  uint64_t entry_stamp = 0;
  uint64_t back_from = 0; // where records began to run back in time
  m_records_end = offset;
  if (!m_raw.resize(max_window, 0))
    return true;
  uint64_t window_at = 0;
  uint32_t window_size = 0;
  uint64_t heads_end = 0; // behind the last head read from the window
  uint64_t want = min_window;
  while (offset + record_head_size <= bound && offset <= UINT32_MAX) {
    if (offset < window_at || offset + record_head_size > window_at + window_size) {
      if (window_size)
        want = std::clamp<uint64_t>(2 * (heads_end - window_at), min_window, max_window);
      m_file->seek(offset);
      window_at = offset;
      window_size = uint32_t(m_file->read(m_raw.data, size_t(std::min(want, bound - offset))));
      if (watch && !watch(offset, bound)) {
        m_index.drop_tables();
        return false;
      }
      if (window_size < record_head_size)
        break;
    }
    const uint8_t* bytes = m_raw.data + (offset - window_at);
    const s_record_head head = decode_record_head(bytes);
    heads_end = offset + record_head_size;
    uint64_t end = 0;
    const bool sound = strict_head(bytes, offset, bound, end);
    // Records stamped back in time from the records before them were moved
    // there (blocks of the file swapped, or the initial records behind the
    // records): they are a place, never the next seconds.
    const bool back =
        sound && clock.agreed() && head.timestamp + s_record_clock::max_back < clock.confirmed();
    if (back_from != 0 && sound && !back) {
      note_gap(back_from, offset, clock.time());
      back_from = 0;
    }
    if (back) {
      if (entry)
        m_index.add_entry(m_sample, entry_stamp, uint32_t(previous));
      entry = false;
      back_from = back_from ? back_from : offset;
      previous = offset;
      before_previous = clock;
      offset = end;
      continue;
    }
    if (!sound) {
      // A damaged head: the records go on behind it, or the file ends in
      // a record cut short. Records found inside the record before were
      // hidden by a damaged size: the place begins there.
      const uint64_t next = find_record(previous ? previous + 1 : offset + 1, bound, watch);
      if (next == 0)
        break;
      // A record whose size hid others is damage: its stamp tells nothing.
      const bool hidden = previous != 0 && next < offset;
      if (hidden)
        clock = before_previous;
      // Records stamped back end where a record one of them hid begins.
      if (back_from != 0)
        note_gap(back_from, hidden ? next : offset, clock.time());
      back_from = 0;
      if (!hidden && entry)
        m_index.add_entry(m_sample, entry_stamp, uint32_t(previous));
      note_gap(hidden ? previous : offset, next, clock.time());
      entry = false;
      previous = 0;
      offset = next;
      window_size = 0;
      continue;
    }
    if (entry)
      m_index.add_entry(m_sample, entry_stamp, uint32_t(previous));
    // An entry is kept once the record behind it shows where it ends.
    entry = uint8_t(head.sample) == m_sample;
    entry_stamp = head.timestamp;
    previous = offset;
    before_previous = clock;
    clock.read(head.timestamp);
    // The initial records a scan may read behind the records are older.
    if (clock.agreed())
      m_last_time = std::max(m_last_time, clock.time());
    offset = end;
  }
  if (entry)
    m_index.add_entry(m_sample, entry_stamp, uint32_t(previous));
  if (back_from != 0)
    note_gap(back_from, offset, clock.time());
  m_records_end = offset;
  return true;
}

// The kept packets of the recording's start, as many as the header counts.
// A damaged one is reported and passed over; one whose head is not a
// record's ends them.
void s_kvr700_file::load_initial_packets(s_result& result, s_proto::i_storage_packets* store) {
  if (m_header.initial_offset == 0 || m_header.initial_offset >= m_file_size)
    return;
  m_file->seek(m_header.initial_offset);
  for (unsigned i = 0; i < m_header.initial_count; ++i) {
    s_proto::i_packet* packet = nullptr;
    s_result read;
    const e_record got = read_record(read, m_file_size, packet);
    if (packet) {
      if (store)
        store->put_packet(packet);
      packet->release();
      continue;
    }
    note_code(result, read.code ? read.code : code_bad_initial);
    if (got == e_record::broken)
      return;
  }
}

// The configurations a writer puts first into every file, published from
// the records before the first entry of the selected sample (at most the
// first few hundred records) when the file has no initial-packet records
// behind its records. Only their heads are read on the way.
void s_kvr700_file::load_leading_configuration(s_result& result, s_proto::i_storage_packets* store) {
  if (m_header.initial_offset != 0 || !store)
    return;
  uint64_t at = file_header_size;
  for (unsigned n = 0; n < max_leading_records && at + record_head_size <= m_records_end; ++n) {
    uint8_t bytes[record_head_size];
    m_file->seek(at);
    if (m_file->read(bytes, sizeof bytes) != sizeof bytes)
      return;
    const s_record_head head = decode_record_head(bytes);
    const uint64_t next = at + record_head_size + uint64_t(head.stored_size());
    if (!record_head_valid(head) || next > m_records_end || head.sample == int8_t(m_sample))
      return;
    if (head.type == s_proto::packet_type::cfs1.code) {
      m_file->seek(at);
      s_proto::i_packet* packet = nullptr;
      s_result read;
      read_record(read, m_records_end, packet);
      if (packet) {
        store->put_packet(packet);
        packet->release();
      } else {
        note_code(result, read.code ? read.code : code_bad_initial);
      }
    }
    at = next;
  }
}

} // namespace s_core
