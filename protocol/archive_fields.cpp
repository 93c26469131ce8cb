/*
 * Writes and reads the restore table: a count byte, then 12-byte rows of start, count, step and
 * reserved.
 */
#include "protocol/archive_fields.h"

#include <algorithm>

namespace s_core::s_proto {
namespace {

constexpr uint32_t row_bytes = 12;

void archive_row(s_archive& ar, s_sounder::s_restore_echodata_row& row) {
  archive_value(ar, row.start);
  archive_value(ar, row.count);
  archive_value(ar, row.step);
  archive_value(ar, row.reserved);
}

} // namespace

void archive_restore_table(s_archive& ar, s_sounder::s_table_restore_echodata& table) {
  if (ar.mode != archive_read) {
    // A table without rows writes a count of 0.
    uint8_t count = table.rows ? table.count : 0;
    archive_value(ar, count);
    for (uint8_t i = 0; i < count; ++i)
      archive_row(ar, table.rows[i]);
    return;
  }
  uint8_t count = 0;
  archive_value(ar, count);
  // For example, a count of 5 with 30 bytes left gives room for 2, so only 2 rows are kept.
  const uint32_t room = ar.limit > ar.pos ? (ar.limit - ar.pos) / row_bytes : 0;
  const auto present = static_cast<uint8_t>(std::min<uint32_t>(count, room));
  if (!table.resize(present)) {
    // When resizing fails, the present rows are skipped so that later fields stay aligned.
    ar.pos += present * row_bytes;
    return;
  }
  for (uint8_t i = 0; i < present; ++i)
    archive_row(ar, table.rows[i]);
}

} // namespace s_core::s_proto
