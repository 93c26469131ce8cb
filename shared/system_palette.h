#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "shared/delegates.h"

namespace s_core::s_resources {

// The system colours of the program's own native windows (the settings
// dialogs and their buttons), held in the process instead of being set for
// the whole desktop. Indices follow the Windows system-colour numbering the
// themes use (0 scroll bar, 5 window background, 8 window text, 15 button
// face, 18 button text, ...). An index without a colour leaves the window's
// toolkit look. The theme manager sets all of them at once at every variant
// change and clears them at its end; the dialogs read them and repaint when
// `changed` fires, and leave it before the manager's end. UI thread only.
class s_system_palette {
public:
  static constexpr int count = 30;
  // 0x00BBGGRR, as the themes give them.
  using colorref = uint32_t;
  using colors = std::array<std::optional<colorref>, count>;

  // Fired after every set, also one that changed nothing.
  struct s_changed_dlgt : tpl_s_delegate<> {
  } changed;

  // The colour of the index; false when it has none (or is out of range).
  bool color(int index, colorref* out) const {
    if (index < 0 || index >= count || !m_colors[size_t(index)])
      return false;
    if (out)
      *out = *m_colors[size_t(index)];
    return true;
  }
  const colors& all() const { return m_colors; }

  void set(const colors& next) {
    m_colors = next;
    changed.invoke();
  }

private:
  colors m_colors{};
};

} // namespace s_core::s_resources
