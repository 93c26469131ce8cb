#include "dlgpack/ui/docked_window.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>

#include "dlgpack/framework/settings.h"
#include "dlgpack/framework/settings_scroll.h"
#include "dlgpack/ui/sub_page_fit.h"
#include "platform/wxdialogs/xrc_resources.h"

namespace s_core::s_dlgpack {
namespace {

constexpr int caption_padding = 4;

wxColour blend(const wxColour& from, const wxColour& to, int percent) {
  auto mix = [percent](unsigned char a, unsigned char b) {
    return static_cast<unsigned char>((a * (100 - percent) + b * percent) / 100);
  };
  return wxColour(mix(from.Red(), to.Red()), mix(from.Green(), to.Green()), mix(from.Blue(), to.Blue()));
}

// A control that turns the wheel into a step of its own value (a list, a
// choice, an up-down): it keeps the wheel.
bool takes_the_wheel(const wxWindow* w) {
  return dynamic_cast<const wxChoice*>(w) || dynamic_cast<const wxComboBox*>(w) ||
         dynamic_cast<const wxListBox*>(w) || dynamic_cast<const wxSpinCtrl*>(w) ||
         dynamic_cast<const wxSpinCtrlDouble*>(w) || dynamic_cast<const wxSpinButton*>(w) ||
         dynamic_cast<const wxSlider*>(w);
}

} // namespace

// The wheel anywhere over the panel scrolls its pages, but over a control
// that steps its value with it. The toolkit hands a wheel turn to the
// window under the pointer alone, so the panel hears of it here.
class s_docked_window::s_wheel final : public wxEventFilter {
public:
  explicit s_wheel(s_docked_window& panel) : m_panel(panel) { wxEvtHandler::AddFilter(this); }
  ~s_wheel() override { wxEvtHandler::RemoveFilter(this); }
  s_wheel(const s_wheel&) = delete;
  s_wheel& operator=(const s_wheel&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_MOUSEWHEEL)
      return Event_Skip;
    const auto* w = dynamic_cast<const wxWindow*>(event.GetEventObject());
    if (!w || takes_the_wheel(w))
      return Event_Skip;
    for (; w; w = w->GetParent())
      if (w == &m_panel)
        return m_panel.on_wheel(static_cast<wxMouseEvent&>(event)) ? Event_Processed : Event_Skip;
    return Event_Skip;
  }

private:
  s_docked_window& m_panel;
};

// The caption: the window's label, and a close box at its right end. It
// is not dragged: the panel is docked.
class s_docked_window::s_caption final : public wxPanel {
public:
  s_caption(wxWindow* parent, std::function<void()> on_close_box)
      : wxPanel(parent, wxID_ANY), m_on_close_box(std::move(on_close_box)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &s_caption::on_paint, this);
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
      if (close_box().Contains(event.GetPosition()) && m_on_close_box)
        m_on_close_box();
    });
  }

  int height() const { return GetCharHeight() + 2 * caption_padding; }
  wxRect close_box() const {
    const int side = height() - 2 * caption_padding;
    return wxRect(GetClientSize().x - side - caption_padding, caption_padding, side, side);
  }

private:
  void on_paint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxColour face = GetParent()->GetBackgroundColour();
    const wxColour text = GetParent()->GetForegroundColour();
    dc.SetBackground(wxBrush(blend(face, text, 20)));
    dc.Clear();
    dc.SetFont(GetFont().Bold());
    dc.SetTextForeground(text);
    const wxSize size = GetClientSize();
    dc.DrawLabel(GetParent()->GetLabel(), wxRect(caption_padding, 0, size.x - height(), size.y),
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    const wxRect box = close_box().Deflate(2);
    dc.SetPen(wxPen(text, 2));
    dc.DrawLine(box.GetTopLeft(), box.GetBottomRight());
    dc.DrawLine(box.GetTopRight(), box.GetBottomLeft());
  }

  std::function<void()> m_on_close_box;
};

s_docked_window::s_docked_window(wxWindow* parent, const s_dialogs::s_xrc_resources& resources,
                                 int template_id, s_dialogs::i_dialog_logic& logic,
                                 std::function<void()> on_close_box, CSettings* settings)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_SIMPLE),
      m_logic(logic), m_settings(settings), m_scrolling(settings ? &settings->scrolling() : nullptr) {
  Hide();
  m_caption = new s_caption(this, std::move(on_close_box));
  m_body = resources.load_panel(this, template_id);
  if (!m_body)
    return;
  if (m_scrolling) {
    m_tabs = m_body->FindWindow(CSettings::id_tabs);
    m_bar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    m_bar->Hide();
    m_bar->Bind(wxEVT_SCROLL_TOP, &s_docked_window::on_scroll, this);
    m_bar->Bind(wxEVT_SCROLL_BOTTOM, &s_docked_window::on_scroll, this);
    m_bar->Bind(wxEVT_SCROLL_LINEUP, &s_docked_window::on_scroll, this);
    m_bar->Bind(wxEVT_SCROLL_LINEDOWN, &s_docked_window::on_scroll, this);
    m_bar->Bind(wxEVT_SCROLL_PAGEUP, &s_docked_window::on_scroll, this);
    m_bar->Bind(wxEVT_SCROLL_PAGEDOWN, &s_docked_window::on_scroll, this);
    m_bar->Bind(wxEVT_SCROLL_THUMBTRACK, &s_docked_window::on_scroll, this);
    m_bar->Bind(wxEVT_SCROLL_THUMBRELEASE, &s_docked_window::on_scroll, this);
    m_wheel = std::make_unique<s_wheel>(*this);
  }
  SetSize(GetBestSize());
  Bind(wxEVT_SIZE, &s_docked_window::on_size, this);
  Bind(wxEVT_DESTROY, &s_docked_window::on_destroy, this);
  m_view = std::make_unique<s_dialogs::s_wx_dialog_view>(this, logic, &resources);
  m_logic.open(*m_view);
  layout_body();
}

void s_docked_window::SetLabel(const wxString& label) {
  wxPanel::SetLabel(label);
  m_caption->Refresh();
}

s_docked_window::~s_docked_window() = default;

void s_docked_window::on_destroy(wxWindowDestroyEvent& event) {
  if (event.GetEventObject() == this)
    m_wheel.reset();
  if (event.GetEventObject() == this && m_view) {
    m_logic.on_close();
    m_view.reset();
  }
  event.Skip();
}

void s_docked_window::on_size(wxSizeEvent& event) {
  layout_body();
  event.Skip();
}

void s_docked_window::layout_body() {
  const wxSize client = GetClientSize();
  const int top = m_caption->height();
  m_caption->SetSize(0, 0, client.x, top);
  const wxSize body(client.x, std::max(client.y - top, 0));
  if (!m_scrolling) {
    m_body->SetSize(0, top, body.x, body.y);
    return;
  }
  // New height: back to the top, with or without the bar.
  m_scrolling->resize(body.y);
  const int bar_width = m_scrolling->bar_shown() ? m_bar->GetBestSize().x : 0;
  m_bar->Show(m_scrolling->bar_shown());
  if (m_scrolling->bar_shown()) {
    m_bar->SetSize(body.x - bar_width, top, bar_width, body.y);
    // The thumb as long as the part shown, so that the bar shows how much
    // more there is.
    m_bar->SetScrollbar(0, m_scrolling->page(), m_scrolling->range() + m_scrolling->page(),
                        m_scrolling->page());
  }
  m_body->SetSize(0, top, body.x - bar_width, body.y);
  place_tabs();
}

// The tab control as wide as the body, as high as the pages need or the
// body is, moved up by the scroll position; the pages as wide as it, below
// its rows of tabs as its width lays them out.
void s_docked_window::place_tabs() {
  if (!m_tabs)
    return;
  const wxSize body = m_body->GetClientSize();
  m_tabs->SetSize(0, -m_scrolling->position(), body.x, std::max(body.y, m_scrolling->needed()));
  // Laid out once before it has a size: GTK refuses a negative width.
  const int width = std::max(body.x - 2 * CSettings::page_x, 0);
  for (wxWindow* page : m_tabs->GetChildren()) {
    // From its own height: a page stretched below would take that for its
    // need (a list's best size follows its size).
    const auto own = m_page_heights.find(page);
    page->SetSize(width, own != m_page_heights.end() ? own->second : page->GetSize().y);
    page->Layout();
    std::vector<wxWindow*> inside{page};
    while (!inside.empty()) {
      wxWindow* w = inside.back();
      inside.pop_back();
      w->InvalidateBestSize();
      for (wxWindow* c : w->GetChildren())
        inside.push_back(c);
    }
    fit_sub_pages(page);
    const wxSize best = page->GetBestSize();
    m_page_heights[page] = best.y;
    page->SetSize(std::max(best.x, width), best.y);
    page->Layout();
  }
  m_settings->place_pages();
  // Rows of tabs may push a page lower than the scrolling allowed for: the
  // scrolling is set up again for it (once: the same width lays the tabs out
  // the same way).
  int bottom = 0;
  for (wxWindow* page : m_tabs->GetChildren())
    bottom = std::max(bottom, page->GetRect().GetBottom() + 1);
  const int needed = m_scrolling->needed();
  m_scrolling->set_needed(bottom);
  if (m_scrolling->needed() != needed && !m_placing_again) {
    m_placing_again = true;
    layout_body();
    m_placing_again = false;
    return;
  }
  // A body higher than the pages need: each page reaches down to its
  // bottom, so what a page lets grow (the alarm page's error list) shows
  // as much as there is room for. The scrolling went by the pages' own
  // heights above.
  const int tabs_height = m_tabs->GetClientSize().y;
  for (wxWindow* page : m_tabs->GetChildren()) {
    const wxRect at = page->GetRect();
    if (tabs_height - at.y > at.height) {
      page->SetSize(at.width, tabs_height - at.y);
      page->Layout();
    }
  }
}

void s_docked_window::on_scroll(wxScrollEvent& event) {
  const wxEventType type = event.GetEventType();
  s_settings_scroll::e_step step = s_settings_scroll::thumb;
  if (type == wxEVT_SCROLL_TOP)
    step = s_settings_scroll::top;
  else if (type == wxEVT_SCROLL_BOTTOM)
    step = s_settings_scroll::bottom;
  else if (type == wxEVT_SCROLL_LINEUP)
    step = s_settings_scroll::line_up;
  else if (type == wxEVT_SCROLL_LINEDOWN)
    step = s_settings_scroll::line_down;
  else if (type == wxEVT_SCROLL_PAGEUP)
    step = s_settings_scroll::page_up;
  else if (type == wxEVT_SCROLL_PAGEDOWN)
    step = s_settings_scroll::page_down;
  move_to(m_scrolling->scroll(step, event.GetPosition()));
}

bool s_docked_window::on_wheel(const wxMouseEvent& event) {
  if (!m_scrolling || !m_scrolling->bar_shown() || !m_tabs || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
    return false;
  const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
  // A smooth wheel's part turns add up to a notch.
  m_wheel_rest += event.GetWheelRotation();
  const int notches = m_wheel_rest / delta;
  m_wheel_rest -= notches * delta;
  if (notches)
    move_to(m_scrolling->wheel(notches));
  return true;
}

void s_docked_window::move_to(int position) {
  m_tabs->Move(0, -position);
  m_bar->SetThumbPosition(position);
}

void s_docked_window::fit_contents() {
  if (!m_body)
    return;
  m_body->Layout();
  if (m_scrolling)
    place_tabs();
  m_caption->Refresh();
}

} // namespace s_core::s_dlgpack
