// Restore tables and sample blocks as a record file or a sharing peer may
// send them. The input is: a row count byte, that many 12-byte rows, the
// window (from, to), the line length, the output room (16 bits), a flag byte
// (bit 0: the sample block is null) and the samples. Nothing may be read or
// written outside the given blocks, and no restored value exceeds the
// largest sample (a null block reads as zeros).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "panelset/echogram/restore_echo_line.h"

using namespace s_core;

namespace {

template <class T> T take(const uint8_t*& p, const uint8_t* end) {
  T v{};
  const size_t n = std::min<size_t>(sizeof v, size_t(end - p));
  std::memcpy(&v, p, n);
  p += n;
  return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  const uint8_t rows = take<uint8_t>(p, end);
  std::vector<s_sounder::s_restore_echodata_row> table_rows(rows);
  for (auto& row : table_rows) {
    row.start = take<uint32_t>(p, end);
    row.count = take<uint32_t>(p, end);
    row.step = take<uint16_t>(p, end);
    row.reserved = take<uint16_t>(p, end);
  }
  s_sounder::s_table_restore_echodata table;
  table.assign(rows, table_rows.data());
  // Windows are drawn near the rows' own positions often enough to matter.
  const int from = take<int32_t>(p, end) % 0x40000;
  const int to = from + take<uint16_t>(p, end) - 0x400;
  const uint32_t length = take<uint32_t>(p, end);
  const size_t room = take<uint16_t>(p, end);
  const bool null_block = take<uint8_t>(p, end) & 1;
  // The samples: exactly the rest, so reading one more is caught.
  std::vector<uint16_t> samples(size_t(end - p) / 2);
  std::memcpy(samples.data(), p, samples.size() * 2);

  std::vector<uint16_t> out(room);
  const size_t n = s_gui::restore_echo_line(table, from, to, out.data(), out.size(), length,
                                            null_block ? nullptr : samples.data(), samples.size());
  if (n > room)
    std::abort();
  const uint16_t high = null_block || samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
  for (size_t i = 0; i < n; ++i)
    if (out[i] > high)
      std::abort();
  return 0;
}
