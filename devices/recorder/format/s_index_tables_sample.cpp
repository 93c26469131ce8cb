/*
 * Keeps one entry table per tracked sample id and converts the tables to and from their archive
 * form. A table must be made by add_table before add_entry can fill it. archive_size gives the
 * byte count that archive then writes. read rebuilds the map from a buffer until it meets the
 * all-zero closing head.
 */
#include "devices/recorder/format/s_index_tables_sample.h"

namespace s_core::s_recorder {
namespace {

constexpr uint64_t table_head_size = 6;

uint64_t entry_size(uint8_t flags) {
  // An entry is its u32 offset, plus a u64 timestamp when the times bit is set: 12 bytes, else 4.
  return (flags & s_index_tables_sample::flag_times) ? 12 : 4;
}

} // namespace

void s_index_tables_sample::add_table(uint8_t sample_id, bool times) {
  s_index_table t;
  t.sample_id = sample_id;
  t.flags = times ? flag_times : 0;
  m_tables.try_emplace(sample_id, std::move(t));
}

void s_index_tables_sample::add_entry(uint8_t sample_id, uint64_t timestamp, uint32_t offset) {
  const auto it = m_tables.find(sample_id);
  if (it != m_tables.end())
    it->second.entries.push_back({timestamp, offset});
}

void s_index_tables_sample::clear() {
  for (auto& [id, t] : m_tables)
    t.entries.clear();
}

const s_index_table* s_index_tables_sample::table(uint8_t sample_id) const {
  const auto it = m_tables.find(sample_id);
  return it == m_tables.end() ? nullptr : &it->second;
}

uint64_t s_index_tables_sample::archive_size() const {
  uint64_t n = table_head_size; // the closing head
  for (const auto& [id, t] : m_tables)
    n += table_head_size + t.entries.size() * entry_size(t.flags);
  return n;
}

bool s_index_tables_sample::archive(s_proto::s_archive& ar) {
  using namespace s_proto;
  if (ar.mode == archive_read)
    return read(ar);
  // Measuring and writing go through the same calls, so the measured size matches what is written;
  // the map yields tables in ascending sample id.
  for (auto& [id, t] : m_tables) {
    auto count = static_cast<uint32_t>(t.entries.size());
    archive_value(ar, count);
    archive_value(ar, t.sample_id);
    archive_value(ar, t.flags);
    for (s_index_entry& e : t.entries) {
      archive_value(ar, e.offset);
      if (t.has_times())
        archive_value(ar, e.timestamp);
    }
  }
  uint32_t zero_count = 0;
  uint8_t zero_id = 0, zero_flags = 0;
  archive_value(ar, zero_count);
  archive_value(ar, zero_id);
  archive_value(ar, zero_flags);
  return true;
}

bool s_index_tables_sample::read(s_proto::s_archive& ar) {
  using namespace s_proto;
  for (;;) {
    if (!archive_fits(ar, table_head_size))
      return false;
    uint32_t count = 0;
    s_index_table t;
    archive_value(ar, count);
    archive_value(ar, t.sample_id);
    archive_value(ar, t.flags);
    // A table with no entries under sample id 0 and flags 0 reads as the closing head, so reading
    // stops there.
    if (count == 0 && t.sample_id == 0 && t.flags == 0)
      return true;
    // The count comes from the file: it must fit what is left before it
    // sizes anything.
    if (!archive_fits(ar, count * entry_size(t.flags)))
      return false;
    t.entries.resize(count);
    for (s_index_entry& e : t.entries) {
      e.timestamp = 0;
      archive_value(ar, e.offset);
      if (t.has_times())
        archive_value(ar, e.timestamp);
    }
    m_tables[t.sample_id] = std::move(t);
  }
}

} // namespace s_core::s_recorder
