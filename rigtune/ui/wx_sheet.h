#pragma once
#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <memory>
#include <vector>

namespace s_core::s_dialogs {
class s_wx_dialog_view;
}

namespace s_core::s_rigtune {

class s_property_sheet;
using s_dialogs::s_wx_dialog_view;

// The property sheet's window: the six pages in a list beside them, OK,
// Cancel and Apply, and the about box. A page's window is made with the
// sheet; its logic opens when the page is first shown.
class s_wx_sheet final : public wxPropertySheetDialog {
public:
  // The window's name, by which a test finds it.
  static constexpr char name[] = "sheet";
  static constexpr int id_about = 16;
  static constexpr int list_width = 100;

  explicit s_wx_sheet(s_property_sheet& sheet);
  ~s_wx_sheet() override;

  // Shows the sheet until it ends; the pages are closed before it goes.
  void run();

private:
  void open_page(size_t index);
  void show_refused(int index);
  void update_apply();
  void on_page_changed(wxBookCtrlEvent& event);
  void on_ok(wxCommandEvent& event);
  void on_cancel(wxCommandEvent& event);
  void on_apply(wxCommandEvent& event);
  void on_about(wxCommandEvent& event);

  s_property_sheet& m_sheet;
  std::vector<std::unique_ptr<s_wx_dialog_view>> m_views; // one per page once opened
  std::vector<wxWindow*> m_panels;
};

} // namespace s_core::s_rigtune
