/*
 * Writes the companion mark file of a record file. open creates it fresh with a zero count. Each
 * append writes one checked record at the end and syncs it, then rewrites and syncs the count at
 * the start. m_end and m_count follow only what was fully written, so after a failed append the
 * next one writes over the same place.
 */
#include "devices/recorder/format/s_mark_journal.h"

#include <unistd.h>

#include <cerrno>

#include "devices/recorder/format/record_layout.h"
#include "platform/paths.h"

namespace s_core::s_recorder {

std::wstring mark_journal_path(const std::wstring& record_path) {
  return record_path + L".marks";
}

void remove_mark_journal(const std::wstring& record_path) {
  ::unlink(s_platform::native_path(mark_journal_path(record_path)).c_str());
}

bool s_mark_journal::open(const std::wstring& record_path) {
  if (m_file.is_open() && m_record_path == record_path)
    return true;
  close();
  const std::wstring path = mark_journal_path(record_path);
  if (!m_file.create_new(path)) {
    // A name taken by a leftover companion is removed and created again; any other error ends the
    // open.
    if (m_file.error() != EEXIST)
      return false;
    ::unlink(s_platform::native_path(path).c_str());
    if (!m_file.create_new(path))
      return false;
  }
  uint8_t count[4] = {};
  if (!m_file.write(count, sizeof count) || !m_file.sync()) {
    m_file.close();
    return false;
  }
  m_record_path = record_path;
  m_count = 0;
  m_end = sizeof count;
  return true;
}

bool s_mark_journal::append(const std::wstring& record_path, const t_mark& mark, int32_t key) {
  if (!open(record_path))
    return false;
  t_mark keyed = mark;
  keyed.point.ping_number = uint32_t(key);
  uint32_t size = 0;
  if (!encode_mark_record(keyed, m_buffer, size, e_mark_form::journal))
    return false;
  m_file.seek(m_end);
  if (!m_file.write(m_buffer.data, size) || !m_file.sync()) {
    // A record that did not fully reach the disk is cut off, so the file ends at its last whole
    // record.
    m_file.truncate(m_end);
    return false;
  }
  uint8_t count[4];
  put_u32(count, m_count + 1);
  m_file.seek(0);
  if (!m_file.write(count, sizeof count) || !m_file.sync())
    return false;
  ++m_count;
  m_end += size;
  return true;
}

void s_mark_journal::remove() {
  const std::wstring record_path = m_record_path;
  close();
  if (!record_path.empty())
    remove_mark_journal(record_path);
}

void s_mark_journal::close() {
  m_file.close();
  m_record_path.clear();
  m_count = 0;
  m_end = 0;
}

} // namespace s_core::s_recorder
