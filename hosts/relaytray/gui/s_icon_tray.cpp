#include "hosts/relaytray/gui/s_icon_tray.h"

#include <algorithm>
#include <chrono>

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/taskbar.h>

#include "hosts/relaytray/core/s_click_pair.h"
#include "hosts/relaytray/gui/relaytray_resources.h"

namespace s_core::s_relaytray {

// GTK reports every click of the icon as one, and, when a click is not
// handled, a double click after it: a real double click would come as two.
// Each click is taken here, and two within the desktop's double-click time
// are the one gesture.
class s_icon_tray::s_tray_icon final : public wxTaskBarIcon {
public:
  s_tray_icon(std::function<void()> on_double_click, std::function<void()> on_about)
      : m_on_double_click(std::move(on_double_click)), m_on_about(std::move(on_about)),
        m_clicks(double_click_ms()) {
    Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      if (m_clicks.click(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()))
        m_on_double_click();
    });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_on_about(); }, id_about_command);
  }

protected:
  // The window menu's entry, which the desktop's tray offers instead.
  wxMenu* CreatePopupMenu() override {
    auto* menu = new wxMenu;
    menu->Append(id_about_command, "&About...");
    return menu;
  }

private:
  // The desktop's setting, or GTK's usual 400 ms where it says none.
  static int64_t double_click_ms() {
    const int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    return ms > 0 ? ms : 400;
  }

  std::function<void()> m_on_double_click, m_on_about;
  s_click_pair m_clicks;
};

s_icon_tray::s_icon_tray(std::function<void()> on_double_click, std::function<void()> on_about)
    : m_icon(std::make_unique<s_tray_icon>(std::move(on_double_click), std::move(on_about))) {}

s_icon_tray::~s_icon_tray() {
  if (!m_shown.empty())
    show(m_shown, remove);
  // The tray object goes through the event loop, as every wx window does.
  m_icon.release()->Destroy();
}

void s_icon_tray::add_icon(const wxIcon& icon) {
  m_records.push_back({L"main", L"Proxy Module Client KVR-700", icon});
}

bool s_icon_tray::show(const std::wstring& name, e_message message) {
  const auto record =
      std::find_if(m_records.begin(), m_records.end(), [&](const s_record& r) { return r.name == name; });
  if (record == m_records.end())
    return false;
  if (message == remove) {
    const bool removed = m_icon->RemoveIcon();
    if (m_shown == name)
      m_shown.clear();
    return removed;
  }
  if (!m_icon->SetIcon(wxBitmapBundle(record->icon), record->tooltip.substr(0, tooltip_limit)))
    return false;
  m_shown = name;
  return true;
}

bool s_icon_tray::available() {
  return wxTaskBarIcon::IsAvailable();
}

bool s_icon_tray::installed() const {
  return m_icon->IsIconInstalled();
}

wxEvtHandler& s_icon_tray::events() {
  return *m_icon;
}

} // namespace s_core::s_relaytray
