#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "devices/recorder/format/s_io_file.h"
#include "shared/fourcc.h"
#include "shared/s_data_sounder.h"
#include "shared/s_result.h"
#include "shared/tpl_buff_dynamic_resize.h"

// The marks an operator set on echo lines, grouped by a key (the position of
// the echo line within the record file), and their form as the last block of
// a record file:
//   u32 count N, then N records {u32 "RSP1", u32 payload size, u32 1,
//   the mark's archive form}, keys ascending, each key's marks in order.
// A mark's key is not stored: a mark is kept with its ping number set to its
// key, and a loaded mark goes under its ping number.
//
// The marks a recorder keeps beside a file it writes (s_mark_journal) are
// this program's own: there each record carries a check, its third word 2
// and a CRC-32 of its head and archive form behind the archive form, so a
// damaged mark is found and left out while the others are kept. Records
// with the third word 1 (the table's form, and older companions) are read
// as they stand.
namespace s_core::s_recorder {

using t_mark = s_data::s_request_set_point_struct;

// A mark record whose head is not {size <= 100000, third word 1}, or whose
// payload could not be read at all.
constexpr uint32_t code_bad_mark = fourcc("NPEM");
// A companion that does not read as its writer leaves it: a damaged place
// among its records, or a count its records cannot hold.
constexpr uint32_t code_bad_journal = fourcc("JPEM");
constexpr uint32_t mark_record_head_size = 12;
constexpr uint32_t max_mark_payload = 100000;
constexpr uint32_t mark_check_size = 4;

// Where a table of marks lies: behind a record file's end block, or in the
// companion a recorder keeps beside a file it writes (checked records).
enum class e_mark_form : uint8_t { file_table, journal };

// A mark's record as the form holds it (head, archive form and, in a
// companion, the check), into `buffer`; `size` is its length. False when the
// buffer cannot grow.
bool encode_mark_record(const t_mark& m, tpl_buff_dynamic_resize<uint8_t>& buffer, uint32_t& size,
                        e_mark_form form = e_mark_form::file_table);

// Receives the marks of one key during a replay.
class i_em_tables_listener {
public:
  virtual void on_mark(const t_mark* mark, void* context) = 0;

protected:
  ~i_em_tables_listener() = default;
};

// Inserts arrive on the packet store's dispatcher thread, replays on a
// player's thread, loads, saves and clears on the application's thread: one
// lock guards the table. Lock order: the table's lock comes after the lock of
// whoever owns the table (a record writer, a player); nothing is called while
// it is held, and a replay calls its listener only after letting it go.
class s_em_tables {
public:
  // Under key k: a mark of the same channel (device id, index, word) whose
  // stored ping number equals m's ping number is overwritten by m; otherwise
  // a copy of m with its ping number set to k is appended. Sets the changed
  // flag.
  void insert(const t_mark& m, int32_t key);
  // Drops every mark; the table counts as changed when it held any.
  void clear();
  // Calls the listener once per mark of the key, in insertion order, with
  // copies taken under the lock.
  void replay(int32_t key, i_em_tables_listener* listener, void* context);

  // Replaces the content with the table stored at `offset`. On failure the
  // result gets the code (end of file, short read, bad mark record) and the
  // marks read before it stay. A table that counts more than `max_marks`
  // marks (a file has no more marks than lines to put them on) gives its
  // first `max_marks` and the bad-mark code.
  //
  // A companion (journal form, from `offset` 0) is read past its damage:
  // behind a record that does not read back the marks go on at the next
  // place that holds a record whose check holds; its count is only a claim
  // (a killed writer leaves it a mark behind). Damage gives the companion's
  // own code; a mark record cut off by the end of the file behind the
  // marks counted is what a killed writer leaves, and is no damage.
  //
  // `damaged` (when given) gets the byte of each damaged place (of each
  // record left out, in a table); `lost` the marks the file counted that
  // were not read: those the count claims beyond the marks read, or where
  // the count cannot be believed, one a damaged place. The changed flag is
  // cleared.
  bool load(s_result& result, s_io_file& file, uint64_t offset, uint32_t max_marks = UINT32_MAX,
            e_mark_form form = e_mark_form::file_table, std::vector<uint64_t>* damaged = nullptr,
            uint32_t* lost = nullptr);
  // Writes the table at `offset`; the changed flag is cleared only when all
  // of it was written. A failed write gives the short-write code.
  bool save(s_result& result, s_io_file& file, uint64_t offset);

  bool empty() const;
  bool changed() const;
  // Every mark with its key, keys ascending, for callers that show them.
  std::vector<std::pair<int32_t, t_mark>> marks() const;

private:
  // False when it took the place of a mark on the same point.
  bool insert_locked(const t_mark& m, int32_t key);
  bool load_locked(s_result& result, s_io_file& file, uint64_t offset, uint32_t max_marks,
                   std::vector<uint64_t>* damaged, uint32_t* lost);
  bool load_journal_locked(s_result& result, s_io_file& file, uint32_t max_marks,
                           std::vector<uint64_t>* damaged, uint32_t* lost);
  // The checked mark record at `at` of `bytes` (`n` of them), when its
  // check holds: its size, or 0.
  static uint32_t checked_record_at(const uint8_t* bytes, uint64_t n, uint64_t at);

  mutable std::mutex m_lock; // guards what follows
  std::map<int32_t, std::vector<t_mark>> m_marks;
  tpl_buff_dynamic_resize<uint8_t> m_buffer;
  bool m_changed = false;
};

} // namespace s_core::s_recorder
