#pragma once
#include "shared/i_ref.h"
#include "shared/native_window.h"

namespace s_core {

class i_window;

// The whole display as one application object, driven by a host (the
// display program or the embedded control) on its UI thread. Calling order:
// create_proxy_module, init, set_hwnd (only after init succeeded), on_size
// with the client size, then on_timer(true) every 5 ms with the window's
// messages forwarded; at the end done, then release_proxy_module. done is
// also the clean-up after a failed init or set_hwnd.
//
// Coordinates are client coordinates of the host window; `keys` are the
// mouse key flags the hosts make of each mouse message (1 left, 2 right,
// 4 shift, 8 control, 0x10 middle button; hosts/viewhost/mouse_keys.h); `delta` carries the 16-bit wheel delta in
// its low 16 bits, read as a signed value.
class i_viewshell : public i_ref {
public:
  // The window object is the host's (null when embedded).
  virtual bool init(const wchar_t* config_file, i_window* window, bool embedded) = 0;
  virtual void done() = 0;
  virtual bool set_hwnd(native_window hwnd) = 0;
  virtual void on_mouse_leave() = 0;
  virtual void on_size(int width, int height) = 0;
  virtual void on_move(int x, int y) = 0;
  virtual void on_timer(bool clear_dirty) = 0;
  virtual void on_close() = 0;
  virtual void on_paint() = 0;
  virtual void on_mouse_move(int x, int y) = 0;
  virtual void on_lbutton_up(int x, int y, unsigned keys) = 0;
  virtual void on_lbutton_down(int x, int y, unsigned keys) = 0;
  virtual void on_rbutton_up(int x, int y, unsigned keys) = 0;
  virtual void on_rbutton_down(int x, int y, unsigned keys) = 0;
  virtual void on_mouse_wheel(int x, int y, int delta, unsigned keys) = 0;
};

// Exports of the application library. The module folder is the host's
// program (or control) folder with its trailing separator. The object comes
// with one reference; null when it cannot be made.
i_viewshell* create_proxy_module(const wchar_t* module_folder);
// Drops the host's reference; the last one deletes the object.
void release_proxy_module(i_viewshell* app);

} // namespace s_core
