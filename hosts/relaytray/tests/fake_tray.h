#pragma once
// A system tray on the test's X display, as a desktop panel offers one: it
// owns the tray selection, takes the icons that ask to be docked into a
// window of its own, and notices when they go.
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace relaytray_test {

class s_fake_tray {
public:
  s_fake_tray() : m_display(XOpenDisplay(nullptr)) {}
  ~s_fake_tray() {
    m_stop = true;
    if (m_thread.joinable())
      m_thread.join();
    if (m_display)
      XCloseDisplay(m_display);
  }
  s_fake_tray(const s_fake_tray&) = delete;
  s_fake_tray& operator=(const s_fake_tray&) = delete;

  // Takes the tray selection and tells the screen's clients so. `shown`:
  // the tray's window is on the screen, in its bottom right corner as a
  // desktop panel's tray is, so that its icons can be clicked through the
  // X server and no window placed in the middle covers them.
  bool start(bool shown = false) {
    if (!m_display)
      return false;
    const int screen = DefaultScreen(m_display);
    const Window root = RootWindow(m_display, screen);
    m_window = XCreateSimpleWindow(m_display, root, DisplayWidth(m_display, screen) - 64,
                                   DisplayHeight(m_display, screen) - 64, 64, 64, 0, 0, 0);
    if (shown)
      XMapWindow(m_display, m_window);
    char name[64];
    std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
    const Atom selection = XInternAtom(m_display, name, False);
    XSetSelectionOwner(m_display, selection, m_window, CurrentTime);
    if (XGetSelectionOwner(m_display, selection) != m_window)
      return false;
    XClientMessageEvent manager{};
    manager.type = ClientMessage;
    manager.window = root;
    manager.message_type = XInternAtom(m_display, "MANAGER", False);
    manager.format = 32;
    manager.data.l[0] = CurrentTime;
    manager.data.l[1] = long(selection);
    manager.data.l[2] = long(m_window);
    XSendEvent(m_display, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&manager));
    XFlush(m_display);
    m_thread = std::thread([this] { run(); });
    return true;
  }

  // Icons docked and not gone since.
  int icons() const { return m_icons; }
  // Icons that were ever docked.
  int docked() const { return m_docked; }
  // The window of the icon docked last (at the tray window's top left).
  Window icon() const { return m_icon; }

private:
  void run() {
    const Atom opcode = XInternAtom(m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
    constexpr long request_dock = 0;
    while (!m_stop) {
      while (XPending(m_display)) {
        XEvent e;
        XNextEvent(m_display, &e);
        if (e.type == ClientMessage && e.xclient.message_type == opcode &&
            e.xclient.data.l[1] == request_dock) {
          const Window icon = Window(e.xclient.data.l[2]);
          XSelectInput(m_display, icon, StructureNotifyMask);
          XReparentWindow(m_display, icon, m_window, 0, 0);
          XMapWindow(m_display, icon);
          XFlush(m_display);
          m_icon = icon;
          ++m_icons;
          ++m_docked;
        } else if (e.type == DestroyNotify || (e.type == ReparentNotify && e.xreparent.parent != m_window)) {
          --m_icons;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  Display* m_display;
  Window m_window = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_icons{0}, m_docked{0};
  std::atomic<Window> m_icon{0};
  std::thread m_thread;
};

} // namespace relaytray_test
