// How long a recording whose writer never finished it lasted: its header
// holds no stop time, so the span is taken from the time stamps of its
// records.
#include <algorithm>
#include <vector>

#include "devices/echodeck/reader/s_kvr700_file.h"
#include "shared/packet_types.h"

namespace s_core {

using namespace s_recorder;

namespace {

// The first entry is looked for among this many records from the start.
constexpr unsigned max_first_records = 256;
// A recording longer than this is not believed.
constexpr uint64_t max_span = 100ull * 86400 * 31;
// Bytes from the end of the records looked through first for the last one.
constexpr uint64_t short_tail = 65536;

} // namespace

// The first record that opens an entry (the first line or fix; the
// configurations kept before the start carry older stamps), and the last
// record, which a writer's records end with: found from the end of the
// records (of the file, when no block follows them) as the record that ends
// exactly there and reads back whole.
bool s_kvr700_file::recorded_span(uint64_t& first, uint64_t& last) {
  if (!file_open())
    return false;
  bool found = false;
  uint64_t at = file_header_size;
  for (unsigned n = 0; n < max_first_records && !found && at + record_head_size <= m_records_end; ++n) {
    uint8_t bytes[record_head_size];
    m_file->seek(at);
    if (m_file->read(bytes, sizeof bytes) != sizeof bytes)
      return false;
    const s_record_head head = decode_record_head(bytes);
    if (!record_head_valid(head))
      break;
    found = head.sample > 0;
    first = head.timestamp;
    at += record_head_size + uint64_t(head.stored_size());
  }
  // A damaged head among the first records: the first entry the load found.
  if (!found && m_first_time != 0) {
    first = m_first_time;
    found = true;
  }
  if (!found)
    return false;

  // The last record is mostly short: a short tail is read first.
  for (const uint64_t reach : {uint64_t(short_tail), uint64_t(max_record_payload) + record_head_size})
    if (last_record_time(first, reach, last))
      return true;
  return false;
}

// The last record of what was recorded within `reach` of the end of the
// records: the record that ends exactly there and reads back whole, stamped
// no earlier than `first`; where that is a configuration (an initial packet
// a scan met behind the records, or one written when it first came, stamped
// when it came), the record that ends where it begins, and so on back.
bool s_kvr700_file::last_record_time(uint64_t first, uint64_t reach, uint64_t& last) {
  uint64_t end = m_records_end;
  const uint64_t from = std::max<uint64_t>(file_header_size, end > reach ? end - reach : 0);
  if (end < from + record_head_size)
    return false;
  std::vector<uint8_t> tail(size_t(end - from));
  m_file->seek(from);
  if (m_file->read(tail.data(), tail.size()) != tail.size())
    return false;
  for (uint64_t p = end - record_head_size + 1; p-- > from;) {
    const s_record_head head = decode_record_head(tail.data() + (p - from));
    const bool recorded = head.type != s_proto::packet_type::cfs1.code;
    if (!record_head_valid(head) || p + record_head_size + head.stored_size() != end ||
        (recorded && (head.timestamp < first || head.timestamp - first > max_span)))
      continue;
    // A head that only looks like one inside a payload does not read back.
    m_file->seek(p);
    s_result read;
    s_proto::i_packet* packet = nullptr;
    read_record(read, end, packet);
    if (!packet)
      continue;
    packet->release();
    if (!recorded) {
      end = p;
      p = end - record_head_size + 1;
      if (end < from + record_head_size)
        return false;
      continue;
    }
    last = head.timestamp;
    return true;
  }
  return false;
}

} // namespace s_core
