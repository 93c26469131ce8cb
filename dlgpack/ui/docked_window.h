#pragma once
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/wxdialogs/wx_dialog_view.h"

class wxScrollBar;
class wxScrollEvent;

namespace s_core::s_dialogs {
class s_xrc_resources;
}

namespace s_core::s_dlgpack {

class CSettings;
class s_settings_scroll;

// The window of one of the library's docked panels, a hidden child of the
// host's window: a caption with the panel's title (its label) and a close
// box above the panel's resource, with a view over both for the panel's
// logic, which is opened when the window has been made. A settings panel
// (given its logic as `settings`) keeps its tab control 7095 as wide as the
// panel and as high as the pages need, has its pages placed below the tabs'
// rows again whenever it is sized, and scrolls it with a bar of its own and
// with the wheel anywhere over it. When the
// window goes, by Destroy or with the host's window, the logic is closed
// first, while the controls are still there.
class s_docked_window final : public wxPanel {
public:
  s_docked_window(wxWindow* parent, const s_dialogs::s_xrc_resources& resources, int template_id,
                  s_dialogs::i_dialog_logic& logic, std::function<void()> on_close_box,
                  CSettings* settings = nullptr);
  ~s_docked_window() override;

  // False when the resource had no such panel (the window is useless).
  bool made() const { return m_body != nullptr; }
  s_dialogs::s_wx_dialog_view* view() const { return m_view.get(); }
  void SetLabel(const wxString& label) override;
  // Sizes the panel's pages and controls to their texts again.
  void fit_contents();

private:
  class s_caption;
  class s_wheel;

  void on_size(wxSizeEvent& event);
  void on_scroll(wxScrollEvent& event);
  // A wheel turn over the panel: true when it scrolled (or could have).
  bool on_wheel(const wxMouseEvent& event);
  void move_to(int position);
  void on_destroy(wxWindowDestroyEvent& event);
  void layout_body();
  void place_tabs();

  s_dialogs::i_dialog_logic& m_logic;
  s_caption* m_caption = nullptr;
  wxPanel* m_body = nullptr;
  wxScrollBar* m_bar = nullptr;
  wxWindow* m_tabs = nullptr;
  CSettings* m_settings;
  s_settings_scroll* m_scrolling;
  bool m_placing_again = false; // within place_tabs' second layout
  // Each settings page's own height, before place_tabs stretched it.
  std::unordered_map<const wxWindow*, int> m_page_heights;
  std::unique_ptr<s_dialogs::s_wx_dialog_view> m_view;
  std::unique_ptr<s_wheel> m_wheel;
  int m_wheel_rest = 0; // of a smooth wheel's turns, short of a notch
};

} // namespace s_core::s_dlgpack
