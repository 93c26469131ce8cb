// The on-screen GL target under Xvfb (Mesa's GLX): the drawing surface
// binds to it before the window is shown, draws a frame that reads back and
// swaps, and the picture loader's context shares textures with the UI
// thread's from a thread of its own.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <array>
#include <thread>

#include "hosts/viewhost/s_gl_canvas.h"
#include "platform/gdi_bitmap.h"
#include "shared/i_double_buffer.h"
#include "tests/support/log_capture.h"
#include "tests/support/wx_session.h"
#include "tests/support/x_display.h"
#include "themes/pictures/frame_capture.h"

// Last: X's macros (None, Bool) clash with the test framework's names.
#include <GL/gl.h>
#include <GL/glx.h>

using namespace s_core;
using namespace s_core::s_viewhost;

namespace {

using s_rgba = std::array<uint8_t, 4>;

s_rgba back_pixel(int x, int y) {
  s_rgba pixel{};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

class gl_canvas : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_session.started());
    m_frame = new wxFrame(nullptr, wxID_ANY, "gl", wxPoint(0, 0), wxSize(64, 48), wxBORDER_NONE);
    m_canvas = new s_gl_canvas(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(64, 48));
  }
  void TearDown() override {
    if (m_surface) {
      m_surface->done(m_canvas);
      safe_release(m_surface);
    }
    if (m_frame)
      m_frame->Destroy();
  }

  // The surface bound to the canvas and sized to it.
  void bind() {
    m_surface = s_graph::create_double_buffer();
    ASSERT_NE(m_surface, nullptr);
    ASSERT_TRUE(m_surface->init(m_canvas));
    m_surface->resize(64, 48);
  }

  s_test::s_wx_session m_session;
  wxFrame* m_frame = nullptr;
  s_gl_canvas* m_canvas = nullptr;
  s_graph::i_double_buffer* m_surface = nullptr;
};

TEST_F(gl_canvas, the_surface_binds_before_the_window_is_shown_and_draws) {
  ASSERT_FALSE(m_frame->IsShown());
  bind();
  EXPECT_NE(std::string(m_canvas->version()), "");

  ASSERT_TRUE(m_surface->clear());
  const s_graph::s_rect left{0, 0, 32, 48};
  const s_colors::tpl_s_color<uint8_t> red{220, 20, 40, 255};
  m_surface->fill_gradient_rect(&left, &red, &red);
  // GL rows count from the bottom; the surface's from the top.
  EXPECT_EQ(back_pixel(5, 40), (s_rgba{220, 20, 40, 255}));
  EXPECT_EQ(back_pixel(50, 40), (s_rgba{0, 0, 0, 255}));
  m_frame->Show();
  EXPECT_TRUE(m_surface->present());
}

// What a screenshot reads on the window an operator sees: the frame once it
// is drawn, before it is presented; a black read is refused.
TEST_F(gl_canvas, a_frame_is_captured_as_drawn_before_it_is_presented) {
  bind();
  m_frame->Show();
  const s_colors::tpl_s_color<uint8_t> red{220, 20, 40, 255}, blue{10, 30, 200, 255};
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(m_surface->clear());
    const s_graph::s_rect left{0, 0, 32, 48}, corner{40, 30, 24, 18};
    m_surface->fill_gradient_rect(&left, &red, &red);
    m_surface->fill_gradient_rect(&corner, &blue, &blue);
    s_resources::i_bitmap_resource* picture = s_resources::capture_frame(64, 48);
    ASSERT_NE(picture, nullptr) << "frame " << frame;
    const s_platform::h_bitmap bits = picture->hbitmap();
    const auto near = [](s_platform::s_rgb p, s_colors::tpl_s_color<uint8_t> c) {
      return p.r == c.r && p.g == c.g && p.b == c.b;
    };
    EXPECT_TRUE(near(bits->pixel(5, 5), red)) << "frame " << frame;
    EXPECT_TRUE(near(bits->pixel(50, 40), blue)) << "frame " << frame << ": rows top-down";
    EXPECT_TRUE(near(bits->pixel(50, 5), {0, 0, 0, 255})) << "frame " << frame;
    picture->release();
    ASSERT_TRUE(m_surface->present());
  }
  s_test::s_log_capture log;
  ASSERT_TRUE(m_surface->clear());
  EXPECT_EQ(s_resources::capture_frame(64, 48), nullptr);
  EXPECT_EQ(log.count("the frame read back black"), 1u) << log.text();
}

// The application docks its panels on the view: the frames drawn must not
// cover them, and what the panel does not paint itself shows its background.
TEST_F(gl_canvas, a_child_window_stays_above_the_frames_drawn) {
  bind();
  auto* docked = new wxPanel(m_canvas, wxID_ANY, wxPoint(40, 0), wxSize(24, 48));
  docked->SetBackgroundColour(wxColour(30, 200, 90));
  m_frame->Show();
  s_test::s_x_display x;
  ASSERT_TRUE(x.is_open());
  const auto on_screen = [&](int cx, int cy) {
    const wxPoint p = m_canvas->ClientToScreen(wxPoint(cx, cy));
    const auto rgb = x.pixel(p.x, p.y);
    return std::vector<int>(rgb.begin(), rgb.end());
  };
  const s_colors::tpl_s_color<uint8_t> red{220, 20, 40, 255};
  const s_graph::s_rect whole{0, 0, 64, 48};
  const auto frame = [&] {
    m_surface->clear();
    m_surface->fill_gradient_rect(&whole, &red, &red);
    m_surface->present();
  };
  EXPECT_TRUE(s_test::s_wx_session::pump_until([&] {
    frame();
    return on_screen(50, 20) == std::vector<int>{30, 200, 90} &&
           on_screen(10, 20) == std::vector<int>{220, 20, 40};
  })) << "panel "
      << testing::PrintToString(on_screen(50, 20)) << ", view " << testing::PrintToString(on_screen(10, 20));
  // Frame after frame.
  for (int i = 0; i < 5; ++i)
    frame();
  s_test::s_wx_session::pump_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(on_screen(50, 20), (std::vector<int>{30, 200, 90}));
}

TEST_F(gl_canvas, the_loader_context_shares_textures_from_its_own_thread) {
  bind();
  GLuint texture = 0;
  bool loader_current = false;
  std::thread loader([&] {
    loader_current = m_surface->make_thread_context_current();
    if (!loader_current)
      return;
    const uint8_t texel[4] = {200, 10, 30, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glFinish();
    m_canvas->release_thread_context();
    // The thread ends with no context current, so both can be deleted.
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
  });
  loader.join();
  ASSERT_TRUE(loader_current);
  ASSERT_NE(texture, 0u);

  // The texture made there draws here.
  ASSERT_TRUE(m_surface->clear());
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(1, 0);
  glVertex2f(64, 0);
  glTexCoord2f(1, 1);
  glVertex2f(64, 48);
  glTexCoord2f(0, 1);
  glVertex2f(0, 48);
  glEnd();
  EXPECT_EQ(back_pixel(30, 20), (s_rgba{200, 10, 30, 255}));
  glDeleteTextures(1, &texture);
}

TEST_F(gl_canvas, closing_is_safe_at_any_stage) {
  // Never set up: nothing to let go.
  m_canvas->close();
  uint32_t error = 0;
  // Set up half way: the surface's failed init closes it like this.
  ASSERT_TRUE(m_canvas->open_drawable(&error));
  ASSERT_TRUE(m_canvas->choose_format(&error));
  ASSERT_TRUE(m_canvas->set_format(&error));
  ASSERT_TRUE(m_canvas->create_context(&error));
  m_canvas->close();
  m_canvas->close();
  EXPECT_FALSE(m_canvas->make_thread_context_current());
  EXPECT_FALSE(m_canvas->make_current(&error));
  EXPECT_EQ(error, 8u);
  // And bound again afterwards.
  bind();
  EXPECT_TRUE(m_surface->clear());
}

TEST_F(gl_canvas, the_target_is_found_from_the_native_window) {
  EXPECT_EQ(gl_target_of(to_native_window(m_canvas)), static_cast<s_graph::i_gl_target*>(m_canvas));
  EXPECT_EQ(gl_target_of(to_native_window(m_frame)), nullptr);
  EXPECT_EQ(gl_target_of(nullptr), nullptr);
}

} // namespace
