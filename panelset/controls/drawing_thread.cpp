/*
 * Keeps the process's drawing thread id in one atomic: note stores the caller's id, and the check
 * accepts that thread, or any thread while none is noted.
 */
#include "panelset/controls/drawing_thread.h"

#include <atomic>
#include <thread>

namespace s_core::s_gui {
namespace {

std::atomic<std::thread::id> drawing_thread{};

} // namespace

void note_drawing_thread() {
  drawing_thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool on_drawing_thread() {
  const std::thread::id id = drawing_thread.load(std::memory_order_relaxed);
  return id == std::thread::id() || id == std::this_thread::get_id();
}

} // namespace s_core::s_gui
