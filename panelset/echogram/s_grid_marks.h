#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "shared/export.h"

namespace s_core::s_gui {

// What a depth grid changes once per echo line: the marks of event points,
// which move one column left per line, and the 16-bit pattern of its dotted
// lines, rotated right by one bit per line so the dots move with the
// echogram. A mark is drawn while its column is not below 0 and kept until
// its retention (moved with it) goes below 0.
//
// The marks are stored against a running offset, so moving them is one
// addition whatever their number. Marks come from outside (a sharing peer's
// or a record's marks), so at most max_marks are kept, the oldest giving way.
//
// Lock: lines and marks come from the thread that writes echo lines, the
// drawing from the UI thread. m_lock guards everything here, is held for a
// bounded pass and nothing is called under it.
class KVR_EXPORT s_grid_marks {
public:
  static constexpr size_t max_marks = 1024;
  static constexpr uint16_t first_pattern = 0x1111;

  void add(int column, int retention);
  void shift(int columns);
  void rotate_pattern();
  uint16_t pattern() const;
  // The pattern once `lines` lines have moved it.
  static uint16_t pattern_after(int64_t lines);
  size_t size() const;

  // The columns of the marks, newest first; then, while the oldest mark's
  // retention is below 0, it goes.
  void take(std::vector<int>& columns);

private:
  struct s_mark {
    int64_t column = 0; // less the offset at the time
    int64_t retention = 0;
  };

  mutable std::mutex m_lock;  // guards what follows
  std::deque<s_mark> m_marks; // oldest first
  int64_t m_offset = 0;
  uint16_t m_pattern = first_pattern;
};

} // namespace s_core::s_gui
