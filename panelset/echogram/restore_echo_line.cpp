#include "panelset/echogram/restore_echo_line.h"

#include <algorithm>

namespace s_core::s_gui {
namespace {

using s_sounder::s_restore_echodata_row;

// The weights of one step: 0, 1/step, 2/step, ..., each the previous plus
// 1/step, summed in single precision as the lines were always restored.
// Kept in a table for the steps transceivers use (below 65 the sum stays
// under 1); larger ones are summed as they are written.
class s_weights {
public:
  explicit s_weights(uint32_t step) { set(step); }

  void set(uint32_t step) {
    m_step = step;
    m_increment = 1.0f / float(step);
    if (step > table_steps)
      return;
    float weight = 0.0f;
    for (uint32_t k = 0; k < step; ++k) {
      m_table[k] = weight;
      weight += m_increment;
    }
  }

  uint32_t step() const { return m_step; }
  bool tabled() const { return m_step <= table_steps; }
  double operator[](uint32_t k) const { return m_table[k]; }
  float increment() const { return m_increment; }

private:
  static constexpr uint32_t table_steps = 64;
  uint32_t m_step = 0;
  float m_increment = 0;
  double m_table[table_steps] = {};
};

// Sequential output that never passes its end.
class s_run {
public:
  s_run(uint16_t* out, size_t size) : m_out(out), m_size(out ? size : 0) {}

  size_t written() const { return m_n; }
  bool full() const { return m_n >= m_size; }

  void zeros(int64_t count) {
    if (count <= 0)
      return;
    const size_t n = size_t(std::min<uint64_t>(uint64_t(count), m_size - m_n));
    std::fill_n(m_out + m_n, n, uint16_t(0));
    m_n += n;
  }

  // One sample's span: from prev towards cur, value k at weight k, each
  // value worked out exactly in double and truncated.
  void span(uint16_t prev, uint16_t cur, const s_weights& weights) {
    const size_t n = size_t(std::min<uint64_t>(weights.step(), m_size - m_n));
    const double base = prev;
    const double rise = double(cur) - base;
    uint16_t* o = m_out + m_n;
    if (weights.tabled()) {
      for (size_t k = 0; k < n; ++k)
        o[k] = uint16_t(int32_t(base + rise * weights[uint32_t(k)]));
    } else {
      // Over thousands of additions the sum drifts past 1; held there, a
      // span never passes its own sample (nor wraps below 0).
      float weight = 0.0f;
      for (size_t k = 0; k < n; ++k) {
        o[k] = uint16_t(int32_t(base + rise * double(std::min(weight, 1.0f))));
        weight += weights.increment();
      }
    }
    m_n += n;
  }

private:
  uint16_t* m_out;
  size_t m_size;
  size_t m_n = 0;
};

class s_samples {
public:
  s_samples(const uint16_t* data, size_t count) : m_data(data), m_count(data ? count : 0) {}
  uint16_t operator[](uint64_t i) const { return i < m_count ? m_data[i] : 0; }

private:
  const uint16_t* m_data;
  size_t m_count;
};

bool has_zero_step(const s_restore_echodata_row* rows, uint32_t count) {
  return std::any_of(rows, rows + count, [](const s_restore_echodata_row& r) { return r.step == 0; });
}

} // namespace

size_t restore_echo_line(const s_sounder::s_table_restore_echodata& table, int from, int to, uint16_t* out,
                         size_t out_size, uint32_t length, const uint16_t* samples, size_t sample_count) {
  s_run run(out, out_size);
  int64_t first = from;
  const int64_t last = to; // one past the window
  if (first >= last)
    return 0;
  if (last <= 0) {
    run.zeros(last - first);
    return run.written();
  }
  if (first < 0) {
    run.zeros(-first);
    first = 0;
  }

  const s_restore_echodata_row* rows = table.rows;
  const uint32_t row_count = rows ? table.count : 0;
  if (has_zero_step(rows, row_count)) {
    run.zeros(last - first);
    return run.written();
  }

  // The row that holds the window's first position, and its first sample.
  uint32_t r = 0;
  uint64_t index = 0;
  for (; r < row_count; ++r) {
    const uint64_t start = rows[r].start;
    if (start <= uint64_t(first) && uint64_t(first) < start + uint64_t(rows[r].step) * rows[r].count)
      break;
    index += rows[r].count;
  }
  if (r == row_count) {
    run.zeros(last - first);
    return run.written();
  }

  const s_samples sample(samples, sample_count);
  const int64_t end = std::min<int64_t>(last, length);
  int64_t h = rows[r].start;
  s_weights weights(rows[r].step);
  uint64_t left = rows[r].count;
  uint16_t prev = sample[index];
  bool rows_done = false;
  while (h < end && !run.full()) {
    if (!left) {
      if (++r == row_count) {
        rows_done = true;
        break;
      }
      h = rows[r].start;
      if (rows[r].step != weights.step())
        weights.set(rows[r].step);
      left = rows[r].count;
      continue;
    }
    if (h < first) {
      // Samples whose span begins before the window are passed over whole;
      // the last of them is the previous one of the first written.
      const uint64_t step = weights.step();
      const uint64_t skip = std::min<uint64_t>(left, (uint64_t(first - h) + step - 1) / step);
      index += skip;
      left -= skip;
      h += int64_t(skip * step);
      prev = sample[index - 1];
      continue;
    }
    const uint16_t cur = sample[index];
    run.span(prev, cur, weights);
    prev = cur;
    h += weights.step();
    ++index;
    --left;
  }
  if (rows_done)
    run.zeros(end - std::max(h, first)); // positions the rows do not reach
  run.zeros(last - std::max(end, first));
  return run.written();
}

} // namespace s_core::s_gui
