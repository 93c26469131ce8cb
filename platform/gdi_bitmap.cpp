#include "platform/gdi_bitmap.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace s_core::s_platform {
namespace {

// The information header of a packed bitmap (the part that all its versions share).
constexpr size_t info_header_size = 40;
constexpr uint32_t bi_rgb = 0;

uint32_t u32_at(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t i32_at(const uint8_t* p) {
  return int32_t(u32_at(p));
}
uint16_t u16_at(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

size_t stride_of(int width, int bits_per_pixel) {
  return (uint64_t(width) * uint64_t(bits_per_pixel) + 31) / 32 * 4;
}

bool side_ok(int64_t side) {
  return side >= 1 && side <= max_dib_side;
}

// A picture with its rows allocated; null when memory runs out.
h_bitmap new_dib(int width, int height, int bits_per_pixel) {
  try {
    auto* dib = new s_dib;
    dib->width = width;
    dib->height = height;
    dib->bits_per_pixel = bits_per_pixel;
    dib->stride = stride_of(width, bits_per_pixel);
    dib->bits.assign(dib->stride * size_t(height), 0);
    return dib;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// For each target pixel along one axis, the source pixels it covers and by
// how much: target pixel t covers the source span [t * n / m, (t + 1) * n / m).
struct s_span {
  int first = 0;
  std::vector<double> weights;
};

std::vector<s_span> spans(int source, int target) {
  std::vector<s_span> out(static_cast<size_t>(target));
  const double scale = double(source) / double(target);
  for (int t = 0; t < target; ++t) {
    const double from = t * scale;
    const double to = (t + 1) * scale;
    s_span& span = out[size_t(t)];
    span.first = int(std::floor(from));
    const int last = std::min(source - 1, int(std::ceil(to)) - 1);
    for (int s = span.first; s <= last; ++s)
      span.weights.push_back((std::min(to, s + 1.0) - std::max(from, double(s))) / scale);
  }
  return out;
}

} // namespace

h_bitmap create_dib_section(int width, int height) {
  if (!side_ok(width) || !side_ok(height))
    return nullptr;
  return new_dib(width, height, 24);
}

h_bitmap load_packed_dib(const uint8_t* data, size_t size) {
  if (!data || size < info_header_size)
    return nullptr;
  const uint32_t header_size = u32_at(data);
  const int64_t width = i32_at(data + 4);
  const int64_t signed_height = i32_at(data + 8);
  const uint16_t planes = u16_at(data + 12);
  const uint16_t bits = u16_at(data + 14);
  const uint32_t compression = u32_at(data + 16);
  const uint32_t colors_used = u32_at(data + 32);
  const int64_t height = signed_height < 0 ? -signed_height : signed_height;
  if (header_size < info_header_size || header_size > size || planes != 1 || (bits != 8 && bits != 24) ||
      compression != bi_rgb || !side_ok(width) || !side_ok(height) || colors_used > 256)
    return nullptr;

  // 8-bit pictures name their palette size (0: all 256); others may carry one too, unused.
  const uint64_t palette_entries = bits == 8 && colors_used == 0 ? 256 : colors_used;
  const uint64_t rows_at = uint64_t(header_size) + palette_entries * 4;
  const uint64_t stride = stride_of(int(width), bits);
  if (rows_at > size || stride * uint64_t(height) > size - rows_at)
    return nullptr;

  h_bitmap dib = new_dib(int(width), int(height), bits);
  if (!dib)
    return nullptr;
  if (bits == 8)
    for (uint64_t i = 0; i < palette_entries; ++i) {
      const uint8_t* quad = data + header_size + i * 4; // blue, green, red, reserved
      dib->palette[i] = {quad[2], quad[1], quad[0]};
    }
  const uint8_t* rows = data + rows_at;
  for (int64_t y = 0; y < height; ++y) {
    // Stored bottom-up unless the height is negative.
    const int64_t from = signed_height < 0 ? y : height - 1 - y;
    std::copy_n(rows + from * stride, stride, dib->bits.data() + y * stride);
  }
  return dib;
}

void delete_bitmap(h_bitmap bitmap) {
  delete bitmap;
}

h_bitmap stretch_halftone(const s_dib& source, int width, int height) {
  if (!side_ok(width) || !side_ok(height) || source.width < 1 || source.height < 1)
    return nullptr;
  h_bitmap target = new_dib(width, height, 24);
  if (!target)
    return nullptr;
  try {
    const std::vector<s_span> columns = spans(source.width, width);
    const std::vector<s_span> rows = spans(source.height, height);
    // One target row at a time: the source rows it covers, each resampled
    // across and added with its weight.
    std::vector<double> sum(size_t(width) * 3);
    for (int ty = 0; ty < height; ++ty) {
      std::fill(sum.begin(), sum.end(), 0.0);
      const s_span& row_span = rows[size_t(ty)];
      for (size_t r = 0; r < row_span.weights.size(); ++r) {
        const int sy = row_span.first + int(r);
        const double wy = row_span.weights[r];
        for (int tx = 0; tx < width; ++tx) {
          const s_span& column_span = columns[size_t(tx)];
          double* out = &sum[size_t(tx) * 3];
          for (size_t c = 0; c < column_span.weights.size(); ++c) {
            const s_rgb p = source.pixel(column_span.first + int(c), sy);
            const double w = wy * column_span.weights[c];
            out[0] += w * p.r;
            out[1] += w * p.g;
            out[2] += w * p.b;
          }
        }
      }
      uint8_t* row = target->bits.data() + size_t(ty) * target->stride;
      for (int tx = 0; tx < width; ++tx) {
        const double* in = &sum[size_t(tx) * 3];
        for (int ch = 0; ch < 3; ++ch) // stored blue, green, red
          row[size_t(tx) * 3 + size_t(2 - ch)] = uint8_t(std::lround(std::clamp(in[ch], 0.0, 255.0)));
      }
    }
  } catch (const std::bad_alloc&) {
    delete_bitmap(target);
    return nullptr;
  }
  return target;
}

} // namespace s_core::s_platform
