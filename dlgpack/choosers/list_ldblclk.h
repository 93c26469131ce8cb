#pragma once

namespace s_core::s_dlgpack {

// Told by a chooser's file list (CListFilesCtrl) of a double click on it,
// after the list's own handling. No reference count.
class i_list_ldblclk {
public:
  virtual void on_double_click() = 0;

protected:
  ~i_list_ldblclk() = default;
};

} // namespace s_core::s_dlgpack
