#pragma once
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include <cstdint>
#include <string>
#include <vector>

namespace s_core::s_dialogs {

// Sent as a command event of the control's id when the operator selects
// another tab.
wxDECLARE_EVENT(EVT_TAB_SELECTED, wxCommandEvent);

// The tab control of the dialogs the resources describe: a strip of tabs,
// each with a text and a number kept with it, laid out left to right in as
// many rows as the width needs, above an area framed for pages; a control
// too low for those rows narrows its tabs (their texts cut with "...")
// until they fit the rows it has (tab_rows.h), and a control wider than the
// windows it lies in keeps its tabs to the part of it they leave in sight. Pages are
// ordinary child windows that the dialog places and shows itself; selecting
// a tab shows nothing by itself. A click on another tab selects it and sends
// EVT_TAB_SELECTED; a selection made by program sends nothing.
class s_tab_ctrl final : public wxPanel {
public:
  s_tab_ctrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, const wxString& name = wxPanelNameStr);

  // The new tab's index (at most the count: later indexes append).
  int insert(int index, const std::wstring& text, intptr_t data);
  void set_text(int index, const std::wstring& text);
  // 0 for an index without a tab.
  intptr_t data(int index) const;
  int count() const { return int(m_tabs.size()); }
  void clear();
  // Within the control; empty for an index without a tab.
  wxRect tab_rect(int index) const;
  // -1 for none. The first tab inserted is selected.
  int selection() const { return m_selection; }
  void select(int index);

private:
  struct s_tab {
    std::wstring text;
    intptr_t data = 0;
    wxRect rect;
  };

  void layout_tabs();
  // The width of the control that its parents leave in sight; 0 when none.
  int visible_width() const;
  void on_paint(wxPaintEvent& event);
  void on_left_down(wxMouseEvent& event);
  wxSize DoGetBestClientSize() const override;

  std::vector<s_tab> m_tabs;
  int m_selection = -1;
  int m_strip_height = 0; // of the rows of tabs
};

// Makes the control from an object of class "kvrTabCtrl" in a dialog
// resource.
class s_tab_ctrl_xrc_handler final : public wxXmlResourceHandler {
public:
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;
};

} // namespace s_core::s_dialogs
