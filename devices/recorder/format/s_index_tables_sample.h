#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "shared/s_archive.h"

// Where each index entry of a tracked sample begins: one table per sample id,
// each entry the offset of the record that opens it and, when the table
// carries times, that record's timestamp.
//
// Archive form, tables in ascending sample id: a 6-byte head {u32 entry
// count, u8 sample id, u8 flags (bit 0: times)}, then per entry a u32 offset
// and, with times, a u64 timestamp; closed by six zero bytes.
namespace s_core::s_recorder {

struct s_index_entry {
  uint64_t timestamp;
  uint32_t offset;

  bool operator==(const s_index_entry&) const = default;
};

struct s_index_table {
  uint8_t sample_id = 0;
  uint8_t flags = 0;
  std::vector<s_index_entry> entries;

  bool has_times() const { return (flags & 1) != 0; }
};

class s_index_tables_sample {
public:
  static constexpr uint8_t flag_times = 1;

  // Creates the table of a sample once; a later call for the same id keeps
  // the first one's times flag.
  void add_table(uint8_t sample_id, bool times);
  // Ignored when the sample has no table.
  void add_entry(uint8_t sample_id, uint64_t timestamp, uint32_t offset);
  // Empties every table and keeps the tables.
  void clear();
  // Drops the tables themselves.
  void drop_tables() { m_tables.clear(); }

  bool has_tables() const { return !m_tables.empty(); }
  const s_index_table* table(uint8_t sample_id) const;
  const std::map<uint8_t, s_index_table>& tables() const { return m_tables; }

  // Bytes of the archive form, in 64 bits: a long recording's index may not
  // fit an archive's 32-bit limit, and its writer must know before it tries.
  uint64_t archive_size() const;

  // Measures or writes the archive form (true), or reads one (tables found
  // in it replace those of the same id). A read is false when a table runs
  // past the limit or the closing head is missing; what was read before
  // stays.
  bool archive(s_proto::s_archive& ar);

private:
  bool read(s_proto::s_archive& ar);

  std::map<uint8_t, s_index_table> m_tables;
};

} // namespace s_core::s_recorder
