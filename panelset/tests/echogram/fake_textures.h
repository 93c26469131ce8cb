#pragma once
#include <vector>

#include "panelset/echogram/s_texture_factory.h"
#include "tests/support/fake_bitmap.h"

namespace s_core::s_test {

// A frame buffer without GL: every bitmap attaches.
class s_fake_frame_buffer final : public s_graph::i_frame_buffer_object {
public:
  bool attach(s_graph::i_bitmap*) override { return true; }
  void bind() override {}
  void unbind() override {}
  int width() override { return 0; }
  int height() override { return 0; }
};

// Textures for the echogram pieces without GL: fake bitmaps and frame
// buffers, each kept (with a reference of its own) for the test to read,
// and released when this goes. A factory can be told to fail.
class s_fake_textures {
public:
  bool frame_buffers_supported = true;
  bool fail_bitmaps = false;
  bool fail_frame_buffers = false;

  s_fake_textures() = default;
  s_fake_textures(const s_fake_textures&) = delete;
  s_fake_textures& operator=(const s_fake_textures&) = delete;
  ~s_fake_textures() {
    for (auto* bitmap : bitmaps)
      bitmap->release();
    for (auto* frame_buffer : frame_buffers)
      frame_buffer->release();
  }

  s_gui::s_texture_factory factory() {
    return {[this]() -> s_graph::i_bitmap* {
              if (fail_bitmaps)
                return nullptr;
              auto* bitmap = new s_fake_bitmap(0, 0, unsigned(bitmaps.size() + 1));
              bitmap->add_ref();
              bitmaps.push_back(bitmap);
              return bitmap;
            },
            [this]() -> s_graph::i_frame_buffer_object* {
              if (fail_frame_buffers)
                return nullptr;
              auto* frame_buffer = new s_fake_frame_buffer();
              frame_buffer->add_ref();
              frame_buffers.push_back(frame_buffer);
              return frame_buffer;
            },
            [this] { return frame_buffers_supported; }, nullptr};
  }

  std::vector<s_fake_bitmap*> bitmaps;
  std::vector<s_fake_frame_buffer*> frame_buffers;
};

} // namespace s_core::s_test
