#pragma once
#include <cstdint>

namespace s_core {

struct s_window_rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The host's main window as the application sees it; owned by the host.
class i_window {
public:
  virtual ~i_window() = default;
  virtual int set_screen_mode(bool fullscreen, bool fixedscreen) = 0;
  virtual void set_rect(const s_window_rect* rect) = 0;
  virtual void get_window_rect(s_window_rect* rect) = 0;
  virtual void get_saved_rect(s_window_rect* rect) = 0;
  virtual void begin_drag(bool pressed) = 0;
  virtual void close() = 0;
};

} // namespace s_core
