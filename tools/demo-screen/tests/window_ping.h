#pragma once
// Whether a program's window answers: the window manager's ping
// (_NET_WM_PING), which the toolkit answers from its main loop, on the UI
// thread, as it handles any input. A UI thread busy with something else
// answers late. The ping goes through a connection of its own to the X
// server; the answer comes back to the root window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdint>

namespace s_core::s_test {

class s_window_ping {
public:
  s_window_ping() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display)
      return;
    m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XFlush(m_display);
  }
  ~s_window_ping() {
    if (m_display)
      XCloseDisplay(m_display);
  }
  s_window_ping(const s_window_ping&) = delete;
  s_window_ping& operator=(const s_window_ping&) = delete;

  bool is_open() const { return m_display != nullptr; }

  // The milliseconds until the window answered one ping, or -1 when it did
  // not within `limit_ms`.
  int64_t round_trip_ms(Window window, int limit_ms) {
    const auto sent = std::chrono::steady_clock::now();
    const long stamp = ++m_stamp;
    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = window;
    ping.xclient.message_type = m_protocols;
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = long(m_ping);
    ping.xclient.data.l[1] = stamp;
    ping.xclient.data.l[2] = long(window);
    XSendEvent(m_display, window, False, NoEventMask, &ping);
    XFlush(m_display);
    const auto until = sent + std::chrono::milliseconds(limit_ms);
    for (;;) {
      while (XPending(m_display)) {
        XEvent e;
        XNextEvent(m_display, &e);
        if (e.type == ClientMessage && e.xclient.message_type == m_protocols &&
            Atom(e.xclient.data.l[0]) == m_ping && e.xclient.data.l[1] == stamp)
          return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       sent)
              .count();
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
              .count();
      if (left <= 0)
        return -1;
      pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
      ::poll(&fd, 1, int(left));
    }
  }

private:
  Display* m_display = nullptr;
  Atom m_protocols = 0;
  Atom m_ping = 0;
  long m_stamp = 0;
};

} // namespace s_core::s_test
