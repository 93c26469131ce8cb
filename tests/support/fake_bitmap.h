#pragma once
#include <cstdint>
#include <vector>

#include "shared/i_bitmap.h"

namespace s_core::s_test {

// A bitmap without GL: a logical size inside a power-of-two texture size and
// a texture name, for drawing through the recording surface (font atlases,
// skins, echogram textures). It keeps a log of its uploads, with a copy of
// their pixels, and counts its clears, creates and releases; a released
// bitmap has no texture name until it is created again.
class s_fake_bitmap final : public s_graph::i_bitmap {
public:
  struct s_upload {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    s_graph::e_pixel_format format = s_graph::pf_rgba;
    std::vector<uint8_t> pixels; // tightly packed rows
  };

  s_fake_bitmap(int width, int height, unsigned texture = 1) { set(width, height, texture); }

  bool create(bool, int width, int height, bool, bool, bool luminance) override {
    set(width, height, m_texture);
    m_luminance = luminance;
    m_released = false;
    ++m_creates;
    return true;
  }
  void release_texture() override {
    if (!m_released)
      ++m_releases;
    m_released = true;
  }
  void free_staging() override {}
  int width() override { return m_width; }
  int height() override { return m_height; }
  int texture_width() override { return m_texture_width; }
  int texture_height() override { return m_texture_height; }
  double u_scale() override { return m_texture_width ? double(m_width) / m_texture_width : 0; }
  double v_scale() override { return m_texture_height ? double(m_height) / m_texture_height : 0; }
  unsigned texture_id() override { return m_released ? 0 : m_texture; }
  void fill_test_pattern() override {}
  void clear(int, int, int, int) override { ++m_clears; }
  void set_unpack_alignment(int) override {}
  void upload(int x, int y, int width, int height, const void* pixels,
              s_graph::e_pixel_format format) override {
    s_upload& upload = m_uploads.emplace_back(s_upload{x, y, width, height, format, {}});
    if (pixels && width > 0 && height > 0) {
      const auto* bytes = static_cast<const uint8_t*>(pixels);
      upload.pixels.assign(bytes, bytes + size_t(width) * size_t(height) * texel_bytes(format));
    }
  }

  const std::vector<s_upload>& uploads() const { return m_uploads; }
  void forget_uploads() { m_uploads.clear(); }
  int clears() const { return m_clears; }
  int creates() const { return m_creates; }
  int releases() const { return m_releases; }
  bool luminance() const { return m_luminance; }

private:
  // A luminance bitmap takes every upload as one byte a texel.
  size_t texel_bytes(s_graph::e_pixel_format format) const {
    if (m_luminance)
      return 1;
    switch (format) {
    case s_graph::pf_luminance_alpha: return 2;
    case s_graph::pf_rgb:
    case s_graph::pf_bgr: return 3;
    case s_graph::pf_rgba:
    case s_graph::pf_bgra: return 4;
    default: return 1;
    }
  }

  static int power_of_two(int n) {
    int p = 1;
    while (p < n && p < (1 << 30))
      p <<= 1;
    return p;
  }
  void set(int width, int height, unsigned texture) {
    m_width = width;
    m_height = height;
    m_texture_width = power_of_two(width);
    m_texture_height = power_of_two(height);
    m_texture = texture;
  }

  int m_width = 0;
  int m_height = 0;
  int m_texture_width = 0;
  int m_texture_height = 0;
  unsigned m_texture = 0;
  bool m_luminance = false;
  int m_clears = 0;
  int m_creates = 0;
  int m_releases = 0;
  bool m_released = false;
  std::vector<s_upload> m_uploads;
};

} // namespace s_core::s_test
