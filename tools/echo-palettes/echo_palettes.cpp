// Paints the echo colours and named colours of the built-in colour schemes
// as strips and writes the picture as a PNG (CPU only, no GL):
//   echo-palettes <out.png>
// One band per scheme, top to bottom in the order of shared/color_schemes.h,
// on the scheme's "bkg" colour: the 60 levels of a 1-dB table blended (gradient mode 1),
// weakest left; below them the banded form (mode 2); then the named colours
// in the order they are set, from "bkg" to "alarm_background".
#include <cstdio>
#include <string>
#include <vector>

#include "platform/utf16.h"
#include "shared/color_schemes.h"
#include "shared/i_dyn_color_tbl.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using namespace s_core::s_colors;

namespace {

using color = tpl_s_color<uint8_t>;

constexpr const wchar_t* named[] = {
    L"bkg",          L"line", L"graph_1",    L"conture_graph_1",    L"graph_2",         L"graph_3",
    L"conture_text", L"text", L"text_alarm", L"conture_text_alarm", L"alarm_background"};
constexpr int margin = 8, level_width = 8, levels = 60;
constexpr int ramp_height = 28, band_height = 10, swatch = 24, gap = 4;
constexpr int width = 2 * margin + levels * level_width;
constexpr int scheme_height = margin + ramp_height + gap + band_height + gap + swatch + margin;
constexpr int height = int(color_scheme_count) * scheme_height;

class s_canvas {
public:
  s_canvas() : m_pixels(size_t(width) * height * 4) {}
  // Paints with the colour's alpha over what is there.
  void fill(int x, int y, int w, int h, const color& c) {
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col) {
        uint8_t* p = &m_pixels[(size_t(row) * width + col) * 4];
        const uint8_t src[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k)
          p[k] = uint8_t((src[k] * c.a + p[k] * (255 - c.a) + 127) / 255);
        p[3] = 255;
      }
  }
  const uint8_t* data() const { return m_pixels.data(); }

private:
  std::vector<uint8_t> m_pixels;
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: echo-palettes <out.png>\n");
    return 2;
  }
  i_dyn_color_tbl* table = create_dyn_color_tbl();
  table->set_range(60.206);
  table->rebuild(1);
  s_canvas canvas;
  for (size_t s = 0; s < color_scheme_count; ++s) {
    table->select_scheme(color_schemes[s].name);
    const int top = int(s) * scheme_height;
    color bkg{0, 0, 0, 255};
    table->named_color(L"bkg", &bkg);
    canvas.fill(0, top, width, scheme_height, bkg);
    for (int level = 0; level < table->levels(); ++level) {
      color blended = bkg, banded = bkg;
      table->set_gradient_mode(1);
      table->color_at(&blended, level);
      table->set_gradient_mode(2);
      table->color_at(&banded, level);
      const int x = margin + level * level_width;
      canvas.fill(x, top + margin, level_width, ramp_height, blended);
      canvas.fill(x, top + margin + ramp_height + gap, level_width, band_height, banded);
    }
    for (size_t n = 0; n < std::size(named); ++n) {
      color c = bkg;
      table->named_color(named[n], &c);
      const int x = margin + int(n) * (swatch + gap), y = top + margin + ramp_height + band_height + 2 * gap;
      canvas.fill(x, y, swatch, swatch, {128, 128, 128, 255}); // a frame, so "bkg" shows on itself
      canvas.fill(x + 1, y + 1, swatch - 2, swatch - 2, bkg);
      canvas.fill(x + 1, y + 1, swatch - 2, swatch - 2, c);
    }
  }
  table->release();

  std::wstring error;
  if (!s_picture::write_png(s_platform::from_utf8(argv[1]), width, height, canvas.data(), error)) {
    std::fprintf(stderr, "echo-palettes: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
