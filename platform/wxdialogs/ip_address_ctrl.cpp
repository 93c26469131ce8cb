#include "platform/wxdialogs/ip_address_ctrl.h"

#include <wx/clipbrd.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

#include "platform/wxdialogs/data_exchange.h"

namespace s_core::s_dialogs {
namespace {

constexpr int note_padding = 4;
constexpr int note_least_width = 200;

} // namespace

s_ip_address_ctrl::s_ip_address_ctrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     const wxString& name)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL, name) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  for (size_t i = 0; i < m_fields.size(); ++i) {
    if (i > 0)
      row->Add(new wxStaticText(this, wxID_ANY, "."), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
    m_fields[i] = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_CENTRE);
    m_fields[i]->SetMaxLength(3);
    m_fields[i]->SetInitialSize(m_fields[i]->GetSizeFromTextSize(GetTextExtent("0000")));
    m_fields[i]->Bind(wxEVT_TEXT, &s_ip_address_ctrl::on_field, this);
    m_fields[i]->Bind(wxEVT_CHAR, &s_ip_address_ctrl::on_char, this);
    m_fields[i]->Bind(wxEVT_TEXT_PASTE, &s_ip_address_ctrl::on_paste, this);
    row->Add(m_fields[i], 0, wxALIGN_CENTER_VERTICAL);
  }
  SetSizerAndFit(row);
  m_note_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { hide_refusal(); });
}

s_ip_address_ctrl::~s_ip_address_ctrl() {
  m_note_timer.Stop();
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
  m_moved_on = false;
}

void s_ip_address_ctrl::focus_first() {
  m_fields[0]->SetFocus();
  m_fields[0]->SelectAll();
}

wxString s_ip_address_ctrl::refusal_shown() const {
  return m_note && m_note->IsShown() ? m_note_why : wxString();
}

size_t s_ip_address_ctrl::field_of(const wxObject* object) const {
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i] == object)
      return i;
  return 0;
}

s_address_fields s_ip_address_ctrl::fields_now(size_t field) const {
  s_address_fields now;
  for (size_t i = 0; i < m_fields.size(); ++i)
    now.texts[i] = m_fields[i]->GetValue().ToStdWstring();
  now.field = field;
  long from = 0, to = 0;
  m_fields[field]->GetSelection(&from, &to);
  if (from == to)
    from = to = m_fields[field]->GetInsertionPoint();
  now.from = size_t(std::max(0L, from));
  now.to = size_t(std::max(0L, to));
  now.moved_on = m_moved_on;
  return now;
}

void s_ip_address_ctrl::on_char(wxKeyEvent& event) {
  const wxChar typed = event.GetUnicodeKey();
  // Keys that move the caret, delete, or come with Ctrl or Alt (a paste)
  // are the toolkit's own.
  if (typed == WXK_NONE || typed < WXK_SPACE || typed == WXK_DELETE || event.HasModifiers()) {
    m_moved_on = false;
    event.Skip();
    return;
  }
  hide_refusal();
  apply(type_into(fields_now(field_of(event.GetEventObject())), wchar_t(typed)));
}

void s_ip_address_ctrl::on_paste(wxClipboardTextEvent& event) {
  wxString text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
      text = data.GetText();
    wxTheClipboard->Close();
  }
  hide_refusal();
  // Not passed on: the fields take the text as it is split here.
  apply(paste_into(fields_now(field_of(event.GetEventObject())), text.ToStdWstring()));
}

void s_ip_address_ctrl::apply(const s_address_typed& typed) {
  const s_address_fields& now = typed.fields;
  if (!typed.refusal.empty()) {
    wxBell();
    show_refusal(typed.refusal, now.field);
    return;
  }
  bool changed = false;
  m_setting = true;
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i]->GetValue().ToStdWstring() != now.texts[i]) {
      m_fields[i]->ChangeValue(now.texts[i]);
      changed = true;
    }
  m_setting = false;
  m_moved_on = now.moved_on;
  wxTextCtrl* field = m_fields[now.field];
  if (FindFocus() != field)
    field->SetFocus();
  if (now.from == now.to)
    field->SetInsertionPoint(long(now.from));
  else
    field->SetSelection(long(now.from), long(now.to));
  if (changed) {
    wxCommandEvent event(wxEVT_TEXT, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
  }
}

void s_ip_address_ctrl::show_refusal(const wxString& why, size_t field) {
  if (!m_note) {
    m_note = new wxPopupWindow(this, wxBORDER_SIMPLE);
    m_note->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    m_note_text = new wxStaticText(m_note, wxID_ANY, "", wxPoint(note_padding, note_padding));
    m_note_text->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
  }
  m_note_why = why;
  m_note_text->SetLabel(why);
  // Under the field the key was typed into, as wide as the window leaves
  // room for, if it can.
  const wxRect under = m_fields[field]->GetScreenRect();
  const wxWindow* top = wxGetTopLevelParent(this);
  const int room = top ? top->GetScreenRect().GetRight() - under.x - 2 * note_padding : 0;
  m_note_text->Wrap(std::max(FromDIP(note_least_width), room));
  const wxSize text = m_note_text->GetBestSize();
  m_note_text->SetSize(text);
  m_note->SetClientSize(text + wxSize(2 * note_padding, 2 * note_padding));
  m_note->Position(under.GetPosition(), wxSize(0, under.height));
  m_note->Show();
  m_note_timer.StartOnce(refusal_ms);
}

void s_ip_address_ctrl::hide_refusal() {
  m_note_timer.Stop();
  if (m_note && m_note->IsShown())
    m_note->Hide();
}

void s_ip_address_ctrl::on_field(wxCommandEvent&) {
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
