#include "platform/wxdialogs/tab_ctrl.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

#include "platform/wxdialogs/tab_rows.h"

namespace s_core::s_dialogs {

wxDEFINE_EVENT(EVT_TAB_SELECTED, wxCommandEvent);

namespace {

constexpr int text_padding = 8; // left and right of a tab's text
constexpr int text_rise = 4;    // above and below it
constexpr int strip_indent = 2; // before the first tab of a row
// What a narrowed tab keeps while its row has room: a few letters and "...".
constexpr int least_tab_width = 48;

// A colour between two others, `percent` of the way to the second.
wxColour blend(const wxColour& from, const wxColour& to, int percent) {
  auto mix = [percent](unsigned char a, unsigned char b) {
    return static_cast<unsigned char>((a * (100 - percent) + b * percent) / 100);
  };
  return wxColour(mix(from.Red(), to.Red()), mix(from.Green(), to.Green()), mix(from.Blue(), to.Blue()));
}

} // namespace

s_tab_ctrl::s_tab_ctrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       const wxString& name)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &s_tab_ctrl::on_paint, this);
  Bind(wxEVT_LEFT_DOWN, &s_tab_ctrl::on_left_down, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    layout_tabs();
    event.Skip();
  });
}

int s_tab_ctrl::insert(int index, const std::wstring& text, intptr_t data) {
  const int at = std::clamp(index, 0, count());
  m_tabs.insert(m_tabs.begin() + at, s_tab{text, data, {}});
  if (m_selection >= at)
    ++m_selection;
  if (m_selection < 0)
    m_selection = 0;
  layout_tabs();
  return at;
}

void s_tab_ctrl::set_text(int index, const std::wstring& text) {
  if (index < 0 || index >= count())
    return;
  m_tabs[size_t(index)].text = text;
  layout_tabs();
}

intptr_t s_tab_ctrl::data(int index) const {
  return index >= 0 && index < count() ? m_tabs[size_t(index)].data : 0;
}

void s_tab_ctrl::clear() {
  m_tabs.clear();
  m_selection = -1;
  layout_tabs();
}

wxRect s_tab_ctrl::tab_rect(int index) const {
  return index >= 0 && index < count() ? m_tabs[size_t(index)].rect : wxRect();
}

void s_tab_ctrl::select(int index) {
  if (index < -1 || index >= count())
    return;
  m_selection = index;
  Refresh();
}

int s_tab_ctrl::visible_width() const {
  // The control's client area, cut by each window it lies in, in the
  // client pixels of each in turn: positions within parents hold whether
  // or not the window is on screen yet (screen positions do not).
  wxRect shown(wxPoint(0, 0), GetClientSize());
  for (const wxWindow* w = this; !w->IsTopLevel() && w->GetParent(); w = w->GetParent()) {
    shown.Offset(w->GetPosition() + w->GetClientAreaOrigin());
    shown.Intersect(wxRect(wxPoint(0, 0), w->GetParent()->GetClientSize()));
  }
  return shown.width;
}

void s_tab_ctrl::layout_tabs() {
  wxSize client = GetClientSize();
  // A page wider than the panel it is shown in (long texts of a language)
  // is cut at the panel's edge: the tabs keep to what is seen of the strip.
  if (const int seen = visible_width(); seen > 0)
    client.x = std::min(client.x, seen);
  const int height = GetCharHeight() + 2 * text_rise;
  std::vector<int> widths;
  for (const s_tab& tab : m_tabs)
    widths.push_back(GetTextExtent(tab.text).x + 2 * text_padding);
  // As many rows as the control is high, and as there is room for above
  // the windows it holds where the page placed them (a transceiver's
  // channel boxes): a strip sized for one row keeps every tab in it,
  // narrowed, rather than wrap some out of sight or under those windows.
  int room = client.y;
  for (const wxWindow* child : GetChildren())
    if (child->GetPosition().y > strip_indent)
      room = std::min(room, child->GetPosition().y);
  const int rows = std::max(1, (room - strip_indent) / height);
  const std::vector<s_tab_place> places =
      lay_out_tab_rows(widths, std::max(client.x, 1), strip_indent, height, rows, least_tab_width);
  m_strip_height = 0;
  for (size_t i = 0; i < m_tabs.size(); ++i) {
    const s_tab_place& p = places[i];
    m_tabs[i].rect = wxRect(p.x, p.y, p.width, p.height);
    m_strip_height = std::max(m_strip_height, p.y + p.height);
  }
  Refresh();
}

wxSize s_tab_ctrl::DoGetBestClientSize() const {
  int width = strip_indent;
  for (const s_tab& tab : m_tabs)
    width += GetTextExtent(tab.text).x + 2 * text_padding;
  return wxSize(width, std::max(m_strip_height, GetCharHeight() + 2 * text_rise) + 2 * strip_indent);
}

void s_tab_ctrl::on_paint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxColour face = GetBackgroundColour();
  const wxColour text = GetForegroundColour();
  const wxColour line = blend(face, text, 45);
  dc.SetBackground(wxBrush(face));
  dc.Clear();
  dc.SetFont(GetFont());

  // The page area under the strip.
  const wxSize client = GetClientSize();
  dc.SetPen(wxPen(line));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(0, m_strip_height, client.x, std::max(client.y - m_strip_height, 0));

  for (int i = 0; i < count(); ++i) {
    const s_tab& tab = m_tabs[size_t(i)];
    const bool selected = i == m_selection;
    wxRect r = tab.rect;
    if (!selected)
      r.Deflate(0, 1).Offset(0, 1);
    dc.SetBrush(wxBrush(selected ? face : blend(face, text, 12)));
    dc.SetPen(wxPen(line));
    dc.DrawRectangle(r);
    if (selected && r.GetBottom() + 1 == m_strip_height) {
      // Joined to the page area: no line under the selected tab.
      dc.SetPen(wxPen(face));
      dc.DrawLine(r.GetLeft() + 1, m_strip_height, r.GetRight(), m_strip_height);
    }
    dc.SetTextForeground(IsEnabled() ? text : blend(face, text, 50));
    // A tab narrowed to keep the strip in one piece is cut with "...".
    const wxString shown =
        wxControl::Ellipsize(tab.text, dc, wxELLIPSIZE_END, std::max(r.width - 2 * text_padding, 1));
    dc.DrawLabel(shown, r, wxALIGN_CENTER);
  }
}

void s_tab_ctrl::on_left_down(wxMouseEvent& event) {
  for (int i = 0; i < count(); ++i) {
    if (!m_tabs[size_t(i)].rect.Contains(event.GetPosition()))
      continue;
    if (i != m_selection) {
      select(i);
      wxCommandEvent selected(EVT_TAB_SELECTED, GetId());
      selected.SetEventObject(this);
      selected.SetInt(i);
      ProcessWindowEvent(selected);
    }
    return;
  }
  event.Skip();
}

wxObject* s_tab_ctrl_xrc_handler::DoCreateResource() {
  auto* control = new s_tab_ctrl(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetName());
  SetupWindow(control);
  return control;
}

bool s_tab_ctrl_xrc_handler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "kvrTabCtrl");
}

} // namespace s_core::s_dialogs
