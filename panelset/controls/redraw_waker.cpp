/*
 * Stores the one waker in an atomic: release on store and acquire on load let any thread set it or
 * call it.
 */
#include "panelset/controls/redraw_waker.h"

#include <atomic>

namespace s_core::s_gui {
namespace {

std::atomic<redraw_waker> g_waker{nullptr};

} // namespace

void set_redraw_waker(redraw_waker waker) {
  g_waker.store(waker, std::memory_order_release);
}

void wake_redraw() {
  if (const redraw_waker waker = g_waker.load(std::memory_order_acquire))
    waker();
}

} // namespace s_core::s_gui
