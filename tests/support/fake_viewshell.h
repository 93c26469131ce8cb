#pragma once
// An application object for host tests: it keeps the order of the host's
// calls in a journal, one line a call, and draws a plain frame on the GL
// target it is given. Built into the stand-in application library
// (libviewshell.so of tests/fake-viewshell/), which the hosts load in place
// of the real one; suites that forward messages use it in process.
#include <functional>
#include <string>

#include "shared/i_viewshell.h"
#include "shared/i_window.h"
#include "shared/tpl_s_color.h"

namespace s_core::s_graph {
class i_double_buffer;
class i_gl_target;
} // namespace s_core::s_graph

namespace s_core::s_test {

struct s_fake_viewshell_options {
  bool fail_create = false;
  bool fail_init = false;
  bool fail_set_hwnd = false;
  // Close requests turned down before one is confirmed, as an operator who
  // answers the exit confirmation with Cancel.
  int refused_closes = 0;
  // Where a standalone application puts the window at init (its profile's
  // rectangle).
  s_window_rect window_rect{100, 80, 480, 360};
};

// "fail_create", "fail_init", "fail_set_hwnd", "refuse_close=N", separated
// by commas; unknown words are ignored.
s_fake_viewshell_options parse_fake_viewshell_options(const std::string& text);

// The frame the fake draws: the whole window in this colour.
constexpr s_colors::tpl_s_color<uint8_t> fake_frame_color{32, 160, 96, 255};

class s_fake_viewshell final : public i_viewshell {
public:
  using journal_fn = std::function<void(const std::string&)>;
  s_fake_viewshell(const std::wstring& module_folder, const s_fake_viewshell_options& options,
                   journal_fn journal);
  ~s_fake_viewshell() override;

  bool init(const wchar_t* config_file, i_window* window, bool embedded) override;
  void done() override;
  bool set_hwnd(native_window hwnd) override;
  void on_mouse_leave() override;
  void on_size(int width, int height) override;
  void on_move(int x, int y) override;
  void on_timer(bool clear_dirty) override;
  void on_close() override;
  void on_paint() override;
  void on_mouse_move(int x, int y) override;
  void on_lbutton_up(int x, int y, unsigned keys) override;
  void on_lbutton_down(int x, int y, unsigned keys) override;
  void on_rbutton_up(int x, int y, unsigned keys) override;
  void on_rbutton_down(int x, int y, unsigned keys) override;
  void on_mouse_wheel(int x, int y, int delta, unsigned keys) override;

  int ticks() const { return m_ticks; }
  int frames() const { return m_frames; }

private:
  void write(const std::string& line);
  void mouse(const char* name, int x, int y, unsigned keys);

  s_fake_viewshell_options m_options;
  journal_fn m_journal;
  i_window* m_window = nullptr;
  s_graph::i_double_buffer* m_renderer = nullptr;
  s_graph::i_gl_target* m_target = nullptr;
  bool m_invalidated = false;
  bool m_done = false;
  bool m_left = false; // the pointer's leave is written once until it moves again
  int m_ticks = 0;
  int m_frames = 0;
};

} // namespace s_core::s_test
