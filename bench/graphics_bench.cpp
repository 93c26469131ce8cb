// Text of the display: laying out a 200-character label in a rectangle
// (wrapped to several lines, centred) and drawing it through the recording
// surface, as a panel does each time its label changes and every frame:
//
//   build/bench/graphics_bench
//
// "x_copy" is the time of one layout and draw divided by copying the same
// 200 glyph quads once, measured side by side; "allocs" counts heap
// allocations per label once warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "shared/i_text.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_graph;

namespace {

struct label_fixture {
  s_test::s_recording_surface surface;
  i_bitmap* atlas = new s_test::s_fake_bitmap(1024, 16);
  i_font* font;
  std::unique_ptr<i_text> text{create_text()};
  // Two labels of the same length, as a value that changes.
  std::wstring labels[2];
  const s_rectf rect{10, 10, 300, 200};
  const tpl_s_color<uint8_t> white{255, 255, 255, 255};

  label_fixture() {
    std::wstring chars;
    for (wchar_t c = 33; c < 127; ++c)
      chars += c;
    font = s_test::create_fixed_font(chars, 8, 16, atlas);
    text->set_font(font);
    const std::wstring words[] = {L"Depth ", L"alarm ", L"12.5 m, ", L"bottom ", L"lost; ", L"Gain: "};
    for (int k = 0; k < 2; ++k) {
      for (size_t w = k; labels[k].size() < 200; ++w)
        labels[k] += words[w % std::size(words)];
      labels[k].resize(200);
    }
  }
  ~label_fixture() {
    text.reset();
    font->release();
    atlas->release();
  }

  void draw(const std::wstring& label) {
    surface.forget();
    text->layout(label.c_str(), &rect, 1);
    text->align_h(0, rect.x, rect.width);
    text->align_v(0, rect.y, rect.height);
    text->draw(&surface, 0, &white);
  }
};

void run(benchmark::State& state, bool changing) {
  label_fixture f;
  f.draw(f.labels[1]); // warm: every list at its size
  f.draw(f.labels[0]);
  const auto drawn = f.surface.quads(f.surface.calls().at(0).args[1]);
  const std::vector<s_glyph_quad> quads(drawn.begin(), drawn.end());
  std::vector<s_glyph_quad> copy(quads.size());
  int k = 0;
  s_bench::against_baseline(
      state, "x_copy",
      [&] {
        std::copy(quads.begin(), quads.end(), copy.begin());
        benchmark::DoNotOptimize(copy.data());
      },
      [&] {
        f.draw(f.labels[changing ? (k ^= 1) : 0]);
        benchmark::DoNotOptimize(f.surface.calls().data());
      });
}

void BM_label_same_text(benchmark::State& state) {
  run(state, false);
}
BENCHMARK(BM_label_same_text);

// The text differs at every call: stored anew, glyphs looked up again.
void BM_label_changing_text(benchmark::State& state) {
  run(state, true);
}
BENCHMARK(BM_label_changing_text);

} // namespace

BENCHMARK_MAIN();
