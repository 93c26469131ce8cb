#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "panelset/echogram/s_echo_index_table.h"
#include "shared/export.h"

namespace s_core::s_gui {

// What a full queue does with the next committed line.
enum class e_full_queue : uint8_t {
  drop_newest,      // refused until the drawer has taken the queued lines
  overwrite_oldest, // stored; the queue always holds the newest lines
};

// The hand-over of echogram columns from the thread that writes echo lines
// to the UI thread that draws them. The writer fills the current line
// (palette indices, through the index table) and commits it; the ping
// filter turns it into a column, stored as line number n in slot
// n mod capacity. The drawer takes the lines committed since its last take,
// copied out, so it never reads a slot while one is written: no line is torn
// or reordered, and the cost of a line does not depend on the capacity.
//
// Lock: m_lock guards all state. Every operation holds it for a bounded copy
// (one line, or the lines taken) and calls nothing while holding it, so it
// is a leaf: no other lock is ever taken under it.
class KVR_EXPORT s_echo_column_queue {
public:
  // What take() hands over: `count` lines numbered first .. first + count - 1
  // (oldest first), `end` the number the next line will get; `cleared` when
  // clear() (or a new line length) came before them.
  struct s_taken {
    bool cleared = false;
    int64_t first = 0;
    uint32_t count = 0;
    int64_t end = 0;
  };

  explicit s_echo_column_queue(e_full_queue full) : m_full(full) {}

  // Drawer's side ---------------------------------------------------------
  // A new line length starts afresh: every slot and the current line zero,
  // the filter's previous lines 1, queued lines dropped, a clear reported.
  // A new capacity alone keeps the newest lines under their numbers and has
  // the next take hand over every slot (a drawer mirroring the slots in a
  // texture uploads them all). Values that are not positive are refused.
  bool reshape(int capacity, int line_length);
  // The next take hands over every line held again: the drawer's copy of
  // them was let go, and the texture it makes comes cleared, so slots of
  // lines that never were need no upload (the views a start makes would
  // each upload their whole ring of them in the first frame).
  void rewind();
  void set_index_table(const s_echo_index_table& table);
  uint32_t capacity();
  uint32_t line_length();
  // Copies the lines not taken yet (at most the capacity: the newest) into
  // `columns`, line_length() bytes each, oldest first.
  s_taken take(std::vector<uint8_t>& columns);
  // Whether a take would hand over a line or a clear.
  bool has_news();

  // Any thread --------------------------------------------------------------
  // Zeroes every slot, drops the queued lines and reports a clear.
  void clear();
  void set_ping_filter(int filter);

  // Writer's side -------------------------------------------------------------
  // Offsets and counts are cut to the line.
  void put_line(const uint16_t* values, int count);
  void put_line_part(int offset, const uint16_t* values, int count);
  // Writes the byte level - 128 (mod 256).
  void fill_line_part(int offset, int8_t level, int count);
  void clear_line();
  // False when a drop_newest queue is full: the line is dropped and the
  // filter's previous lines stay as they were.
  bool commit_line();
  // A column of `index` throughout becomes the newest, past the ping filter:
  // the current line and the filter's previous lines stay as they were.
  // False when a drop_newest queue is full.
  bool commit_fill(uint8_t index);

private:
  uint8_t* slot(int64_t line);
  // Whether the next committed line has a slot; with m_lock held.
  bool has_room() const;
  void write_indices(uint32_t offset, const uint16_t* values, uint32_t count);
  // The rows [offset, offset + count) cut to the line; false when empty.
  bool cut(int offset, int count, uint32_t& from, uint32_t& rows) const;
  void filter_into(uint8_t* column);

  // The slots come zeroed from calloc, which leaves a large block's pages to
  // the system until lines are written into them: a queue as wide as its
  // ring costs its memory as its lines come, not all at once when the views
  // are made (a start makes a dozen or more).
  struct s_free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  using t_slots = std::unique_ptr<uint8_t[], s_free>;

  const e_full_queue m_full;
  std::mutex m_lock; // guards what follows; a leaf
  uint32_t m_capacity = 0;
  uint32_t m_length = 0;
  t_slots m_slots; // m_capacity x m_length
  std::vector<uint8_t> m_current;
  std::vector<uint8_t> m_previous[3];
  s_echo_index_table m_index;
  int m_filter = 0;
  int64_t m_committed = 0; // lines committed so far: the next line's number
  int64_t m_taken = 0;     // lines handed to the drawer (or dropped by it)
  bool m_cleared = false;
};

} // namespace s_core::s_gui
