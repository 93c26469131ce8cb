#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/export.h"
#include "shared/s_table_restore_echodata.h"

namespace s_core::s_gui {

// Turns a compressed echo line back into one value per centimetre over the
// window of positions from .. to - 1, written one after another from out[0].
// Returns how many values were written.
//
// Each sample stands for `step` positions of its table row; its span rises
// from the previous sample's amplitude towards its own (single-precision
// weights 0, 1/step, 2/step, ...), exactly `step` values. A sample whose span
// begins before `from` is skipped whole, and the last one that begins before
// the end of the line is written whole, so the run can differ from
// to - from by less than the largest step: `out` should hold to - from plus
// that step. Positions before 0, past `length` (the line's length in
// centimetres) or past the rows read as zeros.
//
// The table and the samples come from record files and sharing peers, so
// nothing in them is trusted: reads stop at `sample_count` (later samples
// and a null block read as zeros), writes stop at `out_size`, and a table
// with a zero step is refused (the window reads as zeros).
KVR_EXPORT size_t restore_echo_line(const s_sounder::s_table_restore_echodata& table, int from, int to,
                                    uint16_t* out, size_t out_size, uint32_t length, const uint16_t* samples,
                                    size_t sample_count);

} // namespace s_core::s_gui
