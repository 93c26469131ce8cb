#pragma once
#include <wx/listctrl.h>

namespace s_core::s_dlgpack {

class i_list_ldblclk;

// The file list of a chooser (resources name it with
// subclass="CListFilesCtrl"): a double click on a row (or Return, which the
// list takes alike), after the list's own handling, tells its listener (the
// chooser), which takes it as OK.
class CListFilesCtrl final : public wxListCtrl {
public:
  CListFilesCtrl();

  // Not owned; null until the chooser sets it.
  void set_listener(i_list_ldblclk* listener) { m_listener = listener; }

private:
  i_list_ldblclk* m_listener = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CListFilesCtrl);
};

} // namespace s_core::s_dlgpack
