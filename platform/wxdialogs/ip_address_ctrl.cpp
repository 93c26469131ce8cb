#include "platform/wxdialogs/ip_address_ctrl.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "platform/wxdialogs/data_exchange.h"

namespace s_core::s_dialogs {

s_ip_address_ctrl::s_ip_address_ctrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     const wxString& name)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL, name) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  wxTextValidator digits(wxFILTER_DIGITS);
  for (size_t i = 0; i < m_fields.size(); ++i) {
    if (i > 0)
      row->Add(new wxStaticText(this, wxID_ANY, "."), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
    m_fields[i] = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_CENTRE, digits);
    m_fields[i]->SetMaxLength(3);
    m_fields[i]->SetInitialSize(m_fields[i]->GetSizeFromTextSize(GetTextExtent("0000")));
    m_fields[i]->Bind(wxEVT_TEXT, &s_ip_address_ctrl::on_field, this);
    row->Add(m_fields[i], 0, wxALIGN_CENTER_VERTICAL);
  }
  SetSizerAndFit(row);
}

std::optional<std::array<uint8_t, 4>> s_ip_address_ctrl::address() const {
  std::array<std::wstring, 4> fields;
  for (size_t i = 0; i < m_fields.size(); ++i)
    fields[i] = m_fields[i]->GetValue().ToStdWstring();
  return parse_address_fields(fields);
}

void s_ip_address_ctrl::set_address(const std::array<uint8_t, 4>& octets) {
  m_setting = true;
  for (size_t i = 0; i < m_fields.size(); ++i)
    m_fields[i]->ChangeValue(wxString::Format("%u", unsigned(octets[i])));
  m_setting = false;
}

void s_ip_address_ctrl::focus_first() {
  m_fields[0]->SetFocus();
  m_fields[0]->SelectAll();
}

void s_ip_address_ctrl::on_field(wxCommandEvent& event) {
  if (m_setting)
    return;
  wxCommandEvent changed(wxEVT_TEXT, GetId());
  changed.SetEventObject(this);
  ProcessWindowEvent(changed);
}

wxObject* s_ip_address_xrc_handler::DoCreateResource() {
  auto* control = new s_ip_address_ctrl(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetName());
  SetupWindow(control);
  return control;
}

bool s_ip_address_xrc_handler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "kvrIpAddressCtrl");
}

} // namespace s_core::s_dialogs
