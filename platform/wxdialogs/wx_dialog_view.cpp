/*
 * Carries a logic's requests to the controls of one window, each found by id under that window,
 * and carries the operator's commands back. Every command event that reaches the window goes to
 * on_command, which passes its id to the logic. The exception is while a quiet scope is open, and
 * the setters open one so that their own changes never reach the logic. On a dialog, the OK and
 * Cancel buttons, and Return and Escape through the key hook, end the modal loop; OK ends it only
 * if the logic's on_ok agrees. A view owns the child views it makes from resource panels and
 * closes their logic before destroying their windows. A shared alive flag lets posted work and row
 * tips see that the view has gone.
 */
#include "platform/wxdialogs/wx_dialog_view.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <numeric>

#include "platform/gdi_bitmap.h"
#include "platform/wxdialogs/column_fit.h"
#include "platform/wxdialogs/dib_image.h"
#include "platform/wxdialogs/ip_address_ctrl.h"
#include "platform/wxdialogs/modal_boxes.h"
#include "platform/wxdialogs/tab_ctrl.h"
#include "platform/wxdialogs/xrc_resources.h"

namespace s_core::s_dialogs {
namespace {

// Room beside a heading's text in its column, either side.
constexpr int heading_margin = 3;

// What a control sends when the operator acts on it.
const wxEventTypeTag<wxCommandEvent> command_events[] = {
    wxEVT_BUTTON,  wxEVT_CHECKBOX,     wxEVT_TOGGLEBUTTON, wxEVT_RADIOBUTTON, wxEVT_CHOICE,
    wxEVT_LISTBOX, wxEVT_CHECKLISTBOX, wxEVT_TEXT,         wxEVT_SLIDER,
};

// Any other value gives 0, which adds no icon flag to the box's style.
long icon_style(e_icon icon) {
  switch (icon) {
  case e_icon::error: return wxICON_ERROR;
  case e_icon::warning: return wxICON_WARNING;
  case e_icon::question: return wxICON_QUESTION;
  }
  return 0;
}

// Programmatic changes a view makes send no commands to the logic: the
// logic sees only what the operator does.
class s_quiet {
public:
  // Raises the view's depth for its own lifetime, so scopes can nest. If a quiet setter runs
  // inside another, the depth is still 1 after the inner one ends, and on_command keeps dropping
  // events until every scope has closed.
  explicit s_quiet(int& depth) : m_depth(depth) { ++m_depth; }
  ~s_quiet() { --m_depth; }

private:
  int& m_depth;
};

} // namespace

// Handlers are bound at once, so operator commands reach the logic from construction on. resources
// may be null, and then create_child gives null.
s_wx_dialog_view::s_wx_dialog_view(wxWindow* window, i_dialog_logic& logic, const s_xrc_resources* resources)
    : m_window(window), m_logic(logic), m_resources(resources), m_timer(logic) {
  bind_events(true);
}

// The alive flag is cleared first, which makes queued work and row-tip handlers inert. Then the
// timer stops, and children are destroyed from last made to first, each closing its logic. Only
// after that are this view's own handlers unbound.
s_wx_dialog_view::~s_wx_dialog_view() {
  *m_alive = false;
  m_timer.Stop();
  while (!m_children.empty())
    destroy_child(m_children.back().get());
  bind_events(false);
}

// Unbind removes only what matches the type, handler and this that Bind added. Both directions
// therefore walk one list.
void s_wx_dialog_view::bind_events(bool on) {
  auto bind = [&](const auto& type, auto handler) {
    if (on)
      m_window->Bind(type, handler, this);
    else
      m_window->Unbind(type, handler, this);
  };
  for (const auto& type : command_events)
    bind(type, &s_wx_dialog_view::on_command);
  bind(wxEVT_LIST_ITEM_SELECTED, &s_wx_dialog_view::on_command);
  bind(wxEVT_LIST_ITEM_DESELECTED, &s_wx_dialog_view::on_command);
  bind(wxEVT_TREE_SEL_CHANGED, &s_wx_dialog_view::on_command);
  bind(wxEVT_SPIN, &s_wx_dialog_view::on_command);
  bind(EVT_TAB_SELECTED, &s_wx_dialog_view::on_command);
  // Only a dialog takes the key hook, since only a dialog has a modal loop for OK and Cancel to
  // end.
  if (dynamic_cast<wxDialog*>(m_window))
    bind(wxEVT_CHAR_HOOK, &s_wx_dialog_view::on_char_hook);
}

void s_wx_dialog_view::on_command(wxCommandEvent& event) {
  // Events raised by the view's own setters stop here while any quiet scope is open.
  if (m_quiet_depth > 0)
    return;
  const int id = event.GetId();
  // On a dialog, the OK and Cancel buttons never reach the logic's on_command. They go to
  // end_modal instead, where OK asks on_ok.
  if (dynamic_cast<wxDialog*>(m_window) && event.GetEventType() == wxEVT_BUTTON &&
      (id == id_ok || id == id_cancel)) {
    end_modal(id);
    return;
  }
  m_logic.on_command(id);
}

// Does nothing unless the window is a dialog currently shown modally. Cancel ends it at once. OK
// ends it only when on_ok returns true, and otherwise the dialog stays open. In the runner's test,
// a refused OK followed by Cancel ends as cancel with one ok in the journal.
void s_wx_dialog_view::end_modal(int id) {
  auto* dialog = dynamic_cast<wxDialog*>(m_window);
  if (!dialog || !dialog->IsModal())
    return;
  if (id == id_cancel)
    dialog->EndModal(wxID_CANCEL);
  else if (m_logic.on_ok())
    dialog->EndModal(wxID_OK);
}

// The toolkit's dialogs press their own buttons for Return and Escape; a
// dialog whose OK or Cancel is a control of ours gets the same keys here.
// Return presses OK from an edit line, a drop-down list or OK itself; on
// another control it is that control's key.
void s_wx_dialog_view::on_char_hook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Escape maps to cancel and Return or keypad Enter to OK. Any other key gives 0, which finds no
  // control.
  const int id = key == WXK_ESCAPE ? id_cancel : (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) ? id_ok : 0;
  wxWindow* button = id ? control(id) : nullptr;
  // A real wxButton is left for the toolkit to press. So is a missing or disabled control. Only an
  // enabled control of another kind with that id is handled here.
  if (!button || dynamic_cast<wxButton*>(button) || !button->IsEnabled()) {
    event.Skip();
    return;
  }
  if (id == id_ok) {
    // Return counts as OK when nothing has focus, when OK itself has focus, or in a single-line
    // edit or a choice. Elsewhere, a multi-line edit included, the key is skipped on to the
    // focused control.
    wxWindow* focused = wxWindow::FindFocus();
    auto* edit = dynamic_cast<wxTextCtrl*>(focused);
    const bool for_ok =
        !focused || focused == button || (edit && !edit->IsMultiLine()) || dynamic_cast<wxChoice*>(focused);
    if (!for_ok) {
      event.Skip();
      return;
    }
  }
  end_modal(id);
}

// Searches the view's window and everything under it, and gives null when no window has the id.
wxWindow* s_wx_dialog_view::control(int id) const {
  return m_window->FindWindow(id);
}

template <class T> T* s_wx_dialog_view::control_as(int id) const {
  return dynamic_cast<T*>(control(id));
}

// An edit gives its value, a list or choice its selected item's text, and any other control its
// label. An unknown id gives an empty string.
std::wstring s_wx_dialog_view::text(int id) {
  wxWindow* window = control(id);
  if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
    return edit->GetValue().ToStdWstring();
  if (auto* items = dynamic_cast<wxItemContainer*>(window))
    return items->GetStringSelection().ToStdWstring();
  return window ? window->GetLabel().ToStdWstring() : std::wstring();
}

// This setter opens no quiet scope; ChangeValue, unlike SetValue, raises no text event. A label
// whose control was given a font is measured again for its new line count.
void s_wx_dialog_view::set_text(int id, const std::wstring& text) {
  wxWindow* window = control(id);
  if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
    edit->ChangeValue(text);
  } else if (window) {
    window->SetLabel(text);
    if (m_fonts_set.count(id))
      keep_text_height(window);
  }
}

// The toolkit measures a text with its old font until it has been drawn
// with the new one, so a text given a font is as tall as its lines are at
// that font, again whenever the text changes.
void s_wx_dialog_view::keep_text_height(wxWindow* window) {
  const wxString text = window->GetLabel();
  // Lines are counted by newlines, so a text with one newline is 2 lines. The minimum height is
  // then twice the character height at the new font.
  const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
  window->SetMinSize(wxSize(-1, lines * window->GetCharHeight()));
  // Dropping the cached best size and laying out the parent make the new minimum take effect now,
  // not at the next draw.
  window->InvalidateBestSize();
  if (window->GetParent())
    window->GetParent()->Layout();
}

// Reads check boxes, toggle buttons and radio buttons; any other control or an unknown id reads
// false.
bool s_wx_dialog_view::checked(int id) {
  wxWindow* window = control(id);
  if (auto* box = dynamic_cast<wxCheckBox*>(window))
    return box->GetValue();
  if (auto* button = dynamic_cast<wxToggleButton*>(window))
    return button->GetValue();
  if (auto* radio = dynamic_cast<wxRadioButton*>(window))
    return radio->GetValue();
  return false;
}

void s_wx_dialog_view::set_checked(int id, bool on) {
  // The quiet scope keeps any event raised by the change away from the logic.
  s_quiet quiet(m_quiet_depth);
  wxWindow* window = control(id);
  if (auto* box = dynamic_cast<wxCheckBox*>(window))
    box->SetValue(on);
  else if (auto* button = dynamic_cast<wxToggleButton*>(window))
    button->SetValue(on);
  else if (auto* radio = dynamic_cast<wxRadioButton*>(window))
    radio->SetValue(on);
}

void s_wx_dialog_view::enable(int id, bool on) {
  if (wxWindow* window = control(id))
    window->Enable(on);
}

void s_wx_dialog_view::show(int id, bool on) {
  if (wxWindow* window = control(id)) {
    window->Show(on);
    // Laying out the parent lets the siblings take up, or give back, the room of the shown or
    // hidden control.
    if (window->GetParent())
      window->GetParent()->Layout();
  }
}

void s_wx_dialog_view::focus(int id) {
  // An address control takes focus in its first field rather than in its container.
  if (auto* address = control_as<s_ip_address_ctrl>(id))
    address->focus_first();
  else if (wxWindow* window = control(id))
    window->SetFocus();
}

void s_wx_dialog_view::limit_text(int id, int characters) {
  if (auto* edit = control_as<wxTextCtrl>(id))
    edit->SetMaxLength(unsigned(characters));
}

void s_wx_dialog_view::move(int id, int x, int y) {
  if (wxWindow* window = control(id))
    window->Move(x, y);
}

void s_wx_dialog_view::redraw(int id) {
  // Id 0 redraws the view's whole window. Refresh(false) redraws without erasing the background
  // first.
  if (wxWindow* window = id ? control(id) : m_window)
    window->Refresh(false);
}

void s_wx_dialog_view::set_font(int id, const s_font& font) {
  wxWindow* window = control(id);
  if (!window)
    return;
  // font.height is a pixel height, not a point size.
  wxFont made(wxFontInfo().FaceName(font.face).Bold(font.bold));
  made.SetPixelSize(wxSize(0, font.height));
  window->SetFont(made);
  // The id is remembered so that later set_text calls keep the control as tall as its lines.
  m_fonts_set.insert(id);
  keep_text_height(window);
}

void s_wx_dialog_view::set_items(int id, const std::vector<std::wstring>& items) {
  s_quiet quiet(m_quiet_depth);
  // Works on any item container, such as list boxes, choices and check lists; every item is
  // replaced.
  if (auto* list = dynamic_cast<wxItemContainer*>(control(id))) {
    wxArrayString strings;
    for (const std::wstring& item : items)
      strings.Add(item);
    list->Set(strings);
  }
}

void s_wx_dialog_view::add_item(int id, const std::wstring& item) {
  s_quiet quiet(m_quiet_depth);
  if (auto* list = dynamic_cast<wxItemContainer*>(control(id)))
    list->Append(item);
}

int s_wx_dialog_view::selection(int id) {
  wxWindow* window = control(id);
  if (auto* tabs = dynamic_cast<s_tab_ctrl*>(window))
    return tabs->selection();
  // A report gives its first selected row, or -1 when no row is selected. An unknown id also gives
  // -1.
  if (auto* report = dynamic_cast<wxListCtrl*>(window))
    return int(report->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
  if (auto* list = dynamic_cast<wxItemContainer*>(window))
    return list->GetSelection();
  return -1;
}

// In a report, an index out of range leaves no row selected. In an item container, a negative
// index clears the selection, and an index at or past the count leaves it as it was.
void s_wx_dialog_view::select(int id, int index) {
  s_quiet quiet(m_quiet_depth);
  wxWindow* window = control(id);
  if (auto* tabs = dynamic_cast<s_tab_ctrl*>(window)) {
    tabs->select(index);
    return;
  }
  if (auto* report = dynamic_cast<wxListCtrl*>(window)) {
    // Every selected row is cleared first, so at most one row is left selected even in a report
    // that allows several.
    for (long row = -1; (row = report->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0;)
      report->SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (index >= 0 && index < report->GetItemCount()) {
      report->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      report->EnsureVisible(index);
    }
  } else if (auto* list = dynamic_cast<wxItemContainer*>(window)) {
    if (index < int(list->GetCount()))
      list->SetSelection(index < 0 ? wxNOT_FOUND : index);
    // Only list boxes are scrolled to the chosen item.
    if (auto* box = dynamic_cast<wxListBox*>(window); box && index >= 0 && index < int(box->GetCount()))
      box->EnsureVisible(index);
  }
}

bool s_wx_dialog_view::item_checked(int id, int index) {
  auto* list = control_as<wxCheckListBox>(id);
  // Any index out of range, negative ones included, reads unchecked and is never passed to the
  // toolkit.
  return list && index >= 0 && unsigned(index) < list->GetCount() && list->IsChecked(unsigned(index));
}

void s_wx_dialog_view::set_item_checked(int id, int index, bool on) {
  auto* list = control_as<wxCheckListBox>(id);
  if (list && index >= 0 && unsigned(index) < list->GetCount())
    list->Check(unsigned(index), on);
}

void s_wx_dialog_view::set_columns(int id, const std::vector<std::wstring>& headings) {
  if (auto* report = control_as<wxListCtrl>(id)) {
    // Headings are rebuilt from nothing, and the columns are sized to them at once.
    report->DeleteAllColumns();
    for (size_t i = 0; i < headings.size(); ++i)
      report->InsertColumn(long(i), headings[i]);
    autosize_columns(id);
  }
}

void s_wx_dialog_view::set_yielding_column(int id, int column) {
  // Kept per control id and applied now, then again at each later sizing of that list.
  m_yielding_columns[id] = column;
  autosize_columns(id);
}

void s_wx_dialog_view::set_kept_columns(int id, const std::vector<int>& columns) {
  m_kept_columns[id] = columns;
  autosize_columns(id);
}

// Each row's first cell becomes the item and the others fill columns 1 and on; an empty row gives
// an item with empty text. Drawing is held from the clear until the columns have been sized again.
void s_wx_dialog_view::set_rows(int id, const std::vector<t_row>& rows) {
  s_quiet quiet(m_quiet_depth);
  auto* report = control_as<wxListCtrl>(id);
  if (!report)
    return;
  report->Freeze();
  report->DeleteAllItems();
  for (size_t r = 0; r < rows.size(); ++r) {
    report->InsertItem(long(r), rows[r].empty() ? std::wstring() : rows[r][0]);
    for (size_t c = 1; c < rows[r].size(); ++c)
      report->SetItem(long(r), int(c), rows[r][c]);
  }
  autosize_columns(id);
  report->Thaw();
}

void s_wx_dialog_view::set_row(int id, int row, const t_row& cells) {
  auto* report = control_as<wxListCtrl>(id);
  // Only an existing row is written. The columns are then sized again for the new texts.
  if (!report || row < 0 || row >= report->GetItemCount())
    return;
  for (size_t c = 0; c < cells.size(); ++c)
    report->SetItem(row, int(c), cells[c]);
  autosize_columns(id);
}

// The tip follows the pointer from row to row over the rows' own window (a
// child of the list's, which the pointer's moves reach).
void s_wx_dialog_view::set_row_tips(int id, const std::vector<std::wstring>& tips) {
  auto* report = control_as<wxListCtrl>(id);
  if (!report)
    return;
  // The motion handler is bound once per id. Later calls only replace the tips it reads from
  // m_row_tips.
  const bool bound = m_row_tips.count(id) != 0;
  m_row_tips[id] = tips;
  if (bound)
    return;
  // The rows' window is the list's tallest child (the other is the heading).
  wxWindow* rows = nullptr;
  for (wxWindow* child : report->GetChildren())
    if (!rows || child->GetSize().y > rows->GetSize().y)
      rows = child;
  if (!rows)
    return;
  rows->Bind(
      wxEVT_MOTION, [this, id, report, rows, alive = std::weak_ptr<bool>(m_alive)](wxMouseEvent& event) {
        // Skipping first lets the list still see every move. The handler does nothing once its
        // weak pointer has expired.
        event.Skip();
        if (alive.expired())
          return;
        int flags = 0;
        const long row = report->HitTest(event.GetPosition(), flags);
        const std::vector<std::wstring>& tips = m_row_tips[id];
        // A row with no tip, or the pointer off every row (row -1), removes the tip. The tip is
        // only set again when its text differs, not on every move within one row.
        const std::wstring tip = row >= 0 && size_t(row) < tips.size() ? tips[size_t(row)] : std::wstring();
        if (tip.empty())
          rows->UnsetToolTip();
        else if (!rows->GetToolTip() || rows->GetToolTipText() != tip)
          rows->SetToolTip(tip);
      });
}

// Each column as wide as the wider of its texts and its heading (with the
// heading's own room); when they do not all fit the list's width (a chooser
// in the docked column), the headings keep only their texts' room and the
// yielding column, then the widest, give up the rest; the kept columns
// never do.
void s_wx_dialog_view::autosize_columns(int id) {
  auto* report = control_as<wxListCtrl>(id);
  if (!report)
    return;
  std::vector<int> roomy, tight, floors;
  // Each column is measured twice, once by its texts alone and once by texts with heading. roomy
  // takes the larger, floor is the heading's text plus 3 each side, and tight is the larger of
  // texts and floor.
  for (int c = 0; c < report->GetColumnCount(); ++c) {
    report->SetColumnWidth(c, wxLIST_AUTOSIZE);
    const int texts = report->GetColumnWidth(c);
    report->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
    roomy.push_back(std::max(texts, report->GetColumnWidth(c)));
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    report->GetColumn(c, heading);
    floors.push_back(report->GetTextExtent(heading.GetText()).x + 2 * heading_margin);
    tight.push_back(std::max(texts, floors.back()));
  }
  const int room = report->GetClientSize().x;
  const auto yielding = m_yielding_columns.find(id);
  const auto kept = m_kept_columns.find(id);
  // If the roomy widths sum to the client width or less, they are used as they are. Otherwise
  // fit_column_widths shares out the room, with -1 meaning no yielding column and an empty list
  // meaning none kept. For example, roomy widths of 120 and 90 in a list 180 wide sum to 210, so
  // the fitted widths are used.
  const std::vector<int> widths =
      std::accumulate(roomy.begin(), roomy.end(), 0) <= room
          ? roomy
          : fit_column_widths(tight, floors, room,
                              yielding == m_yielding_columns.end() ? -1 : yielding->second,
                              kept == m_kept_columns.end() ? std::vector<int>() : kept->second);
  for (int c = 0; c < int(widths.size()); ++c)
    report->SetColumnWidth(c, widths[size_t(c)]);
}

void s_wx_dialog_view::set_image(int id, int index, const s_platform::s_dib& picture) {
  auto* list = control_as<wxListCtrl>(id);
  if (!list || picture.width <= 0 || picture.height <= 0)
    return;
  wxImageList* images = list->GetImageList(wxIMAGE_LIST_NORMAL);
  // The first picture fixes the size of the list's images, and the control is handed ownership of
  // the image list. Later pictures are scaled to that size.
  if (!images) {
    images = new wxImageList(picture.width, picture.height, false);
    list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
  }
  const wxImage image = image_of(picture);
  // Pictures take the list's size.
  const wxSize size = images->GetSize();
  const wxBitmap bitmap(image.Scale(size.x, size.y));
  // An index inside the list replaces and an index equal to the count appends; any other index is
  // ignored. In the test, index 5 with 2 pictures adds nothing.
  if (index >= 0 && index < images->GetImageCount())
    images->Replace(index, bitmap);
  else if (index == images->GetImageCount())
    images->Add(bitmap);
}

void s_wx_dialog_view::set_icon_rows(int id, const std::vector<s_icon_row>& rows) {
  s_quiet quiet(m_quiet_depth);
  auto* list = control_as<wxListCtrl>(id);
  if (!list)
    return;
  list->Freeze();
  list->DeleteAllItems();
  // Each row's image is an index into the pictures given through set_image.
  for (size_t r = 0; r < rows.size(); ++r)
    list->InsertItem(long(r), rows[r].text, rows[r].image);
  list->Thaw();
}

// Nodes come in order, each naming its parent by the index of an earlier node. A parent that is
// negative or not yet made puts the node under the hidden root. m_tree_items is one vector for the
// whole view, so it holds the tree set last.
void s_wx_dialog_view::set_tree(int id, const std::vector<s_tree_node>& nodes) {
  s_quiet quiet(m_quiet_depth);
  auto* tree = control_as<wxTreeCtrl>(id);
  if (!tree)
    return;
  tree->Freeze();
  tree->DeleteAllItems();
  m_tree_items.clear();
  const wxTreeItemId root = tree->AddRoot(wxEmptyString);
  for (const s_tree_node& node : nodes) {
    const bool child = node.parent >= 0 && size_t(node.parent) < m_tree_items.size();
    m_tree_items.push_back(tree->AppendItem(child ? m_tree_items[size_t(node.parent)] : root, node.text));
  }
  // Expanding waits until every node exists, since a node's children are made after it.
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].expanded && tree->HasChildren(m_tree_items[i]))
      tree->Expand(m_tree_items[i]);
  tree->Thaw();
}

int s_wx_dialog_view::tree_selection(int id) {
  auto* tree = control_as<wxTreeCtrl>(id);
  if (!tree)
    return -1;
  // The selected item is mapped back to its node index by a linear search. No selection, or an
  // item not in the map, gives -1.
  const wxTreeItemId selected = tree->GetSelection();
  for (size_t i = 0; selected.IsOk() && i < m_tree_items.size(); ++i)
    if (m_tree_items[i] == selected)
      return int(i);
  return -1;
}

void s_wx_dialog_view::tree_select(int id, int node) {
  s_quiet quiet(m_quiet_depth);
  auto* tree = control_as<wxTreeCtrl>(id);
  if (!tree)
    return;
  if (node >= 0 && size_t(node) < m_tree_items.size())
    tree->SelectItem(m_tree_items[size_t(node)]);
  else
    tree->UnselectAll();
}

// Spin buttons, sliders and scroll bars are read; anything else reads 0.
int s_wx_dialog_view::value(int id) {
  wxWindow* window = control(id);
  if (auto* spin = dynamic_cast<wxSpinButton*>(window))
    return spin->GetValue();
  if (auto* slider = dynamic_cast<wxSlider*>(window))
    return slider->GetValue();
  if (auto* bar = dynamic_cast<wxScrollBar*>(window))
    return bar->GetThumbPosition();
  return 0;
}

void s_wx_dialog_view::set_value(int id, int value) {
  s_quiet quiet(m_quiet_depth);
  wxWindow* window = control(id);
  if (auto* spin = dynamic_cast<wxSpinButton*>(window))
    spin->SetValue(value);
  else if (auto* slider = dynamic_cast<wxSlider*>(window))
    slider->SetValue(value);
  else if (auto* bar = dynamic_cast<wxScrollBar*>(window))
    bar->SetThumbPosition(value);
}

// Only spin buttons and sliders take a range here; other controls are left as they are.
void s_wx_dialog_view::set_range(int id, int low, int high) {
  wxWindow* window = control(id);
  if (auto* spin = dynamic_cast<wxSpinButton*>(window))
    spin->SetRange(low, high);
  else if (auto* slider = dynamic_cast<wxSlider*>(window))
    slider->SetRange(low, high);
}

void s_wx_dialog_view::set_page_size(int id, int page) {
  if (auto* slider = control_as<wxSlider>(id))
    slider->SetPageSize(page);
}

int s_wx_dialog_view::insert_tab(int id, int index, const std::wstring& text, intptr_t data) {
  auto* tabs = control_as<s_tab_ctrl>(id);
  // -1 when the id is no tab control.
  return tabs ? tabs->insert(index, text, data) : -1;
}

void s_wx_dialog_view::set_tab_text(int id, int index, const std::wstring& text) {
  if (auto* tabs = control_as<s_tab_ctrl>(id))
    tabs->set_text(index, text);
}

intptr_t s_wx_dialog_view::tab_data(int id, int index) {
  auto* tabs = control_as<s_tab_ctrl>(id);
  return tabs ? tabs->data(index) : 0;
}

int s_wx_dialog_view::tab_count(int id) {
  auto* tabs = control_as<s_tab_ctrl>(id);
  return tabs ? tabs->count() : 0;
}

void s_wx_dialog_view::delete_tabs(int id) {
  if (auto* tabs = control_as<s_tab_ctrl>(id))
    tabs->clear();
}

s_rect s_wx_dialog_view::tab_rect(int id, int index) {
  auto* tabs = control_as<s_tab_ctrl>(id);
  if (!tabs)
    return {};
  const wxRect r = tabs->tab_rect(index);
  return {r.x, r.y, r.width, r.height};
}

std::optional<t_octets> s_wx_dialog_view::address(int id) {
  auto* address = control_as<s_ip_address_ctrl>(id);
  // Null when the id is no address control, or when that control reads no whole address.
  return address ? address->address() : std::nullopt;
}

std::wstring s_wx_dialog_view::address_refusal(int id) {
  auto* address = control_as<s_ip_address_ctrl>(id);
  return address ? address->address_refusal() : std::wstring();
}

void s_wx_dialog_view::set_address(int id, const t_octets& octets) {
  if (auto* address = control_as<s_ip_address_ctrl>(id))
    address->set_address(octets);
}

void s_wx_dialog_view::set_title(const std::wstring& text) {
  m_window->SetLabel(text);
}

void s_wx_dialog_view::show_window(bool on) {
  m_window->Show(on);
}

bool s_wx_dialog_view::window_shown() {
  return m_window->IsShown();
}

void s_wx_dialog_view::move_window(int x, int y) {
  m_window->Move(x, y);
}

void s_wx_dialog_view::resize_window(int width, int height) {
  m_window->SetSize(width, height);
}

// Acts only when focus lies inside this view's window, and then hands focus to that window's
// parent. A window with no parent keeps the focus.
void s_wx_dialog_view::drop_focus() {
  wxWindow* focused = wxWindow::FindFocus();
  if (!focused || (focused != m_window && !m_window->IsDescendant(focused)))
    return;
  if (wxWindow* owner = m_window->GetParent())
    owner->SetFocus();
}

i_dialog_view* s_wx_dialog_view::create_child(int template_id, int parent_id, i_dialog_logic& logic) {
  // A parent_id of 0 puts the panel under the view's own window. Missing resources, no such parent
  // control or no such template give null.
  wxWindow* parent = parent_id ? control(parent_id) : m_window;
  wxPanel* panel = m_resources && parent ? m_resources->load_panel(parent, template_id) : nullptr;
  if (!panel)
    return nullptr;
  // The panel starts hidden at its best size. The logic opens only after the child view exists and
  // is owned here.
  panel->Hide();
  panel->SetSize(panel->GetBestSize());
  m_children.push_back(std::make_unique<s_wx_dialog_view>(panel, logic, m_resources));
  s_wx_dialog_view* child = m_children.back().get();
  logic.open(*child);
  return child;
}

// A pointer that is not one of this view's children is ignored. The child leaves the list first
// and its logic is closed. Then its view is destroyed, which closes its own children and unbinds
// its handlers, and only after that does the panel window go.
void s_wx_dialog_view::destroy_child(i_dialog_view* child) {
  const auto it = std::find_if(m_children.begin(), m_children.end(),
                               [child](const auto& held) { return held.get() == child; });
  if (it == m_children.end())
    return;
  std::unique_ptr<s_wx_dialog_view> going = std::move(*it);
  m_children.erase(it);
  wxWindow* window = going->window();
  going->m_logic.on_close();
  going.reset();
  window->Destroy();
}

void s_wx_dialog_view::message(const std::wstring& text, const std::wstring& caption, e_icon icon) {
  // Boxes are parented to the top-level window that holds this view.
  modal_boxes().message(text, caption, wxOK | icon_style(icon), wxGetTopLevelParent(m_window));
}

bool s_wx_dialog_view::ask_yes_no(const std::wstring& text, const std::wstring& caption, e_icon icon) {
  // True only when the operator answers Yes.
  return modal_boxes().message(text, caption, wxYES_NO | icon_style(icon), wxGetTopLevelParent(m_window)) ==
         wxYES;
}

std::optional<std::wstring> s_wx_dialog_view::browse_folder(const std::wstring& title,
                                                            const std::wstring& start) {
  const wxString folder = modal_boxes().browse_folder(title, start);
  // An empty result gives nullopt.
  if (folder.empty())
    return std::nullopt;
  return folder.ToStdWstring();
}

void s_wx_dialog_view::post(std::function<void()> work) {
  // Queued as an event of the window, which drops it when the window goes;
  // the flag drops it when only the view has gone. Both are read on the
  // user-interface thread alone.
  m_window->CallAfter([alive = m_alive, work = std::move(work)] {
    if (*alive)
      work();
  });
}

void s_wx_dialog_view::start_timer(int period_ms) {
  // The period is in milliseconds; starting a running timer again restarts it with the new period.
  m_timer.Start(period_ms);
}

void s_wx_dialog_view::kill_timer() {
  m_timer.Stop();
}

void s_wx_dialog_view::enable_owner(bool on) {
  // Acts on the top-level window that contains the view, which is the view's own window when that
  // window is top-level.
  if (wxWindow* owner = wxGetTopLevelParent(m_window))
    owner->Enable(on);
}

} // namespace s_core::s_dialogs
