#pragma once
#include <cstdint>
#include <string>

#include "devices/recorder/format/s_em_tables.h"
#include "devices/recorder/format/s_io_file.h"
#include "shared/tpl_buff_dynamic_resize.h"

// The marks of a record file that is still being written, kept on the disk
// as they are set, so that a killed program or a power cut does not lose
// them: a companion file beside the record file ("<record file>.marks") that
// holds a mark table as a record file ends with one (u32 count, then the
// mark records, each mark's ping number set to its key), each record with
// its check (s_em_tables, e_mark_form::journal). Each mark is
// appended and reaches the disk before the count that takes it in, so the
// count never claims a record that is not there whole. A reader takes the
// marks from there for a record file without a mark table; the companion
// goes once the record file holds its own table.
namespace s_core::s_recorder {

std::wstring mark_journal_path(const std::wstring& record_path);
// Removes the companion of a record file, if there is one.
void remove_mark_journal(const std::wstring& record_path);

// The writer's side. Not thread-safe: its owner's lock guards it.
class s_mark_journal {
public:
  // Appends the mark under `key` to the companion of `record_path`, made
  // on the first mark (a stale companion of the same name is replaced).
  // False when it cannot be made or written (error_text() says why); the
  // marks appended before stay.
  bool append(const std::wstring& record_path, const t_mark& mark, int32_t key);
  // The record file holds its own table: the companion goes.
  void remove();
  // The record file is left as it is: the companion stays beside it.
  void close();
  std::string error_text() const { return m_file.error_text(); }

private:
  bool open(const std::wstring& record_path);

  s_io_file m_file;
  std::wstring m_record_path; // of the open companion
  uint32_t m_count = 0;
  uint64_t m_end = 0;
  tpl_buff_dynamic_resize<uint8_t> m_buffer;
};

} // namespace s_core::s_recorder
