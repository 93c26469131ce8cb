#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/icon.h>

namespace s_core::s_relaytray {

// The program's icons in the desktop's tray: named records, one of them
// shown. A double click with the left button (two clicks within the
// desktop's double-click time, as the tray reports them one by one) and the
// menu's "&About..." are handed to the owner's callbacks on the
// user-interface thread.
class s_icon_tray {
public:
  enum e_message { add, remove };

  struct s_record {
    std::wstring name;
    std::wstring tooltip;
    wxIcon icon;
  };

  // The tray cuts longer tooltips.
  static constexpr size_t tooltip_limit = 63;

  s_icon_tray(std::function<void()> on_double_click, std::function<void()> on_about);
  ~s_icon_tray();
  s_icon_tray(const s_icon_tray&) = delete;
  s_icon_tray& operator=(const s_icon_tray&) = delete;

  // Appends the record {"main", "Proxy Module Client KVR-700", icon}.
  void add_icon(const wxIcon& icon);
  // Shows (again, when another was shown) or removes the icon of the named
  // record; false when no record has that name or the tray refuses.
  bool show(const std::wstring& name, e_message message);

  // The name of the icon shown; empty when none is.
  const std::wstring& shown() const { return m_shown; }
  // Whether the desktop has a tray to show icons in: without one the
  // program cannot be reached through it.
  static bool available();
  // Whether the tray holds the icon now (it takes it a moment after show).
  bool installed() const;
  // Where the tray's clicks and menu commands arrive.
  wxEvtHandler& events();

private:
  class s_tray_icon;

  std::unique_ptr<s_tray_icon> m_icon;
  std::vector<s_record> m_records;
  std::wstring m_shown;
};

} // namespace s_core::s_relaytray
