// Whether the blocks a header names behind the records are there. A writer
// lays them out one after the other: initial-packet records, the index
// block, the end block (its mark table right behind it). A header whose
// offsets lie past the end of a cut file, or were damaged, names blocks that
// are not there; those offsets are dropped, and the records are found by
// scanning as in a file whose writer never finished it.
#include <algorithm>
#include <vector>

#include "devices/echodeck/reader/s_kvr700_file.h"

namespace s_core {

using namespace s_recorder;

namespace {

// How far from the file's end a moved end block is looked for: past the
// index of the longest recording.
constexpr uint64_t max_end_search = 64ull << 20;

// A file that ends before the end block its header names, while the
// header's offsets keep the order a writer lays the blocks in, was cut
// short. A damaged offset breaks the order, or leaves the end block in the
// file.
bool cut_before_end_block(const s_file_header& h, uint64_t file_size) {
  if (h.end_offset == 0 || uint64_t(h.end_offset) + end_block_size <= file_size)
    return false;
  if (h.index_offset != 0 && h.index_offset >= h.end_offset)
    return false;
  return h.initial_offset == 0 || h.initial_offset < (h.index_offset ? h.index_offset : h.end_offset);
}

} // namespace

// The end block at `at`: flag 1, and a mark table right behind it or none.
bool s_kvr700_file::read_end_block(uint64_t at, s_end_block& end) {
  uint8_t bytes[end_block_size];
  if (at + end_block_size > m_file_size)
    return false;
  m_file->seek(at);
  if (m_file->read(bytes, sizeof bytes) != sizeof bytes)
    return false;
  end = decode_end_block(bytes);
  return end.flag == 1 && (end.mark_offset == 0 || end.mark_offset == at + end_block_size);
}

// Whether the end block at `at` has its mark table right behind it, or
// ends the file without one.
bool s_kvr700_file::end_block_placed(uint64_t at, const s_end_block& end) const {
  const uint64_t behind = at + end_block_size;
  return end.mark_offset == 0 ? behind == m_file_size : end.mark_offset == behind && behind < m_file_size;
}

// Where the index block at `at` ends, when its head reads, its packed
// bytes lie in the file and begin as zlib begins its streams (bytes of
// records a damaged offset points at seldom do; an index the writer could
// not pack, of no bytes, has its end block right behind it, placed as a
// writer leaves it: a record head's sizes and stamp read as an empty index
// and an end block without marks); 0 otherwise. Whether they unpack is for
// the load.
uint64_t s_kvr700_file::index_block_end(uint64_t at) {
  uint8_t head[index_block_head_size + 2];
  if (at < file_header_size || at + sizeof head > m_file_size)
    return 0;
  m_file->seek(at);
  if (m_file->read(head, sizeof head) != sizeof head)
    return 0;
  const uint32_t packed = get_u32(head);
  const uint64_t end = at + index_block_head_size + packed;
  const uint8_t* stream = head + index_block_head_size;
  s_end_block behind;
  const bool begins = packed == 0 ? read_end_block(end, behind) && end_block_placed(end, behind)
                                  : (stream[0] & 0x0F) == 8 && (stream[0] * 256u + stream[1]) % 31 == 0;
  return packed <= get_u32(head + 4) && end <= m_file_size && begins ? end : 0;
}

// Where the header's count of initial records from `at` ends, when each of
// them has a record's head and lies in the file; 0 otherwise.
uint64_t s_kvr700_file::initial_records_end(uint64_t at) {
  if (at < file_header_size || at >= m_file_size)
    return 0;
  for (unsigned i = 0; i < m_header.initial_count; ++i) {
    uint8_t bytes[record_head_size];
    m_file->seek(at);
    if (at + record_head_size > m_file_size || m_file->read(bytes, sizeof bytes) != sizeof bytes)
      return 0;
    const s_record_head head = decode_record_head(bytes);
    at += record_head_size + uint64_t(head.stored_size());
    if (!record_head_valid(head) || at > m_file_size)
      return 0;
  }
  return at;
}

void s_kvr700_file::check_closing_blocks() {
  s_file_header& h = m_header;
  const s_file_header named = h;
  s_end_block end;
  bool end_ok = h.end_offset != 0 && read_end_block(h.end_offset, end);
  // The index ends where the end block begins; initial records end where
  // the index (or else the end block) begins.
  const uint64_t index_end = h.index_offset ? index_block_end(h.index_offset) : 0;
  // An end block no index ends at is believed only where a writer leaves
  // it, with its marks right behind it or the file's end: the bytes of a
  // record head's stamp read as an end block without marks.
  if (end_ok && index_end != h.end_offset && !end_block_placed(h.end_offset, end))
    end_ok = false;
  const bool index_ok = index_end != 0 && (!end_ok || index_end == h.end_offset);
  const uint64_t initial_end = h.initial_offset ? initial_records_end(h.initial_offset) : 0;
  const uint64_t initial_next = index_ok ? h.index_offset : !h.index_offset && end_ok ? h.end_offset : 0;
  // Without a block behind them to end at, they end where the header puts
  // the index (a file cut inside it) or at the file's end: a damaged offset
  // that merely lands on record heads does not.
  const uint64_t initial_bound = initial_next ? initial_next : h.index_offset ? h.index_offset : m_file_size;
  const bool initial_ok = initial_end != 0 && initial_end == initial_bound;
  // A damaged end offset (or one below 100): the end block is where the
  // blocks before it end.
  const uint64_t expected_end = index_ok ? index_end : initial_ok && !h.index_offset ? initial_end : 0;
  // An offset below 100 named one all the same: it was damaged.
  const bool end_named = m_header_read.end_offset != 0;
  if (!end_ok && expected_end != 0 && expected_end <= UINT32_MAX && read_end_block(expected_end, end)) {
    h.end_offset = uint32_t(expected_end);
    end_ok = true;
  }
  // A writer lays the end block behind the index: an index without one was
  // damaged too.
  m_damaged = ((end_named || index_ok) && !end_ok) || (h.index_offset && !index_ok) ||
              (h.initial_offset && !initial_ok);
  m_cut = m_damaged && cut_before_end_block(named, m_file_size);
  if (!end_ok)
    h.end_offset = 0;
  if (!index_ok)
    h.index_offset = 0;
  if (!initial_ok) {
    h.initial_offset = 0;
    h.initial_count = 0;
  }
  if (end_ok)
    m_end = end;
  else if (m_damaged && !m_cut)
    find_moved_end_block(named);
}

// An end block that is not where the header says (a block before it grew
// or shrank, or an offset was damaged) is looked for behind the first block
// the header names inside the file: flag 1 and a mark table named right
// behind it (or, moved with it, named where the header's end block would
// have it), or none and the file's end right behind it. The marks behind
// it are read; the header is left as it was found.
void s_kvr700_file::find_moved_end_block(const s_file_header& named) {
  uint64_t from = m_file_size;
  for (const uint32_t offset : {named.initial_offset, named.index_offset, named.end_offset})
    if (offset >= file_header_size && offset < m_file_size)
      from = std::min<uint64_t>(from, offset);
  if (m_file_size > max_end_search && from < m_file_size - max_end_search)
    from = m_file_size - max_end_search;
  if (from + end_block_size > m_file_size)
    return;
  std::vector<uint8_t> tail(size_t(m_file_size - from));
  m_file->seek(from);
  if (m_file->read(tail.data(), tail.size()) != tail.size())
    return;
  for (uint64_t p = from; p + end_block_size <= m_file_size; ++p) {
    const s_end_block end = decode_end_block(tail.data() + (p - from));
    const bool moved_marks = named.end_offset != 0 && p + end_block_size < m_file_size &&
                             end.mark_offset == uint64_t(named.end_offset) + end_block_size;
    if (end.flag == 1 && (end_block_placed(p, end) || moved_marks)) {
      m_end = end;
      m_end.mark_offset = end.mark_offset ? uint32_t(p + end_block_size) : 0;
      return;
    }
  }
}

} // namespace s_core
