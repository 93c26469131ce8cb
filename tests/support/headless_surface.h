#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/headless/s_headless_canvas.h"

namespace s_core::s_test {

// One headless window and drawing surface for the whole test process: a GL
// context costs more than most tests, so it is made at first use and closed
// after the last test. Every GL test of a suite draws through it.
class s_headless_surface {
public:
  static constexpr int width = 256;
  static constexpr int height = 256;

  // The process's surface, initialised at the first call. Call it before
  // opening a log capture of your own (gl_test does).
  static s_headless_surface& get();

  s_graph::i_double_buffer* surface() { return m_canvas->surface(); }
  s_graph::s_gl_target_egl& target() { return m_canvas->target(); }
  // What the surface's init logged (message texts).
  const std::vector<std::string>& init_log() const { return m_init_log; }

  // Starts a test frame: window projection and viewport, no clip, no
  // fragment program, cleared to opaque black.
  void begin_frame();
  // The frame drawn so far, rows top-down.
  s_graph::s_rgba_image frame() { return m_canvas->frame(); }

private:
  s_headless_surface();

  std::unique_ptr<s_graph::s_headless_canvas> m_canvas;
  std::vector<std::string> m_init_log;
};

// Base of GL tests: the shared surface, a fresh frame before every test.
class gl_test : public ::testing::Test {
protected:
  gl_test() : m_gl(s_headless_surface::get()), m_surface(m_gl.surface()) {}
  void SetUp() override {
    ASSERT_NE(m_surface, nullptr) << "no headless GL surface";
    m_gl.begin_frame();
  }

  s_headless_surface& m_gl;
  s_graph::i_double_buffer* m_surface;
};

} // namespace s_core::s_test
