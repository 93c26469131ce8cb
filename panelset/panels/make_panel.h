#pragma once
#include <new>
#include <utility>

namespace s_core::s_gui {

// What the factories return: a new panel, or null when it (or a part its
// constructor makes) cannot be allocated.
template <class T, class... A> T* make_panel(A&&... args) noexcept {
  try {
    return new (std::nothrow) T(std::forward<A>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

} // namespace s_core::s_gui
