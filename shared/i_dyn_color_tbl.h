#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/i_ref.h"
#include "shared/tpl_s_color.h"

namespace s_core::s_colors {

// Turns echo amplitudes into colour levels (a table on a decibel scale) and
// colour levels into colours (the gradient of the current colour scheme).
// A scheme also holds named interface colours ("bkg", "text", ...). The
// schemes of shared/color_schemes.h are built in, the last one current after
// creation.
// Not locked: its owner calls it from one thread at a time.
class i_dyn_color_tbl : public i_ref {
public:
  // Adds an empty scheme; a scheme of that name is kept as it is.
  virtual void add_scheme(const char* name) = 0;
  // 0: the colour of the first stop at or above the level, no blending;
  // 1: blend between the stops around the level (pos_b);
  // 2: as 1 on pos_a, with a hard step between stop groups.
  virtual void set_gradient_mode(int mode) = 0;
  // False, and the current scheme kept, when there is no such scheme.
  virtual bool select_scheme(const char* name) = 0;
  // Added to every stop position when looking a colour up.
  virtual void set_offset(float offset) = 0;
  virtual int levels() = 0;
  // The number of runs of equal entries in the level table, plus one.
  virtual int distinct_levels() = 0;
  // Appends a stop to the current scheme (positions are fractions 0 to 1).
  virtual void add_stop(uint8_t r, uint8_t g, uint8_t b, uint8_t a, float pos_a, float pos_b, int group) = 0;
  virtual void set_named_color(const wchar_t* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
  virtual void clear_stops() = 0;
  // The colour of a level (0 to levels - 1); `out` is left as it is when no
  // stop lies at or above the level.
  virtual void color_at(tpl_s_color<uint8_t>* out, int level) = 0;
  // `out` is left as it is for a name the current scheme lacks.
  virtual void named_color(const wchar_t* name, tpl_s_color<uint8_t>* out) = 0;
  // The level of an amplitude; amplitudes beyond the table take its top
  // entry, an empty table gives 0.
  virtual int index_at(unsigned amplitude) = 0;
  // The 1-dB level of an amplitude, 0 at or beyond the table's size.
  virtual int index2_at(unsigned amplitude) = 0;
  // The level table, size() entries (read only; valid until the next
  // set_range or rebuild).
  virtual const int* table() = 0;
  // Builds both tables for amplitudes 0 to 10^(range/20) - 1 (60.206 dB:
  // 1024 amplitudes). A range giving fewer than 2 or more than 65536
  // amplitudes is refused (logged, tables kept).
  virtual void set_range(double range_db) = 0;
  virtual double range() = 0;
  // Builds the level table anew, one level per `step_db` dB down from full
  // scale. A step that is not positive, or so small that it gives more
  // levels than any table has amplitudes (below about 0.0015 dB), is refused
  // (logged, table kept). Before set_range only the step is kept.
  virtual void rebuild(double step_db) = 0;
  virtual int size() = 0;
};

// A table with reference count 1 and the built-in schemes; null when memory
// runs out. Both amplitude tables stay empty until set_range.
KVR_EXPORT i_dyn_color_tbl* create_dyn_color_tbl();

} // namespace s_core::s_colors
