#pragma once
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "tests/support/fake_bitmap.h"

namespace s_core::s_bench {

// Textures kept on the processor: the benchmarks measure the writer's side,
// where no GL call is made.
inline s_gui::s_texture_factory cpu_textures() {
  return {[]() -> s_graph::i_bitmap* { return new s_test::s_fake_bitmap(0, 0); },
          []() -> s_graph::i_frame_buffer_object* { return nullptr; }, [] { return false; }, nullptr};
}

} // namespace s_core::s_bench
