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
    m_fields[i]->SetInitialSize(m_fields[i]->GetSizeFromTextSize(GetTextExtent("0000")));
    m_fields[i]->Bind(wxEVT_TEXT, &s_ip_address_ctrl::on_field, this);
    m_fields[i]->Bind(wxEVT_KEY_DOWN, &s_ip_address_ctrl::on_key_down, this);
    // The caret put elsewhere by the pointer: no field was just moved on from.
    m_fields[i]->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
      m_moved_on = m_refused_here = m_typed_whole = false;
      m_typing.reset();
      event.Skip();
    });
    m_fields[i]->Bind(wxEVT_CHAR, &s_ip_address_ctrl::on_char, this);
    m_fields[i]->Bind(wxEVT_TEXT_PASTE, &s_ip_address_ctrl::on_paste, this);
    // A cut of nothing changes no text: no flag is left to mistake the next
    // change for a cut.
    m_fields[i]->Bind(wxEVT_TEXT_CUT, [this, field = m_fields[i]](wxClipboardTextEvent& event) {
      m_cutting = field->CanCut();
      event.Skip();
    });
    row->Add(m_fields[i], 0, wxALIGN_CENTER_VERTICAL);
  }
  SetSizerAndFit(row);
  m_note_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { note_marks(); });
}

s_ip_address_ctrl::~s_ip_address_ctrl() {
  m_note_timer.Stop();
}

std::optional<std::array<uint8_t, 4>> s_ip_address_ctrl::address() const {
  return read_address(fields_now(0)).octets;
}

std::wstring s_ip_address_ctrl::address_refusal() const {
  return read_address(fields_now(0)).refusal;
}

void s_ip_address_ctrl::set_address(const std::array<uint8_t, 4>& octets) {
  m_setting = true;
  for (size_t i = 0; i < m_fields.size(); ++i) {
    m_taken[i] = std::to_wstring(octets[i]);
    m_fields[i]->ChangeValue(m_taken[i]);
  }
  m_setting = false;
  m_moved_on = m_refused_here = m_typed_whole = false;
  m_marks = {};
  show_marks();
  hide_refusal();
}

void s_ip_address_ctrl::focus_first() {
  m_moved_on = m_refused_here = m_typed_whole = false;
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
  now.moved_on = m_moved_on && field == m_moved_to;
  now.refused_here = m_refused_here && field == m_moved_to;
  now.typed_whole = m_typed_whole && field == m_moved_to;
  now.marks = m_marks;
  return now;
}

void s_ip_address_ctrl::on_key_down(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const size_t field = field_of(event.GetEventObject());
  if (event.GetModifiers() == wxMOD_NONE) {
    if (key == WXK_TAB) {
      const s_address_tabbed tabbed = tab_into(fields_now(field));
      if (!tabbed.leaves) {
        apply({tabbed.fields, {}});
        return;
      }
      m_moved_on = false;
    } else if (key == WXK_BACK || key == WXK_DELETE || key == WXK_NUMPAD_DELETE) {
      apply(erase_into(fields_now(field), key == WXK_BACK));
      return;
    }
  }
  // Characters come as their own event, after the toolkit has already
  // deleted the selection they are typed over: the fields as they are now
  // are what the character meets. Other keys (the caret's, Ctrl or Alt with
  // a letter, Shift+Tab) are the toolkit's own.
  m_typing.reset();
  const wxChar typed = event.GetUnicodeKey();
  // A caret key (Home, End, the arrows) puts the caret anew.
  if (typed == WXK_NONE || event.HasModifiers())
    m_moved_on = m_refused_here = m_typed_whole = false;
  else if (typed >= WXK_SPACE && typed != WXK_DELETE)
    m_typing = fields_now(field);
  event.Skip();
}

void s_ip_address_ctrl::on_char(wxKeyEvent& event) {
  const wxChar typed = event.GetUnicodeKey();
  // Keys that come with Ctrl or Alt (a paste, a selection) and control
  // characters are the toolkit's own.
  if (typed == WXK_NONE || typed < WXK_SPACE || typed == WXK_DELETE || event.HasModifiers()) {
    m_typing.reset();
    event.Skip();
    return;
  }
  const s_address_fields now = m_typing ? *m_typing : fields_now(field_of(event.GetEventObject()));
  m_typing.reset();
  apply(type_into(now, wchar_t(typed)));
}

void s_ip_address_ctrl::on_paste(wxClipboardTextEvent& event) {
  wxString text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
      text = data.GetText();
    wxTheClipboard->Close();
  }
  // Not passed on: the fields take the text as it is split here.
  apply(paste_into(fields_now(field_of(event.GetEventObject())), text.ToStdWstring()));
}

bool s_ip_address_ctrl::apply(const s_address_typed& typed) {
  const s_address_fields& now = typed.fields;
  m_marks = now.marks;
  show_marks();
  if (typed.refusal.empty())
    note_marks();
  bool changed = false;
  m_setting = true;
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i]->GetValue().ToStdWstring() != now.texts[i]) {
      m_fields[i]->ChangeValue(now.texts[i]);
      changed = true;
    }
  m_setting = false;
  m_taken = now.texts;
  m_moved_on = now.moved_on;
  m_refused_here = now.refused_here;
  m_typed_whole = now.typed_whole;
  m_moved_to = now.field;
  wxTextCtrl* field = m_fields[now.field];
  if (FindFocus() != field)
    field->SetFocus();
  if (now.from == now.to)
    field->SetInsertionPoint(long(now.from));
  else
    field->SetSelection(long(now.from), long(now.to));
  if (!typed.refusal.empty()) {
    // What the toolkit took away ahead of the refused key is back.
    wxBell();
    show_refusal(typed.refusal, now.field, !now.marks[now.field].empty());
    return false;
  }
  if (changed) {
    wxCommandEvent event(wxEVT_TEXT, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
  }
  return changed;
}

void s_ip_address_ctrl::show_marks() {
  for (size_t i = 0; i < m_fields.size(); ++i) {
    const bool marked = !m_marks[i].empty();
    if (m_tinted[i] == marked)
      continue;
    m_tinted[i] = marked;
    m_fields[i]->SetBackgroundColour(marked ? wxColour(255, 205, 205) : wxNullColour);
    m_fields[i]->Refresh();
  }
}

void s_ip_address_ctrl::note_marks() {
  const auto marked = std::find_if(m_marks.begin(), m_marks.end(), [](auto& m) { return !m.empty(); });
  if (marked == m_marks.end())
    hide_refusal();
  else if (refusal_shown() != wxString(*marked))
    show_refusal(*marked, size_t(marked - m_marks.begin()), true);
}

void s_ip_address_ctrl::show_refusal(const wxString& why, size_t field, bool stays) {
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
  // A marked field's note stays until the field is changed.
  if (stays)
    m_note_timer.Stop();
  else
    m_note_timer.StartOnce(refusal_ms);
}

void s_ip_address_ctrl::hide_refusal() {
  m_note_timer.Stop();
  if (m_note && m_note->IsShown())
    m_note->Hide();
}

void s_ip_address_ctrl::on_field(wxCommandEvent& event) {
  // The selection a key is typed over, deleted ahead of the character:
  // the character's handling decides what the fields hold.
  if (m_setting || m_typing)
    return;
  const size_t field = field_of(event.GetEventObject());
  s_address_fields before = fields_now(field);
  before.texts = m_taken;
  const e_toolkit_change change = m_cutting ? e_toolkit_change::cut : e_toolkit_change::given;
  m_cutting = false;
  const s_address_typed typed = changed_by_toolkit(before, field, event.GetString().ToStdWstring(), change);
  // Told once: apply tells of the other fields a whole address changed.
  if (apply(typed) || !typed.refusal.empty())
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
