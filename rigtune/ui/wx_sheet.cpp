#include "rigtune/ui/wx_sheet.h"

#include <algorithm>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "platform/wxdialogs/modal_boxes.h"
#include "platform/wxdialogs/wx_dialog_view.h"
#include "platform/wxdialogs/xrc_resources.h"
#include "rigtune/pages/property_sheet.h"
#include "rigtune/ui/rigtune_app.h"

namespace s_core::s_rigtune {
namespace {

constexpr int about_template = 100;
constexpr int nmea_tab_host = 1002; // the tab control of the Sensors page
constexpr int transceivers_template = 132, transceiver_address = 1059;
constexpr int transceiver_list = s_transceivers_page::id_list,
              transceiver_notice = s_transceivers_page::id_notice;
// The most transceivers a station has.
constexpr int transceivers_at_most = 4;

// A box that shows an IPv4 address is wide enough for the widest one in the
// font it has, whatever its resource says.
void fit_address_box(wxWindow* box) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(box)) {
    const wxSize fits = text->GetSizeFromTextSize(text->GetTextExtent("255.255.255.255").x);
    text->SetMinSize(wxSize(std::max(fits.x, text->GetMinSize().x), text->GetMinSize().y));
  }
}

// The Transievers page keeps a row for each of the most transceivers a
// station has in view while the longest notice of what a search left
// unknown shows below the list: the list is at least that tall, and the
// notice has that text while the sheet takes its size. The page sets the
// notice (or hides it) when it opens, before it is seen.
void fit_transceiver_rows(wxWindow* panel) {
  auto* list = dynamic_cast<wxListCtrl*>(panel->FindWindow(transceiver_list));
  wxWindow* notice = panel->FindWindow(transceiver_notice);
  if (!list || !notice)
    return;
  // A row's height and where the first one starts, from a row put in and
  // taken out again before the page fills the list.
  list->AppendColumn("ID");
  list->InsertItem(0, "DEV1");
  wxRect row;
  const bool measured = list->GetItemRect(0, row);
  list->DeleteAllItems();
  list->DeleteAllColumns();
  if (measured) {
    const int frame = list->GetSize().y - list->GetClientSize().y;
    const int rows = row.GetTop() + transceivers_at_most * row.GetHeight() + frame + 2;
    list->SetMinSize(wxSize(list->GetMinSize().x, std::max(list->GetMinSize().y, rows)));
  }
  std::vector<s_transceiver_record> unknown(transceivers_at_most);
  for (size_t i = 0; i < unknown.size(); ++i) {
    unknown[i].config.source_id = L"DEV" + std::to_wstring(i + 1);
    unknown[i].thermistor_known = unknown[i].trawl_type_known = false;
  }
  notice->SetLabel(s_transceivers_page::unknown_notice(unknown));
  notice->Show();
}

} // namespace

s_wx_sheet::s_wx_sheet(s_property_sheet& sheet) : m_sheet(sheet) {
  SetSheetStyle(wxPROPSHEET_LISTBOOK);
  Create(nullptr, wxID_ANY, s_property_sheet::caption, wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, name);

  wxBookCtrlBase* book = GetBookCtrl();
  for (const s_property_sheet::s_entry& entry : m_sheet.pages()) {
    wxPanel* panel = rigtune_resources().load_panel(book, entry.template_id);
    if (!panel)
      panel = new wxPanel(book);
    if (entry.hosted_template) {
      // The page's controls sit on the one tab of a tab control.
      if (auto* tabs = dynamic_cast<wxNotebook*>(panel->FindWindow(nmea_tab_host)))
        if (wxPanel* hosted = rigtune_resources().load_panel(tabs, entry.hosted_template))
          tabs->AddPage(hosted, "NMEA Properties");
    }
    if (entry.template_id == transceivers_template) {
      fit_address_box(panel->FindWindow(transceiver_address));
      fit_transceiver_rows(panel);
    }
    book->AddPage(panel, entry.title);
    m_panels.push_back(panel);
    m_views.emplace_back();
  }
  if (auto* list = dynamic_cast<wxListbook*>(book))
    list->GetListView()->SetMinSize(wxSize(list_width, -1));

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, id_about, "&About Verader Adudidodudor..."), 0, wxALIGN_CENTER_VERTICAL);
  buttons->AddStretchSpacer();
  buttons->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL | wxAPPLY), 0, wxALIGN_CENTER_VERTICAL);
  GetInnerSizer()->Add(buttons, 0, wxEXPAND | wxALL, 5);
  LayoutDialog();

  Bind(wxEVT_LISTBOOK_PAGE_CHANGED, &s_wx_sheet::on_page_changed, this);
  Bind(wxEVT_BUTTON, &s_wx_sheet::on_ok, this, wxID_OK);
  Bind(wxEVT_BUTTON, &s_wx_sheet::on_cancel, this, wxID_CANCEL);
  Bind(wxEVT_BUTTON, &s_wx_sheet::on_apply, this, wxID_APPLY);
  Bind(wxEVT_BUTTON, &s_wx_sheet::on_about, this, id_about);
  m_sheet.on_modified([this] { update_apply(); });
  m_sheet.set_moves_prompt(
      [this](const std::wstring& text, const std::wstring& caption) -> std::optional<bool> {
        const int answer = modal_boxes().message(text, caption, wxYES_NO | wxICON_QUESTION, this);
        if (answer == wxYES || answer == wxNO)
          return answer == wxYES;
        return std::nullopt;
      },
      [this](const std::wstring& text) { modal_boxes().message(text, "Error", wxOK | wxICON_ERROR, this); });

  // The first page is open from the start.
  open_page(0);
  update_apply();
}

s_wx_sheet::~s_wx_sheet() {
  m_sheet.on_modified(nullptr);
  m_sheet.set_moves_prompt(nullptr, nullptr);
}

void s_wx_sheet::run() {
  ShowModal();
  // Pages stop listening to the core before their windows go.
  for (size_t i = 0; i < m_views.size(); ++i)
    if (m_views[i])
      m_sheet.pages()[i].page->on_close();
  m_views.clear();
}

void s_wx_sheet::open_page(size_t index) {
  if (index >= m_views.size() || m_views[index])
    return;
  m_views[index] = std::make_unique<s_wx_dialog_view>(m_panels[index], *m_sheet.pages()[index].page);
  m_sheet.pages()[index].page->open(*m_views[index]);
  m_panels[index]->Layout();
}

void s_wx_sheet::on_page_changed(wxBookCtrlEvent& event) {
  if (event.GetEventObject() == GetBookCtrl() && event.GetSelection() >= 0)
    open_page(size_t(event.GetSelection()));
  event.Skip();
}

void s_wx_sheet::show_refused(int index) {
  if (index >= 0) {
    GetBookCtrl()->SetSelection(size_t(index));
    open_page(size_t(index));
  }
}

void s_wx_sheet::update_apply() {
  if (wxWindow* apply = FindWindow(wxID_APPLY))
    apply->Enable(m_sheet.modified());
}

void s_wx_sheet::on_ok(wxCommandEvent&) {
  int refused = -1;
  const auto ask = [this](const std::wstring& text, const std::wstring& caption) {
    return modal_boxes().message(text, caption, wxYES_NO | wxICON_QUESTION, this) == wxYES;
  };
  if (m_sheet.ok(ask, refused))
    EndModal(wxID_OK);
  else
    show_refused(refused);
}

void s_wx_sheet::on_cancel(wxCommandEvent&) {
  if (m_sheet.cancel())
    EndModal(wxID_CANCEL);
}

void s_wx_sheet::on_apply(wxCommandEvent&) {
  show_refused(m_sheet.apply());
  update_apply();
}

void s_wx_sheet::on_about(wxCommandEvent&) {
  if (wxDialog* about = rigtune_resources().load_dialog(this, about_template)) {
    about->ShowModal();
    about->Destroy();
  }
}

} // namespace s_core::s_rigtune
