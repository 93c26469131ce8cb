#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "shared/tpl_buff_dynamic_resize.h"

namespace s_core::s_gui {

// Brings a line of any length to the fixed number of values it was made
// with (a channel view's 1000 rows):
// - fewer inputs than values: each pair of neighbours gives the values
//   a + trunc(w x (b - a)) for w = 0, r, 2r, ... below 1 (r = inputs /
//   values, w a float), and the last input is repeated the same way;
// - three inputs for every two values (1500 for 1000): the mean of the
//   first two, then the third;
// - otherwise every value is the mean of inputs / values consecutive inputs.
// Means are integer divisions. The windows of the depth range table
// (500 .. 100000 centimetres) give exactly as many values as the buffer
// holds; no length writes past them, and a length that gives fewer (an
// upsampling ratio whose float steps fall short) repeats the last input to
// the end, so no value is left from the line before.
template <class E> class tpl_buff_interpolator : public tpl_buff_dynamic_resize<E> {
  static_assert(std::is_integral_v<E>, "values are averaged by integer division");

public:
  // Throws std::bad_alloc when the values cannot be had.
  explicit tpl_buff_interpolator(uint32_t values) {
    if (!this->resize(values, values))
      throw std::bad_alloc();
  }

  // Fills every value from `count` inputs; no inputs give zeros.
  void resample(const E* in, uint32_t count) {
    E* out = this->data;
    const uint32_t n = this->count;
    uint32_t written = 0;
    if (!in || count == 0) {
      for (; written < n; ++written)
        out[written] = 0;
      return;
    }
    if (count < n) {
      const float ratio = float(count) / float(n);
      for (uint32_t k = 0; k + 1 < count && written < n; ++k) {
        const int64_t a = in[k], step = int64_t(in[k + 1]) - a;
        for (float w = 0; w < 1 && written < n; w += ratio)
          out[written++] = E(a + int64_t(w * float(step)));
      }
      for (float w = 0; w < 1 && written < n; w += ratio)
        out[written++] = in[count - 1];
    } else if (uint64_t(count) * 2 == uint64_t(n) * 3) {
      for (uint32_t k = 0; written + 1 < n; k += 3) {
        out[written++] = E((int64_t(in[k]) + int64_t(in[k + 1])) / 2);
        out[written++] = in[k + 2];
      }
    } else {
      const uint32_t group = count / n;
      const E* from = in;
      for (; written < n; ++written, from += group) {
        int64_t sum = 0;
        for (uint32_t k = 0; k < group; ++k)
          sum += from[k];
        out[written] = E(sum / int64_t(group));
      }
    }
    for (const E last = in [count - 1]; written < n; ++written)
      out[written] = last;
  }
};

} // namespace s_core::s_gui
