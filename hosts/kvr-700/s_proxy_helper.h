#pragma once
#include <cstdint>

#include "shared/i_window.h"

namespace s_core::s_kvr700 {

// Border styles the window object adds to the program's window.
enum class e_frame_style { thin_border, sizing_frame };

// What the window object does to the program's window, apart from the
// toolkit so that the rules are tested without a display.
class i_frame_port {
public:
  // The whole primary screen, at (0, 0).
  virtual s_window_rect screen() = 0;
  // The part of the primary screen a window may cover: the screen less the
  // desktop's panels.
  virtual s_window_rect work_area() = 0;
  // The window's current rectangle on the screen.
  virtual s_window_rect window_rect() = 0;
  // Adds a style; the window keeps those it had.
  virtual void add_style(e_frame_style style) = 0;
  // Moves and sizes the window without activating or raising it.
  virtual void place(const s_window_rect& rect) = 0;
  // Lets go of the mouse capture and, while the left button that pressed is
  // still down once the current message is handled, has the window manager
  // (or the toolkit, without one) move the window with the pointer.
  virtual void begin_move() = 0;
  // Ends the message loop once the current message is handled; the window
  // stays until the application is done with it.
  virtual void post_close() = 0;

protected:
  ~i_frame_port() = default;
};

// `window` fitted to `area`: no wider or taller than it, then moved as little
// as it takes to lie on it whole, so that every control of the window can
// be reached.
s_window_rect kept_on(const s_window_rect& window, const s_window_rect& area);

// The display program's window object, handed to the application: the
// screen modes, the saved rectangle (the whole screen until the profile's
// is set), the window drag and the close request.
class s_proxy_helper final : public i_window {
public:
  explicit s_proxy_helper(i_frame_port& frame);

  // A thin border when either flag is set, else a sizing frame; then the
  // whole screen (fullscreen) or the saved rectangle fitted to the work
  // area (a profile saved on a larger screen). Answers 1.
  int set_screen_mode(bool fullscreen, bool fixedscreen) override;
  void set_rect(const s_window_rect* rect) override;
  void get_window_rect(s_window_rect* rect) override;
  void get_saved_rect(s_window_rect* rect) override;
  // A press on a drag area moves the window, unless the screen is fixed.
  void begin_drag(bool pressed) override;
  void close() override;

  bool fullscreen() const { return m_fullscreen; }
  bool fixedscreen() const { return m_fixedscreen; }

private:
  // The saved rectangle is kept as its four edges, as the profile gives
  // them; rectangles from a profile are outside input, so the sums are taken
  // in 64 bits and clamped.
  struct s_edges {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
  };
  static s_edges edges_of(const s_window_rect& rect);
  static s_window_rect rect_of(const s_edges& edges);

  i_frame_port& m_frame;
  s_edges m_saved;
  bool m_fullscreen = false;
  bool m_fixedscreen = false;
};

} // namespace s_core::s_kvr700
