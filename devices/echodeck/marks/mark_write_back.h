#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "devices/recorder/format/s_em_tables.h"
#include "shared/s_result.h"

namespace s_core::s_devices {

using t_keyed_marks = std::vector<std::pair<int32_t, s_recorder::t_mark>>;

// What became of a write-back.
enum class e_write_back : uint8_t {
  written, // the marks are in the file
  busy,    // another writer holds the file (it is being recorded): nothing was written
  failed,  // the file could not be opened or written; the result has the code
};

// Writes marks set during playback into the record file at `path`: the
// marks the file holds now (a recorder that finished it meanwhile wrote its
// own) together with `marks`, a later one of the same point replacing an
// earlier one. The file is left alone while another writer holds its
// advisory lock.
e_write_back write_marks_back(const std::wstring& path, uint8_t sample, const t_keyed_marks& marks,
                              s_result& result);

// Marks that wait for their file to be free, file by file. Not thread-safe:
// its owner's lock guards it.
class s_pending_marks {
public:
  // Keeps `marks` for the file (after those already waiting for it).
  void keep(const std::wstring& path, uint8_t sample, const t_keyed_marks& marks);
  // The marks waiting for the file, taken out of the list; false when none.
  bool take(const std::wstring& path, uint8_t& sample, t_keyed_marks& marks);
  std::vector<std::wstring> files() const;
  bool empty() const { return m_files.empty(); }

private:
  struct s_file_marks {
    uint8_t sample = 0;
    t_keyed_marks marks;
  };
  std::map<std::wstring, s_file_marks> m_files;
};

} // namespace s_core::s_devices
