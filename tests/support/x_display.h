#pragma once
// The test's own hand on the X display the programs run on (Xvfb): finds
// their windows, reads pixels off the screen, and moves the pointer,
// clicks, turns the wheel and types through the XTEST extension, as an
// operator would. Every action is flushed to the server at once.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace s_core::s_test {

struct s_screen_rect {
  int x = 0, y = 0, width = 0, height = 0;
};

class s_x_display {
public:
  // A program's window may go between the listing of the windows and a
  // question about one (a message box closed): the failed request is let
  // be, rather than ending the test as Xlib's own handler would.
  s_x_display() : m_display(XOpenDisplay(nullptr)) {
    static const XErrorHandler xlib_handler = XSetErrorHandler(gone_window_is_no_error);
    s_xlib_handler = xlib_handler;
  }
  ~s_x_display() {
    if (m_display)
      XCloseDisplay(m_display);
  }
  s_x_display(const s_x_display&) = delete;
  s_x_display& operator=(const s_x_display&) = delete;

  bool is_open() const { return m_display != nullptr; }
  Display* display() const { return m_display; }

  // A mapped top-level window titled `title`, or 0.
  Window find_window(const std::string& title) const {
    for (Window window : top_windows())
      if (name_of(window) == title)
        return window;
    return 0;
  }

  // A mapped top-level window titled `title` whose program is `pid` (its
  // _NET_WM_PID, which the toolkit sets), or 0: one program's window among
  // those of others alike on the same display.
  Window find_window(const std::string& title, long pid) const {
    for (Window window : top_windows())
      if (name_of(window) == title && pid_of(window) == pid)
        return window;
    return 0;
  }

  // The process that made the window (_NET_WM_PID), 0 when it does not say.
  long pid_of(Window window) const {
    const Atom property = XInternAtom(m_display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(m_display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &left, &data) == Success &&
        data && format == 32 && count == 1)
      pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
      XFree(data);
    return pid;
  }

  // The mapped top-level windows, bottom of the stack first.
  std::vector<Window> top_windows() const {
    Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> shown;
    if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
      return shown;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable)
        shown.push_back(children[i]);
    }
    if (children)
      XFree(children);
    return shown;
  }

  // The window's title (WM_NAME).
  std::string name_of(Window window) const {
    char* name = nullptr;
    std::string text;
    if (XFetchName(m_display, window, &name) && name)
      text = name;
    if (name)
      XFree(name);
    return text;
  }

  // The window's rectangle on the screen.
  s_screen_rect geometry(Window window) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
  }

  // The part of the window that lies on the screen.
  s_screen_rect on_screen(Window window) const {
    s_screen_rect r = geometry(window);
    const Screen* screen = DefaultScreenOfDisplay(m_display);
    r.width = std::max(0, std::min(r.x + r.width, WidthOfScreen(screen)) - std::max(r.x, 0));
    r.height = std::max(0, std::min(r.y + r.height, HeightOfScreen(screen)) - std::max(r.y, 0));
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    return r;
  }

  // "name/class" of the window's WM_CLASS.
  std::string class_hint(Window window) const {
    XClassHint hint{};
    if (!XGetClassHint(m_display, window, &hint))
      return {};
    std::string text =
        std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
    return text;
  }

  // R, G, B, A (opaque) of a rectangle that lies on the screen, rows
  // top-down; empty when it cannot be read.
  std::vector<uint8_t> pixels(const s_screen_rect& area) const {
    std::vector<uint8_t> rgba;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
      return rgba;
    rgba.resize(size_t(area.width) * size_t(area.height) * 4);
    // The server's usual format (B, G, R, X bytes) is read as it lies; any
    // other a pixel at a time.
    const bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < area.height; ++y) {
      uint8_t* out = &rgba[size_t(y) * size_t(area.width) * 4];
      const auto* row =
          reinterpret_cast<const uint8_t*>(image->data) + size_t(y) * size_t(image->bytes_per_line);
      for (int x = 0; x < area.width; ++x, out += 4) {
        if (bgrx) {
          out[0] = row[x * 4 + 2];
          out[1] = row[x * 4 + 1];
          out[2] = row[x * 4];
        } else {
          const unsigned long value = XGetPixel(image, x, y);
          out[0] = uint8_t((value & image->red_mask) >> 16);
          out[1] = uint8_t((value & image->green_mask) >> 8);
          out[2] = uint8_t(value & image->blue_mask);
        }
        out[3] = 255;
      }
    }
    XDestroyImage(image);
    return rgba;
  }

  // How many different colours (up to `enough`) RGBA pixels show: a cleared
  // or unpainted window has one.
  static size_t colours_in(const std::vector<uint8_t>& rgba, size_t enough) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size() && seen.size() < enough; i += 4) {
      const uint32_t colour = uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2];
      if (std::find(seen.begin(), seen.end(), colour) == seen.end())
        seen.push_back(colour);
    }
    return seen.size();
  }

  // R, G, B of a screen pixel.
  std::array<uint8_t, 3> pixel(int x, int y) const {
    const std::vector<uint8_t> rgba = pixels({x, y, 1, 1});
    if (rgba.empty())
      return {};
    return {rgba[0], rgba[1], rgba[2]};
  }

  void move_pointer(int x, int y) const {
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XFlush(m_display);
  }
  // Whether no other client holds the pointer grabbed: this one can grab it
  // (and lets go at once).
  bool pointer_is_free() const {
    const int result = XGrabPointer(m_display, DefaultRootWindow(m_display), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
      XUngrabPointer(m_display, CurrentTime);
    XFlush(m_display);
    return result == GrabSuccess;
  }
  // Button 1 left, 3 right, 4 and 5 the wheel away from and towards the user.
  void button(unsigned button, bool press) const {
    XTestFakeButtonEvent(m_display, button, press, CurrentTime);
    XFlush(m_display);
  }
  void click(unsigned button_number = 1) const {
    button(button_number, true);
    button(button_number, false);
  }
  // A key with modifiers held: `modifier` (0 for none) goes down first.
  void type(KeySym key, KeySym modifier = 0) const {
    const KeyCode mod = modifier ? XKeysymToKeycode(m_display, modifier) : 0;
    const KeyCode code = XKeysymToKeycode(m_display, key);
    if (mod)
      XTestFakeKeyEvent(m_display, mod, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (mod)
      XTestFakeKeyEvent(m_display, mod, False, CurrentTime);
    XFlush(m_display);
  }
  // The window and every window inside it exposed, as when a window that
  // lay over it goes away: each gets an Expose for all of it.
  void expose(Window window) const {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(m_display, window, &attributes) && attributes.c_class == InputOutput)
      XClearArea(m_display, window, 0, 0, 0, 0, True);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, window, &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i)
        expose(children[i]);
      if (children)
        XFree(children);
    }
    XFlush(m_display);
  }
  // The keyboard to this window, as a window manager gives it.
  void focus(Window window) const {
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XFlush(m_display);
  }
  // The text of the primary selection (what a program's user selected last,
  // such as an edit's text after a triple click); empty when there is none
  // within `timeout_ms`.
  std::string primary_selection(int timeout_ms = 2000) const {
    const Window asking = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    const Atom into = XInternAtom(m_display, "KVR_TEST_SELECTION", False);
    XConvertSelection(m_display, XA_PRIMARY, utf8, into, asking, CurrentTime);
    XFlush(m_display);
    std::string text;
    for (int waited = 0; waited < timeout_ms; waited += 10) {
      XEvent event{};
      if (!XCheckTypedWindowEvent(m_display, asking, SelectionNotify, &event)) {
        ::usleep(10000);
        continue;
      }
      if (event.xselection.property != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, asking, into, 0, 4096, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data)
          text.assign(reinterpret_cast<const char*>(data), count);
        if (data)
          XFree(data);
      }
      break;
    }
    XDestroyWindow(m_display, asking);
    XFlush(m_display);
    return text;
  }
  // The window manager's close request (the close box).
  void request_close(Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
  }

private:
  // A screen read while the screen or the window changes (a window being
  // mapped or resized) may be refused: pixels() then reads nothing, and its
  // caller looks again.
  static int gone_window_is_no_error(Display* display, XErrorEvent* error) {
    constexpr unsigned char get_image_request = 73; // X_GetImage of the core protocol
    const bool refused_read = error->error_code == BadMatch && error->request_code == get_image_request;
    return error->error_code == BadWindow || refused_read ? 0 : s_xlib_handler(display, error);
  }
  static inline XErrorHandler s_xlib_handler = nullptr;

  Display* m_display;
};

} // namespace s_core::s_test
