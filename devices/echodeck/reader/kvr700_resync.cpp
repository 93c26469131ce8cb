// Finding the records again behind a damaged record head: the next place
// that holds a head as the writer lays it, followed by another (or by the
// end of the records), or a packed record whose payload unpacks whole.
#include <algorithm>

#include "devices/echodeck/reader/s_kvr700_file.h"

namespace s_core {

using namespace s_recorder;

namespace {

constexpr uint32_t search_window = 65536;

bool type_letter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// Every check the format fixes: the marker and the zero byte, a packing
// flag of 0 or 1 with a packed size only when packed, a payload that is not
// empty and within the cap, no larger packed than raw, a type whose first
// three letters are capitals or digits (the fourth of an echo line is its
// channel), a stamp a clock can have given, and the whole record before
// `bound`. A payload cut in behind a head's first bytes leaves it failing
// one of them.
bool s_kvr700_file::strict_head(const uint8_t* bytes, uint64_t at, uint64_t bound, uint64_t& end) {
  const s_record_head head = decode_record_head(bytes);
  if (!record_head_valid(head) || head.packed > 1 || (!head.packed && head.packed_size != 0) ||
      head.timestamp > s_record_clock::max_stamp)
    return false;
  for (int shift = 8; shift < 32; shift += 8)
    if (!type_letter(uint8_t(head.type >> shift)))
      return false;
  end = at + record_head_size + uint64_t(head.stored_size());
  return end <= bound;
}

uint64_t s_kvr700_file::find_record(uint64_t from, uint64_t bound, const t_load_watch& watch) {
  std::vector<uint8_t> window;
  for (uint64_t at = from; at + record_head_size <= bound;) {
    const uint64_t want = std::min<uint64_t>(search_window + record_head_size, bound - at);
    window.resize(size_t(want));
    m_file->seek(at);
    if (m_file->read(window.data(), window.size()) != window.size())
      return 0;
    if (watch && !watch(at, bound))
      return 0;
    const uint64_t last = at + want - record_head_size;
    for (uint64_t p = at; p <= last; ++p) {
      const uint8_t* bytes = window.data() + (p - at);
      uint64_t end = 0;
      if (bytes[0] != record_marker || bytes[1] != 0 || !strict_head(bytes, p, bound, end))
        continue;
      if (end + record_head_size > bound)
        return p;
      uint8_t next[record_head_size];
      uint64_t next_end = 0;
      m_file->seek(end);
      // The next head may run past the bound: the file ends inside its
      // record.
      if (m_file->read(next, sizeof next) == sizeof next && strict_head(next, end, UINT64_MAX, next_end))
        return p;
      // Damage right behind a record leaves none to follow it: a packed
      // one still shows itself a record when its payload unpacks whole.
      if (bytes[3] == 1 && packed_payload_reads(p))
        return p;
    }
    at = last + 1;
  }
  return 0;
}

bool s_kvr700_file::packed_payload_reads(uint64_t at) {
  uint8_t bytes[record_head_size];
  m_file->seek(at);
  return m_file->read(bytes, sizeof bytes) == sizeof bytes && read_payload(decode_record_head(bytes));
}

bool s_kvr700_file::note_gap(uint64_t at, uint64_t next, uint64_t last_time) {
  const auto it = std::lower_bound(m_gaps.begin(), m_gaps.end(), at,
                                   [](const s_gap& g, uint64_t offset) { return g.at < offset; });
  if ((it != m_gaps.end() && it->at == at) || next <= at)
    return false;
  if (m_gaps.size() >= max_gaps) {
    m_gaps_overflowed = true;
    return false;
  }
  const s_gap gap{at, next - at, last_time};
  m_gaps.insert(it, gap);
  m_new_gaps.push_back(gap);
  ++m_gap_count;
  m_skipped += gap.skipped;
  return true;
}

void s_kvr700_file::shorten_gap(uint64_t at, uint64_t next) {
  const auto it = std::lower_bound(m_gaps.begin(), m_gaps.end(), at,
                                   [](const s_gap& g, uint64_t offset) { return g.at < offset; });
  if (it == m_gaps.end() || it->at != at || next <= at || next >= at + it->skipped)
    return;
  m_skipped -= it->skipped - (next - at);
  it->skipped = next - at;
}

void s_kvr700_file::forget_gaps() {
  m_gaps.clear();
  m_new_gaps.clear();
  m_gap_count = 0;
  m_skipped = 0;
  m_gaps_overflowed = false;
}

uint64_t s_kvr700_file::gap_end(uint64_t at) const {
  // Places may overlap (one found inside another by a later look): the
  // furthest end of those that hold `at`.
  uint64_t end = 0;
  for (auto it = std::upper_bound(m_gaps.begin(), m_gaps.end(), at,
                                  [](uint64_t offset, const s_gap&g) { return offset < g.at; });
       it != m_gaps.begin();) {
    --it;
    if (at < it->at + it->skipped)
      end = std::max(end, it->at + it->skipped);
  }
  return end;
}

} // namespace s_core
