/*
 * Implements the fake application object that host tests drive. Each host call becomes one journal
 * line through write, which marks any line other than the release that arrives after done.
 * set_hwnd builds a double-buffer renderer over the window's GL target when it has one. Size,
 * paint and button calls then set m_invalidated, and on_timer redraws the whole window in
 * fake_frame_color only while that flag is set. Ticks and presented frames are counted, but only
 * the first of each is journalled.
 */
#include "tests/support/fake_viewshell.h"

#include <sstream>

#include "hosts/viewhost/s_gl_canvas.h"
#include "platform/utf16.h"
#include "shared/i_double_buffer.h"
#include "shared/s_logger.h"

namespace s_core::s_test {

// Splits the text on commas and skips words it does not know; "refuse_close=3" takes what follows
// its 13-character prefix, giving refused_closes 3.
s_fake_viewshell_options parse_fake_viewshell_options(const std::string& text) {
  s_fake_viewshell_options options;
  std::istringstream words(text);
  for (std::string word; std::getline(words, word, ',');) {
    if (word == "fail_create")
      options.fail_create = true;
    else if (word == "fail_init")
      options.fail_init = true;
    else if (word == "fail_set_hwnd")
      options.fail_set_hwnd = true;
    else if (word.rfind("refuse_close=", 0) == 0)
      options.refused_closes = std::stoi(word.substr(13));
  }
  return options;
}

s_fake_viewshell::s_fake_viewshell(const std::wstring& module_folder, const s_fake_viewshell_options& options,
                                   journal_fn journal)
    : m_options(options), m_journal(std::move(journal)) {
  write("create " + s_platform::to_utf8(module_folder));
}

s_fake_viewshell::~s_fake_viewshell() {
  // Through the log as well: the host closes it only after this.
  s_logger::log_s(L"Fake application released", L"", 0, s_logger::INFO);
  write("release");
}

// With an empty journal function nothing is written; an on_paint after done is journalled as
// "on_paint after done".
void s_fake_viewshell::write(const std::string& line) {
  // A host calls nothing but the release after done.
  if (m_journal)
    m_journal(m_done && line != "release" ? line + " after done" : line);
}

bool s_fake_viewshell::init(const wchar_t* config_file, i_window* window, bool embedded) {
  write("init " + s_platform::to_utf8(config_file ? config_file : L"(null)") +
        (window ? " window" : " no-window") + (embedded ? " embedded" : " standalone"));
  if (m_options.fail_init)
    return false;
  m_window = window;
  if (m_window)
    m_window->set_rect(&m_options.window_rect);
  return true;
}

// The renderer is finished against its target before both are forgotten, so a later on_timer finds
// no renderer and draws nothing.
void s_fake_viewshell::done() {
  write("done ticks:" + std::string(m_ticks ? "some" : "none") +
        " frames:" + std::string(m_frames ? "some" : "none"));
  if (m_renderer) {
    m_renderer->done(m_target);
    safe_release(m_renderer);
  }
  m_target = nullptr;
  m_window = nullptr;
  m_done = true;
}

bool s_fake_viewshell::set_hwnd(native_window hwnd) {
  write(std::string("set_hwnd") + (hwnd ? "" : " null"));
  if (m_options.fail_set_hwnd || !hwnd)
    return false;
  // A window that cannot draw (the forwarding tests' plain one) is kept
  // without a renderer.
  m_target = s_viewhost::gl_target_of(hwnd);
  if (!m_target)
    return true;
  // Only a window with a GL target gets a renderer; if the renderer refuses the target, the host
  // is told false.
  m_renderer = s_graph::create_double_buffer();
  if (!m_renderer || !m_renderer->init(m_target)) {
    write("renderer refused");
    return false;
  }
  return true;
}

// The leave is journalled once; only a move, button or wheel call clears m_left so that the next
// leave is written again.
void s_fake_viewshell::on_mouse_leave() {
  if (!m_left)
    write("on_mouse_leave");
  m_left = true;
}

void s_fake_viewshell::on_size(int width, int height) {
  write("on_size " + std::to_string(width) + " " + std::to_string(height));
  // A zero width or height is journalled but neither resizes the renderer nor asks for a redraw.
  if (width == 0 || height == 0)
    return;
  if (m_window) {
    s_window_rect rect;
    m_window->get_window_rect(&rect);
  }
  if (m_renderer)
    m_renderer->resize(width, height);
  m_invalidated = true;
}

void s_fake_viewshell::on_move(int x, int y) {
  write("on_move");
}

void s_fake_viewshell::on_timer(bool clear_dirty) {
  // Every tick is counted but only the first is journalled. The flag is cleared before clear(), so
  // a failed clear drops that redraw until the next invalidation.
  if (m_ticks++ == 0)
    write(std::string("on_timer ") + (clear_dirty ? "true" : "false"));
  if (!m_invalidated || !m_renderer)
    return;
  m_invalidated = false;
  if (!m_renderer->clear())
    return;
  const s_graph::s_rect all{0, 0, m_renderer->width(), m_renderer->height()};
  m_renderer->fill_gradient_rect(&all, &fake_frame_color, &fake_frame_color);
  // frames counts successful presents; only the first is journalled as "drawn".
  if (m_renderer->present() && m_frames++ == 0)
    write("drawn");
}

void s_fake_viewshell::on_close() {
  // Each refusal uses up one; with refuse_close=2 the first two requests are refused and the third
  // closes the window.
  if (m_options.refused_closes > 0) {
    --m_options.refused_closes;
    write("on_close refused");
    return;
  }
  write("on_close");
  if (m_window)
    m_window->close();
}

void s_fake_viewshell::on_paint() {
  write("on_paint");
  m_invalidated = true;
}

// Button events clear the leave mark and ask for a redraw; moves and wheel turns only clear the
// mark.
void s_fake_viewshell::mouse(const char* name, int x, int y, unsigned keys) {
  m_left = false;
  std::ostringstream line;
  line << name << " " << x << " " << y << " " << keys;
  write(line.str());
  m_invalidated = true;
}

void s_fake_viewshell::on_mouse_move(int x, int y) {
  m_left = false;
  write("on_mouse_move " + std::to_string(x) + " " + std::to_string(y));
}

void s_fake_viewshell::on_lbutton_up(int x, int y, unsigned keys) {
  mouse("on_lbutton_up", x, y, keys);
}

void s_fake_viewshell::on_lbutton_down(int x, int y, unsigned keys) {
  mouse("on_lbutton_down", x, y, keys);
}

void s_fake_viewshell::on_rbutton_up(int x, int y, unsigned keys) {
  mouse("on_rbutton_up", x, y, keys);
}

void s_fake_viewshell::on_rbutton_down(int x, int y, unsigned keys) {
  mouse("on_rbutton_down", x, y, keys);
}

void s_fake_viewshell::on_mouse_wheel(int x, int y, int delta, unsigned keys) {
  m_left = false;
  std::ostringstream line;
  line << "on_mouse_wheel " << x << " " << y << " " << delta << " " << keys;
  write(line.str());
}

} // namespace s_core::s_test
