#include "devices/echodeck/marks/mark_write_back.h"

#include <cerrno>

#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/recorder/format/s_io_file.h"
#include "devices/recorder/format/s_mark_journal.h"

namespace s_core::s_devices {

e_write_back write_marks_back(const std::wstring& path, uint8_t sample, const t_keyed_marks& marks,
                              s_result& result) {
  s_recorder::s_io_file file;
  if (!file.open_read_write(path))
    return e_write_back::failed;
  // A file system without advisory locks says so with another error: the
  // marks are written there as they always were.
  if (!file.try_lock() && file.error() == EWOULDBLOCK)
    return e_write_back::busy;
  s_kvr700_file reader;
  if (!reader.open_header(result, file, path))
    return e_write_back::failed;
  reader.select(sample);
  s_result loaded; // damage met while loading is the player's to report, not the write-back's
  reader.load(loaded, nullptr);
  for (const auto& [key, mark] : marks) {
    s_recorder::t_mark keyed = mark;
    keyed.point.ping_number = uint32_t(key);
    reader.insert_mark(keyed);
  }
  const bool written = reader.write_back(result);
  file.close();
  // The file holds the marks its writer kept beside it now.
  if (written)
    s_recorder::remove_mark_journal(path);
  return written ? e_write_back::written : e_write_back::failed;
}

void s_pending_marks::keep(const std::wstring& path, uint8_t sample, const t_keyed_marks& marks) {
  s_file_marks& waiting = m_files[path];
  waiting.sample = sample;
  waiting.marks.insert(waiting.marks.end(), marks.begin(), marks.end());
}

bool s_pending_marks::take(const std::wstring& path, uint8_t& sample, t_keyed_marks& marks) {
  const auto it = m_files.find(path);
  if (it == m_files.end())
    return false;
  sample = it->second.sample;
  marks = std::move(it->second.marks);
  m_files.erase(it);
  return true;
}

std::vector<std::wstring> s_pending_marks::files() const {
  std::vector<std::wstring> out;
  for (const auto& [path, waiting] : m_files)
    out.push_back(path);
  return out;
}

} // namespace s_core::s_devices
