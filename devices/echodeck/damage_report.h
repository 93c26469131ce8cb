#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devices/echodeck/reader/s_kvr700_file.h"

// What the player tells of the damage a file was read past: in the log, a
// line for each damaged place as it is found (once: a place met again is
// known), for a file cut short, and for each mark left out; and for the
// application's notice, the place found last with how much was skipped in
// all, and where a file cut short ends.
namespace s_core::s_devices {

struct s_damage_report {
  uint32_t places = 0;
  uint32_t offset = 0;  // byte of the file where the place told last begins
  uint32_t seconds = 0; // how far into the recording it lies
  uint32_t skipped = 0; // bytes skipped at all places (at most UINT32_MAX)
  // A file cut short: where it ends (0 for a whole file), and how far into
  // the recording its last record lies.
  uint32_t cut_offset = 0;
  uint32_t cut_seconds = 0;
  // Marks the file counts that could not be read back.
  uint32_t marks_lost = 0;
  // 1 where marks may be lost beyond those counted: the blocks that lead
  // to them are damaged (how many there were is not known).
  uint32_t marks_unread = 0;
};

// The report naming `told` (a place the reader kept), or the first place
// in the file when none is given.
s_damage_report damage_of(const s_kvr700_file& reader, const s_kvr700_file::s_gap* told = nullptr);
// A line for each of `places`.
void log_places(const s_kvr700_file& reader, const std::vector<s_kvr700_file::s_gap>& places,
                const std::wstring& file, const std::wstring& device);
// The line that places beyond those kept go untold.
void log_untold_places(const std::wstring& file, const std::wstring& device);
// A file cut short: where it ends.
void log_cut(const s_kvr700_file& reader, const std::wstring& file, const std::wstring& device);
// A line for each damaged place among the marks, and how many marks were
// lost (or that none could be read).
void log_damaged_marks(const s_kvr700_file& reader, const std::wstring& file, const std::wstring& device);
// The stored index did not hold and was rebuilt.
void log_index_damaged(const std::wstring& file, const std::wstring& device);

} // namespace s_core::s_devices
