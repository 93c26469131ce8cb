#pragma once
#include <wx/listctrl.h>
#include <wx/xrc/xmlres.h>

namespace s_core::s_dlgpack {

class i_list_ldblclk;

// The file list of a chooser (resource class "CListFilesCtrl"): a double
// click on a row (or Return, which the list takes alike), after the list's
// own handling, tells its listener (the chooser), which takes it as OK.
class CListFilesCtrl final : public wxListCtrl {
public:
  CListFilesCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);

  // Not owned; null until the chooser sets it.
  void set_listener(i_list_ldblclk* listener) { m_listener = listener; }

private:
  i_list_ldblclk* m_listener = nullptr;
};

// Makes the list from an object of class "CListFilesCtrl" (the list styles
// the library uses).
class s_list_files_xrc_handler final : public wxXmlResourceHandler {
public:
  s_list_files_xrc_handler();
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;
};

} // namespace s_core::s_dlgpack
