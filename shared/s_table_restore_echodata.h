#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace s_core::s_sounder {

// One row of an echo line's restore table: `count` transmitted samples from
// position `start` (centimetres from the transducer), each standing for
// `step` positions. Twelve bytes, the same in memory and in the archive.
struct s_restore_echodata_row {
  uint32_t start = 0;
  uint32_t count = 0;
  uint16_t step = 0;
  uint16_t reserved = 0;
};
static_assert(sizeof(s_restore_echodata_row) == 12);

// How the samples of an echo line map to depth positions: at most 255 rows.
class s_table_restore_echodata {
public:
  uint8_t count = 0;
  s_restore_echodata_row* rows = nullptr;
  uint8_t owned = 0; // the rows belong to the table and are freed with it

  s_table_restore_echodata() = default;
  s_table_restore_echodata(const s_table_restore_echodata& other) { *this = other; }

  // Deep copy: the target owns its rows. Throws std::bad_alloc, leaving the
  // table empty, when memory runs out.
  s_table_restore_echodata& operator=(const s_table_restore_echodata& other) {
    if (this != &other && !assign(other.count, other.rows))
      throw std::bad_alloc();
    return *this;
  }

  virtual ~s_table_restore_echodata() { free_rows(); }

  // Copies `n` rows, reusing an owned array that already has n rows. Null
  // rows are no rows, whatever `n` says. False when memory runs out: the
  // table is then empty.
  bool assign(uint8_t n, const s_restore_echodata_row* src) {
    if (!src)
      n = 0;
    if (!resize(n))
      return false;
    if (n && rows != src)
      std::memcpy(rows, src, n * sizeof(s_restore_echodata_row));
    return true;
  }

  // Room for exactly n rows. An owned array of n rows is kept (rows lent by a
  // producer are never written through); new rows start zeroed, so a row
  // nobody fills reads as empty. False when memory runs out: the table is
  // then empty.
  bool resize(uint8_t n) {
    if (n == count && ((rows && owned) || (!rows && !n)))
      return true;
    free_rows();
    if (!n)
      return true;
    rows = static_cast<s_restore_echodata_row*>(std::calloc(n, sizeof(s_restore_echodata_row)));
    if (!rows)
      return false;
    count = n;
    owned = 1;
    return true;
  }

private:
  void free_rows() {
    if (owned)
      std::free(rows);
    rows = nullptr;
    count = 0;
    owned = 0;
  }
};

} // namespace s_core::s_sounder
