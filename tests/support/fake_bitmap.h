#pragma once
#include "shared/i_bitmap.h"

namespace s_core::s_test {

// A bitmap without GL: a logical size inside a power-of-two texture size and
// a texture name, for drawing through the recording surface (font atlases,
// skins). Uploads and clears do nothing.
class s_fake_bitmap final : public s_graph::i_bitmap {
public:
  s_fake_bitmap(int width, int height, unsigned texture = 1) { set(width, height, texture); }

  bool create(bool, int width, int height, bool, bool, bool) override {
    set(width, height, m_texture);
    return true;
  }
  void release_texture() override {}
  void free_staging() override {}
  int width() override { return m_width; }
  int height() override { return m_height; }
  int texture_width() override { return m_texture_width; }
  int texture_height() override { return m_texture_height; }
  double u_scale() override { return m_texture_width ? double(m_width) / m_texture_width : 0; }
  double v_scale() override { return m_texture_height ? double(m_height) / m_texture_height : 0; }
  unsigned texture_id() override { return m_texture; }
  void fill_test_pattern() override {}
  void clear(int, int, int, int) override {}
  void set_unpack_alignment(int) override {}
  void upload(int, int, int, int, const void*, s_graph::e_pixel_format) override {}

private:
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
};

} // namespace s_core::s_test
