// The installer's scenarios, every click and key through the X server: the
// day on the simulated LAN (search, install, thermistors, the NMEA source
// on a LAN port, save), service commands answered and unanswered, a sheet
// cancelled after edits, one port edited and saved, a plain save, and
// addresses typed and pasted into the address boxes.
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "platform/wxdialogs/ip_address_ctrl.h"
#include "rigtune/tests/ui/probe_driver.h"

namespace rigtune_probe {
namespace {

// The sheet's page shown now, and a control of it by id: pages share ids
// (the Ports and Sensors pages both have an Add button 1020).
wxWindow* current_page(wxWindow* sheet) {
  auto* dialog = dynamic_cast<wxPropertySheetDialog*>(sheet);
  return dialog ? dialog->GetBookCtrl()->GetCurrentPage() : nullptr;
}
wxWindow* page_control(wxWindow* sheet, int id) {
  wxWindow* page = current_page(sheet);
  return page ? page->FindWindow(id) : nullptr;
}
template <class T> T* page_control_as(wxWindow* sheet, int id) {
  return dynamic_cast<T*>(page_control(sheet, id));
}

long row_named(wxListCtrl* list, const wxString& text, int column = 0) {
  for (long row = 0; list && row < list->GetItemCount(); ++row)
    if (list->GetItemText(row, column) == text)
      return row;
  return -1;
}
std::string row_line(wxListCtrl* list, long row) {
  std::string line;
  for (int column = 0; column < list->GetColumnCount(); ++column)
    line += (column ? " | " : "") + list->GetItemText(row, column).utf8_string();
  return line;
}
bool row_selected(wxListCtrl* list, long row) {
  return list && row >= 0 && list->GetItemState(row, wxLIST_STATE_SELECTED);
}

// A top-level tree item whose text holds `part`, and a child of it.
wxTreeItemId tree_item(wxTreeCtrl* tree, const wxString& part, const wxString& child = {}) {
  if (!tree)
    return {};
  wxTreeItemIdValue cookie;
  for (wxTreeItemId top = tree->GetFirstChild(tree->GetRootItem(), cookie); top.IsOk();
       top = tree->GetNextChild(tree->GetRootItem(), cookie)) {
    if (!tree->GetItemText(top).Contains(part))
      continue;
    if (child.empty())
      return top;
    wxTreeItemIdValue inner;
    for (wxTreeItemId c = tree->GetFirstChild(top, inner); c.IsOk(); c = tree->GetNextChild(top, inner))
      if (tree->GetItemText(c) == child)
        return c;
  }
  return {};
}

std::string escaped(const wxString& text) {
  wxString shown = text;
  shown.Replace("\n", "\\n");
  return shown.utf8_string();
}

s_step when(const char* what, std::function<wxWindow*()> ready, std::function<void(wxWindow*)> act) {
  return {what, std::move(ready), std::move(act)};
}

// The sheet on page `page` once `holds` says so of it.
std::function<wxWindow*()> sheet_when(size_t page, std::function<bool(wxWindow*)> holds) {
  return [page, holds]() -> wxWindow* {
    auto* sheet = dynamic_cast<wxPropertySheetDialog*>(window_named(s_wx_sheet::name));
    return sheet && sheet->IsEnabled() && sheet->GetBookCtrl()->GetSelection() == int(page) && holds(sheet)
               ? sheet
               : nullptr;
  };
}

// The dialog of this name once `holds` says so of it.
std::function<wxWindow*()> dialog_when(const wxString& name, std::function<bool(wxWindow*)> holds) {
  return [name, holds]() -> wxWindow* {
    wxWindow* dialog = window_named(name);
    return dialog && holds(dialog) ? dialog : nullptr;
  };
}

// The operator clicks the page's title in the list beside the pages.
s_step to_page(const char* what, size_t page) {
  return on(what, s_wx_sheet::name, [page](wxWindow* sheet) {
    auto* book = dynamic_cast<wxListbook*>(dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl());
    s_x_hand().click_row(book ? book->GetListView() : nullptr, long(page));
  });
}

void click_on_page(wxWindow* sheet, int id) {
  s_x_hand().click(page_control(sheet, id));
}

bool enabled(wxWindow* control) {
  return control && control->IsEnabled();
}

// A drop-down list's entry chosen as an operator does: a click opens the
// list, the keys walk to the entry and take it. `pick` names the entry's
// index from the list's texts. `find` gives the list in the window of
// `ready`.
using t_find = std::function<wxChoice*(wxWindow*)>;
void choose(std::vector<s_step>& steps, const char* what, std::function<wxWindow*()> ready, t_find find,
            std::function<int(wxChoice*)> pick) {
  steps.push_back(when(what, ready, [find](wxWindow* w) { s_x_hand().click(find(w)); }));
  steps.push_back(when(
      what,
      [ready, find]() -> wxWindow* {
        wxWindow* w = ready();
        return w && popup_shown(find(w)) ? w : nullptr;
      },
      [find, pick](wxWindow* w) { s_x_hand().walk_to(find(w), pick(find(w))); }));
  steps.push_back(when(
      what,
      [ready, find, pick]() -> wxWindow* {
        wxWindow* w = ready();
        wxChoice* list = w ? find(w) : nullptr;
        return list && !popup_shown(list) && list->GetSelection() == pick(list) ? w : nullptr;
      },
      [](wxWindow*) {}));
}
t_find dialog_choice(int id) {
  return [id](wxWindow* w) { return dynamic_cast<wxChoice*>(w->FindWindow(id)); };
}
std::function<int(wxChoice*)> entry(const wxString& text) {
  return [text](wxChoice* list) { return list ? list->FindString(text, true) : -1; };
}

// An address box of a window (a dialog, or the sheet's page shown), and
// what its fields read, dotted.
s_core::s_dialogs::s_ip_address_ctrl* address_box(wxWindow* window, int id) {
  wxWindow* page = current_page(window);
  wxWindow* box = page ? page->FindWindow(id) : window->FindWindow(id);
  return dynamic_cast<s_core::s_dialogs::s_ip_address_ctrl*>(box ? box : window->FindWindow(id));
}
std::vector<wxWindow*> fields_of(wxWindow* window, int id) {
  std::vector<wxWindow*> fields;
  if (wxWindow* box = address_box(window, id))
    for (wxWindow* child : box->GetChildren())
      if (dynamic_cast<wxTextCtrl*>(child))
        fields.push_back(child);
  return fields;
}
std::string address_text(wxWindow* window, int id) {
  std::string text;
  for (wxWindow* field : fields_of(window, id))
    text += (text.empty() ? "" : ".") + dynamic_cast<wxTextCtrl*>(field)->GetValue().utf8_string();
  return text;
}
bool focus_in(wxWindow* window, int id, size_t field) {
  const std::vector<wxWindow*> fields = fields_of(window, id);
  return field < fields.size() && wxWindow::FindFocus() == fields[field];
}
// Once the box shows a refusal's note: "refused: <note> / <fields>".
bool refusal_shown(wxWindow* window, int id) {
  auto* box = address_box(window, id);
  return box && !box->refusal_shown().empty();
}
void say_refusal(wxWindow* window, int id) {
  say("refused: " + escaped(address_box(window, id)->refusal_shown()) + " / " + address_text(window, id));
}

// A whole dotted address typed into the box from its first field, over what
// it shows (a click into it and Home, as the README says), key by key
// through the X server; once the fields read it, "typed: <address>" and
// `then` (by default the dialog's OK).
void type_address(
    std::vector<s_step>& steps, std::function<wxWindow*()> ready, int id, const std::string& address,
    std::function<void(wxWindow*)> then = [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }) {
  steps.push_back(
      when("the address box", ready, [id](wxWindow* w) { s_x_hand().click(fields_of(w, id).at(0)); }));
  steps.push_back(when(
      "its first field",
      [ready, id]() -> wxWindow* {
        wxWindow* w = ready();
        return w && focus_in(w, id, 0) ? w : nullptr;
      },
      [address](wxWindow*) {
        s_x_hand().key(XK_Home);
        s_x_hand().type(address);
      }));
  steps.push_back(when(
      "the address typed",
      [ready, id, address]() -> wxWindow* {
        wxWindow* w = ready();
        return w && address_text(w, id) == address ? w : nullptr;
      },
      [id, then](wxWindow* w) {
        say("typed: " + address_text(w, id));
        then(w);
      }));
}

// The password typed, and OK.
void log_in(std::vector<s_step>& steps) {
  steps.push_back(
      on("password", "129", [](wxWindow* w) { s_x_hand().replace(w->FindWindow(1001), "quorle"); }));
  steps.push_back(when("password typed",
                       dialog_when("129",
                                   [](wxWindow* w) {
                                     auto* field = dynamic_cast<wxTextCtrl*>(w->FindWindow(1001));
                                     return field && field->GetValue() == "quorle";
                                   }),
                       [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
}

// On the Transievers page: a search, and its rows said once its wait is over.
constexpr int transceivers_page = 2, id_refresh = 1023, id_interface = 1055, id_install = 1027,
              id_list = 1030, id_notice = 1068, id_ip = 1059, id_change_ip = 1056, id_choose = 1091,
              id_calibrate = 1058;

wxListCtrl* transceiver_list(wxWindow* sheet) {
  return page_control_as<wxListCtrl>(sheet, id_list);
}

void say_found(wxWindow* sheet) {
  wxListCtrl* list = transceiver_list(sheet);
  for (long row = 0; list && row < list->GetItemCount(); ++row)
    say("row: " + row_line(list, row));
  auto* notice = page_control(sheet, id_notice);
  say("notice: " + (notice && notice->IsShown() ? escaped(notice->GetLabel()) : std::string()));
}

void search(std::vector<s_step>& steps, size_t found) {
  steps.push_back(to_page("Transievers page", transceivers_page));
  steps.push_back(when("an interface to search on",
                       sheet_when(transceivers_page,
                                  [](wxWindow* s) {
                                    auto* list = page_control_as<wxChoice>(s, id_interface);
                                    return list && list->GetSelection() >= 0;
                                  }),
                       [](wxWindow* s) {
                         auto* list = page_control_as<wxChoice>(s, id_interface);
                         std::string all;
                         for (unsigned i = 0; i < list->GetCount(); ++i)
                           all += (i ? "," : "") + list->GetString(i).utf8_string();
                         say("interfaces: " + all);
                         click_on_page(s, id_refresh);
                       }));
  steps.push_back(when("the transceivers found",
                       sheet_when(transceivers_page,
                                  [found](wxWindow* s) {
                                    wxListCtrl* list = transceiver_list(s);
                                    return list && size_t(list->GetItemCount()) == found &&
                                           enabled(page_control(s, id_refresh));
                                  }),
                       say_found));
}

// The row of the transceiver with this serial number as the list shows it
// (replies come in any order, so device ids do not tell them apart).
constexpr int serial_column = 2;
long transceiver_row(wxWindow* sheet, const wxString& serial) {
  return row_named(transceiver_list(sheet), serial, serial_column);
}

// Selects the transceiver's row; `then` once its settings show.
void select_transceiver(std::vector<s_step>& steps, const wxString& serial,
                        std::function<void(wxWindow*)> then) {
  steps.push_back(
      when("a row", sheet_when(transceivers_page, [](wxWindow*) { return true; }),
           [serial](wxWindow* s) { s_x_hand().click_row(transceiver_list(s), transceiver_row(s, serial)); }));
  steps.push_back(when("the row selected",
                       sheet_when(transceivers_page,
                                  [serial](wxWindow* s) {
                                    return row_selected(transceiver_list(s), transceiver_row(s, serial)) &&
                                           page_control(s, 7008)->IsShown();
                                  }),
                       std::move(then)));
}

void install(std::vector<s_step>& steps, const wxString& serial) {
  select_transceiver(steps, serial, [](wxWindow* s) { click_on_page(s, id_install); });
  steps.push_back(when("installed",
                       sheet_when(transceivers_page,
                                  [serial](wxWindow* s) {
                                    const long row = transceiver_row(s, serial);
                                    return row >= 0 &&
                                           transceiver_list(s)->GetItemText(row, 5).StartsWith("Installed");
                                  }),
                       [](wxWindow*) {}));
}

void choose_thermistor(std::vector<s_step>& steps, const wxString& serial, const wxString& model) {
  select_transceiver(steps, serial, [](wxWindow* s) { click_on_page(s, id_choose); });
  choose(steps, "thermistor model", dialog_when("147", [](wxWindow*) { return true; }), dialog_choice(1151),
         entry(model));
  steps.push_back(on("thermistor OK", "147", [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(when("thermistor chosen",
                       sheet_when(transceivers_page, [](wxWindow*) { return !window_named("147"); }),
                       [](wxWindow*) {}));
}

// The ship data's port as the README has it: Add, kind LAN, IP 127.0.0.1,
// UDP port P+100 (40600 with the demo's ports), OK.
constexpr const char* ship_data_port = "40600";
void add_lan_port(std::vector<s_step>& steps) {
  steps.push_back(to_page("Ports page", 1));
  steps.push_back(when("add a port", sheet_when(1, [](wxWindow*) { return true; }),
                       [](wxWindow* s) { click_on_page(s, 1020); }));
  choose(steps, "LAN kind", dialog_when("144", [](wxWindow*) { return true; }), dialog_choice(1150),
         entry("LAN"));
  steps.push_back(on("kind OK", "144", [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(on("the UDP port", "146",
                     [](wxWindow* w) { s_x_hand().replace(w->FindWindow(1154), ship_data_port); }));
  const auto port_typed = dialog_when("146", [](wxWindow* w) {
    auto* port = dynamic_cast<wxTextCtrl*>(w->FindWindow(1154));
    return port && port->GetValue() == ship_data_port;
  });
  type_address(steps, port_typed, 1152, "127.0.0.1", [](wxWindow* w) {
    auto* protocol = dynamic_cast<wxChoice*>(w->FindWindow(1151));
    say("lan port: " + address_text(w, 1152) + " " +
        (protocol ? protocol->GetStringSelection().utf8_string() : std::string()) + " " + ship_data_port);
    s_x_hand().click(w->FindWindow(1));
  });
}

// A new NMEA device on the new port, reading the ship's groups.
void add_nmea_source(std::vector<s_step>& steps) {
  constexpr size_t sensors_page = 3;
  constexpr int id_tree = 1136, id_catalogue = 1135, id_add_group = 1137, id_edit = 1131;
  const auto tree = [](wxWindow* s) { return page_control_as<wxTreeCtrl>(s, id_tree); };
  steps.push_back(to_page("Sensors page", sensors_page));
  steps.push_back(when("add a device", sheet_when(sensors_page, [](wxWindow*) { return true; }),
                       [](wxWindow* s) { click_on_page(s, 1020); }));
  steps.push_back(
      when("the new device",
           sheet_when(sensors_page, [tree](wxWindow* s) { return tree_item(tree(s), "(FREE)").IsOk(); }),
           [tree](wxWindow* s) { s_x_hand().click_item(tree(s), tree_item(tree(s), "(FREE)")); }));
  steps.push_back(when("edit it",
                       sheet_when(sensors_page,
                                  [tree](wxWindow* s) {
                                    const wxTreeItemId item = tree_item(tree(s), "(FREE)");
                                    return item.IsOk() && tree(s)->GetSelection() == item &&
                                           enabled(page_control(s, id_edit));
                                  }),
                       [](wxWindow* s) { click_on_page(s, id_edit); }));
  choose(steps, "its port", dialog_when("141", [](wxWindow*) { return true; }), dialog_choice(1139),
         [](wxChoice* list) {
           for (unsigned i = 0; list && i < list->GetCount(); ++i)
             if (list->GetString(i).StartsWith("LINK"))
               return int(i);
           return -1;
         });
  steps.push_back(on("device OK", "141", [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  for (const char* group : {"Coordinates", "Date", "Time", "Speed", "Heading", "Tmp. Water"}) {
    steps.push_back(when("a group",
                         sheet_when(sensors_page,
                                    [tree](wxWindow* s) {
                                      return !window_named("141") && tree_item(tree(s), "(LINK", "IN").IsOk();
                                    }),
                         [group](wxWindow* s) {
                           auto* list = page_control_as<wxListCtrl>(s, id_catalogue);
                           s_x_hand().click_row(list, row_named(list, group));
                         }));
    steps.push_back(
        when("the group chosen",
             sheet_when(sensors_page,
                        [group](wxWindow* s) {
                          auto* list = page_control_as<wxListCtrl>(s, id_catalogue);
                          return row_selected(list, row_named(list, group));
                        }),
             [tree](wxWindow* s) { s_x_hand().click_item(tree(s), tree_item(tree(s), "(LINK", "IN")); }));
    steps.push_back(when("into IN",
                         sheet_when(sensors_page,
                                    [tree](wxWindow* s) {
                                      return tree(s)->GetSelection() == tree_item(tree(s), "(LINK", "IN") &&
                                             enabled(page_control(s, id_add_group));
                                    }),
                         [](wxWindow* s) { click_on_page(s, id_add_group); }));
    steps.push_back(when("the group in",
                         sheet_when(sensors_page,
                                    [tree, group](wxWindow* s) {
                                      const wxTreeItemId in = tree_item(tree(s), "(LINK", "IN");
                                      wxTreeItemIdValue cookie;
                                      for (wxTreeItemId c = in.IsOk() ? tree(s)->GetFirstChild(in, cookie)
                                                                      : wxTreeItemId();
                                           c.IsOk(); c = tree(s)->GetNextChild(in, cookie))
                                        if (tree(s)->GetItemText(c) == group)
                                          return true;
                                      return false;
                                    }),
                         [](wxWindow*) {}));
  }
  steps.push_back(
      when("the source", sheet_when(sensors_page, [](wxWindow*) { return true; }), [tree](wxWindow* s) {
        say("nmea: " + tree(s)->GetItemText(tree_item(tree(s), "(LINK")).utf8_string());
      }));
}

void ok_the_sheet(std::vector<s_step>& steps) {
  steps.push_back(
      on("OK the sheet", s_wx_sheet::name, [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_OK)); }));
}

// What the settings panel says of the selected transceiver's address.
void say_address(wxWindow* s) {
  auto* ip = page_control_as<wxTextCtrl>(s, id_ip);
  say("ip: " + (ip ? ip->GetValue().utf8_string() : std::string()));
}

// Which pixels of an RGB24 image are ink: darker than the white they are
// drawn on, or (`light`) lighter than the selection's colour.
std::vector<bool> ink(const unsigned char* rgb, int width, int height, int stride, int step,
                      bool light = false) {
  std::vector<bool> dark(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = rgb + y * stride + x * step;
      const int sum = p[0] + p[1] + p[2];
      dark[size_t(y) * size_t(width) + size_t(x)] = light ? sum > 3 * 200 : sum < 3 * 140;
    }
  return dark;
}

// What a window shows, as ink: drawn by GTK into an image as it is on
// screen.
struct s_ink {
  int width = 0, height = 0;
  std::vector<bool> dark;
};
s_ink drawn_ink(wxWindow* window, bool light = false) {
  GtkWidget* widget = window->GetHandle();
  s_ink shown{gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget), {}};
  if (shown.width <= 0 || shown.height <= 0)
    return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shown.width, shown.height);
  cairo_t* cairo = cairo_create(surface);
  gtk_widget_draw(widget, cairo);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  shown.dark = ink(cairo_image_surface_get_data(surface), shown.width, shown.height,
                   cairo_image_surface_get_stride(surface), 4, light);
  cairo_surface_destroy(surface);
  return shown;
}
// Whether `screen` shows the text whole as the font draws it, inside
// `within` when given (which must be on screen whole, give or take a frame
// of a few pixels). Anti-aliasing may put a stroke's edge a pixel aside, so
// a pixel matches ink within one pixel of it; nearly all of the text's ink
// must be there, and little else beside it (a glyph cut off, or one of
// another text, fails).
bool shows_whole(const s_ink& screen, const wxString& text, const wxFont& font,
                 std::optional<wxRect> within = std::nullopt) {
  constexpr int frame = 3;
  const wxRect whole(0, 0, screen.width, screen.height);
  const wxRect area = within ? within->Inflate(frame, frame) : whole;
  if (!whole.Contains(area.Deflate(2 * frame, 2 * frame)))
    return false;
  wxSize extent;
  {
    wxBitmap measure(1, 1, 24);
    wxMemoryDC dc(measure);
    dc.SetFont(font);
    extent = dc.GetTextExtent(text);
  }
  if (extent.x <= 0 || extent.y <= 0)
    return false;
  wxBitmap drawn(extent.x, extent.y, 24);
  {
    wxMemoryDC dc(drawn);
    dc.SetFont(font);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, 0, 0);
  }
  const wxImage image = drawn.ConvertToImage();
  const std::vector<bool> glyphs = ink(image.GetData(), extent.x, extent.y, extent.x * 3, 3);
  const auto near = [](const std::vector<bool>& mask, int w, int h, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < w && py < h && mask[size_t(py) * size_t(w) + size_t(px)])
          return true;
      }
    return false;
  };
  const size_t inked = size_t(std::count(glyphs.begin(), glyphs.end(), true));
  if (inked == 0)
    return false;
  const wxRect search = area.Intersect(whole);
  for (int oy = search.y; oy + extent.y <= search.GetBottom() + 1; ++oy)
    for (int ox = search.x; ox + extent.x <= search.GetRight() + 1; ++ox) {
      size_t missing = 0, extra = 0;
      for (int y = 0; y < extent.y; ++y)
        for (int x = 0; x < extent.x; ++x) {
          if (glyphs[size_t(y) * size_t(extent.x) + size_t(x)] &&
              !near(screen.dark, screen.width, screen.height, ox + x, oy + y))
            ++missing;
          if (screen.dark[size_t(oy + y) * size_t(screen.width) + size_t(ox + x)] &&
              !near(glyphs, extent.x, extent.y, x, y))
            ++extra;
        }
      if (missing * 30 <= inked && extra * 20 <= inked)
        return true;
    }
  return false;
}

// The serial numbers of the simulator's sounder (2101) and trawl sonar
// (2102), as the list shows them.
const wxString sounder = "53080000", trawl_sonar = "54080000";

// The password; both transceivers of the simulated LAN found and
// installed, the sounder's thermistor chosen (the simulator's is a 10 kOhm
// one) and the trawl sonar's none.
void install_found(std::vector<s_step>& steps) {
  log_in(steps);
  search(steps, 2);
  install(steps, sounder);
  install(steps, trawl_sonar);
  choose_thermistor(steps, sounder, "VX-TR10K");
  choose_thermistor(steps, trawl_sonar, "NONE");
}

// The Transievers page once the dialog is closed and its wait is over.
std::function<wxWindow*()> over(const char* dialog) {
  return sheet_when(transceivers_page, [dialog](wxWindow* s) {
    return !window_named(dialog) && enabled(page_control(s, id_refresh));
  });
}

// A new address for the selected transceiver (its last octet), once
// `ready` gives the sheet; the address waits its second for the answer,
// after which the list is rebuilt.
void change_ip(std::vector<s_step>& steps, const std::string& last_octet, std::function<wxWindow*()> ready) {
  steps.push_back(when("change the address", ready, [](wxWindow* s) { click_on_page(s, id_change_ip); }));
  steps.push_back(on("the last octet", "139",
                     [last_octet](wxWindow* w) { s_x_hand().replace(w->FindWindow(1076), last_octet); }));
  steps.push_back(when("octet typed",
                       dialog_when("139",
                                   [last_octet](wxWindow* w) {
                                     auto* field = dynamic_cast<wxTextCtrl*>(w->FindWindow(1076));
                                     return field && field->GetValue() == last_octet;
                                   }),
                       [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(when("after the address", over("139"), [](wxWindow*) {}));
}

// A new address for the sounder, then a calibration, which waits its second
// too; the sounder is selected again in between.
void change_ip_and_calibrate(std::vector<s_step>& steps, const std::string& last_octet,
                             std::function<wxWindow*()> ready) {
  change_ip(steps, last_octet, std::move(ready));
  select_transceiver(steps, sounder, [](wxWindow* s) {
    say_address(s);
    click_on_page(s, id_calibrate);
  });
  steps.push_back(on("calibrate", "7011", [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(when("after the calibration", over("7011"), [](wxWindow*) {}));
}

// A LAN port's dialog, opened from the Ports page: its row selected, Edit.
void open_lan_port(std::vector<s_step>& steps, const wxString& link) {
  steps.push_back(to_page("Ports page", 1));
  steps.push_back(when("the port's row", sheet_when(1, [](wxWindow*) { return !window_named("146"); }),
                       [link](wxWindow* s) {
                         auto* list = page_control_as<wxListCtrl>(s, 1019);
                         s_x_hand().click_row(list, row_named(list, link));
                       }));
  steps.push_back(when("edit it",
                       sheet_when(1,
                                  [link](wxWindow* s) {
                                    auto* list = page_control_as<wxListCtrl>(s, 1019);
                                    return row_selected(list, row_named(list, link)) &&
                                           enabled(page_control(s, 1022));
                                  }),
                       [](wxWindow* s) { click_on_page(s, 1022); }));
}

// LINK1's port typed anew on the Ports page, and the port dialog's OK.
void edit_link1_port(std::vector<s_step>& steps, const std::string& port = "40511") {
  open_lan_port(steps, "LINK1");
  steps.push_back(
      on("a new port", "146", [port](wxWindow* w) { s_x_hand().replace(w->FindWindow(1154), port); }));
  steps.push_back(when("port typed",
                       dialog_when("146",
                                   [port](wxWindow* w) {
                                     auto* field = dynamic_cast<wxTextCtrl*>(w->FindWindow(1154));
                                     return field && field->GetValue() == port;
                                   }),
                       [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
}

// Says whether Apply is offered, once the sheet is on `page` with no dialog
// over it.
void say_apply(std::vector<s_step>& steps, size_t page) {
  steps.push_back(
      when("Apply", sheet_when(page, [](wxWindow*) { return !window_named("146"); }), [](wxWindow* s) {
        say(std::string("apply: ") + (enabled(s->FindWindow(wxID_APPLY)) ? "on" : "off"));
      }));
}

} // namespace

// A fresh installation on the simulated LAN: the two transceivers found and
// installed, their thermistors chosen, the NMEA source on its LAN port made
// (the README's steps, literally), and OK.
std::vector<s_step> installer_steps() {
  std::vector<s_step> steps;
  install_found(steps);
  steps.push_back(
      when("what is left unknown", sheet_when(transceivers_page, [](wxWindow*) { return true; }), say_found));
  add_lan_port(steps);
  add_nmea_source(steps);
  ok_the_sheet(steps);
  return steps;
}

// Service commands to the first transceiver while the simulator answers;
// then, once the test has stopped it (the file "simulator-stopped" beside
// the program folder), the same commands go unanswered; a thermistor chosen
// and OK.
std::vector<s_step> service_steps() {
  std::vector<s_step> steps;
  log_in(steps);
  search(steps, 2);
  install(steps, sounder);
  change_ip_and_calibrate(steps, "13", sheet_when(transceivers_page, [](wxWindow* s) {
                            return enabled(page_control(s, id_change_ip));
                          }));
  steps.push_back(
      when("answered", sheet_when(transceivers_page, [](wxWindow*) { return true; }), [](wxWindow* s) {
        say_address(s);
        say("service: answered");
      }));
  change_ip_and_calibrate(steps, "31", sheet_when(transceivers_page, [](wxWindow* s) {
                            return std::filesystem::exists(program_file("../simulator-stopped")) &&
                                   enabled(page_control(s, id_change_ip));
                          }));
  choose_thermistor(steps, sounder, "VX-TR05K");
  ok_the_sheet(steps);
  return steps;
}

// Both transceivers found and installed, their thermistors chosen, and
// Apply; the sounder moved onto the trawl sonar's address (refused, the
// dialog stays: "dialog: open"), then to 192.168.250.13 (answered); its
// address and Apply said; Cancel.
std::vector<s_step> move_steps() {
  std::vector<s_step> steps;
  install_found(steps);
  steps.push_back(when(
      "Apply", sheet_when(transceivers_page, [](wxWindow* s) { return enabled(s->FindWindow(wxID_APPLY)); }),
      [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_APPLY)); }));
  select_transceiver(steps, sounder, [](wxWindow*) {});
  steps.push_back(when("change the address",
                       sheet_when(transceivers_page,
                                  [](wxWindow* s) {
                                    return !enabled(s->FindWindow(wxID_APPLY)) &&
                                           enabled(page_control(s, id_change_ip));
                                  }),
                       [](wxWindow* s) { click_on_page(s, id_change_ip); }));
  const auto last_octet = [](const char* octet) {
    return [octet](wxWindow* w) {
      auto* field = dynamic_cast<wxTextCtrl*>(w->FindWindow(1076));
      return field && field->GetValue() == octet;
    };
  };
  steps.push_back(on("the trawl sonar's address", "139",
                     [](wxWindow* w) { s_x_hand().replace(w->FindWindow(1076), "12"); }));
  steps.push_back(when("typed", dialog_when("139", last_octet("12")),
                       [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(after_boxes("refused", 1, "139", [](wxWindow* w) {
    say("dialog: open");
    s_x_hand().replace(w->FindWindow(1076), "13");
  }));
  steps.push_back(when("a free address", dialog_when("139", last_octet("13")),
                       [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(when("after the address", over("139"), [](wxWindow*) {}));
  select_transceiver(steps, sounder, [](wxWindow* s) {
    say_address(s);
    say(std::string("apply: ") + (enabled(s->FindWindow(wxID_APPLY)) ? "on" : "off"));
    s_x_hand().click(s->FindWindow(wxID_CANCEL));
  });
  return steps;
}

// Whether GTK has given the window the size the page's layout gave it.
bool laid_out(wxWindow* window) {
  return window->IsShown() && gtk_widget_get_allocated_height(window->GetHandle()) == window->GetSize().y;
}

// Each row of the list whose serial number reads whole on screen in its
// place: "shown: <serial>" (a selected row's text is light on the
// selection's colour).
void say_rows_shown(wxListCtrl* list) {
  const s_ink dark = drawn_ink(list), light = drawn_ink(list, true);
  for (long row = 0; row < list->GetItemCount(); ++row) {
    wxRect cell;
    const wxString serial = list->GetItemText(row, serial_column);
    if (list->GetSubItemRect(row, serial_column, cell) &&
        shows_whole(row_selected(list, row) ? light : dark, serial, list->GetFont(), cell))
      say("shown: " + serial.utf8_string());
  }
}

// Four transceivers found; each row selected in turn. With the first
// selected (its settings and the notice of what the search left unknown
// shown), each row's serial number is looked for on the screen ("shown:
// <serial>" for each found whole); for each row, what its address box shows
// on screen is said ("whole" when the text can be
// read there whole); with a picture folder, the page with the third row
// selected drawn into rigtune-transceivers-lan.png there.
std::vector<s_step> addresses_steps(const std::string& pictures) {
  std::vector<s_step> steps;
  log_in(steps);
  search(steps, 4);
  for (long row = 0; row < 4; ++row) {
    steps.push_back(when("a row", sheet_when(transceivers_page, [](wxWindow*) { return true; }),
                         [row](wxWindow* s) { s_x_hand().click_row(transceiver_list(s), row); }));
    steps.push_back(
        when("the row selected",
             sheet_when(transceivers_page,
                        [row](wxWindow* s) {
                          return row_selected(transceiver_list(s), row) && page_control(s, 7008)->IsShown() &&
                                 laid_out(transceiver_list(s)) && laid_out(page_control(s, id_notice));
                        }),
             [row, pictures](wxWindow* s) {
               if (row == 0)
                 say_rows_shown(transceiver_list(s));
               auto* ip = page_control_as<wxTextCtrl>(s, id_ip);
               say("ip: " + (ip ? ip->GetValue().utf8_string() : std::string()) +
                   (ip && shows_whole(drawn_ink(ip), ip->GetValue(), ip->GetFont()) ? " whole" : " cut"));
               if (row == 2 && !pictures.empty())
                 draw_picture(s, pictures + "/rigtune-transceivers-lan.png");
             }));
  }
  steps.push_back(
      on("Cancel", s_wx_sheet::name, [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_CANCEL)); }));
  return steps;
}

namespace {

// The sheet once the Basic page's full-screen box is `ticked` or not.
std::function<wxWindow*()> full_screen(bool ticked) {
  return sheet_when(0, [ticked](wxWindow* s) {
    auto* box = page_control_as<wxCheckBox>(s, 1013);
    return box && box->GetValue() == ticked;
  });
}

} // namespace

// Edits on two pages, then both put back (Apply said before, between and
// after), then Cancel: nothing is saved.
std::vector<s_step> cancel_steps() {
  std::vector<s_step> steps;
  log_in(steps);
  say_apply(steps, 0);
  steps.push_back(when("untick full screen", full_screen(true), [](wxWindow* s) { click_on_page(s, 1013); }));
  edit_link1_port(steps);
  say_apply(steps, 1);
  // Both put back as the file has them.
  edit_link1_port(steps, "40501");
  steps.push_back(to_page("Basic page", 0));
  steps.push_back(when("tick full screen", full_screen(false), [](wxWindow* s) { click_on_page(s, 1013); }));
  steps.push_back(when("ticked", full_screen(true), [](wxWindow*) {}));
  say_apply(steps, 0);
  steps.push_back(
      on("Cancel", s_wx_sheet::name, [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_CANCEL)); }));
  return steps;
}

// Full screen unticked, then Escape: the sheet asks about the unsaved
// work (the driver answers Yes) and ends.
std::vector<s_step> escape_steps() {
  std::vector<s_step> steps;
  log_in(steps);
  steps.push_back(when("untick full screen", full_screen(true), [](wxWindow* s) { click_on_page(s, 1013); }));
  steps.push_back(when("Escape", full_screen(false), [](wxWindow*) { s_x_hand().key(XK_Escape); }));
  return steps;
}

// Full screen unticked, then on the Sensors page a click on DEV3 in the
// tree of used ports and, once the tree has the keyboard, Escape: the
// sheet asks about the unsaved work as from any other control (Yes).
std::vector<s_step> tree_escape_steps() {
  constexpr size_t sensors_page = 3;
  const auto tree = [](wxWindow* s) { return page_control_as<wxTreeCtrl>(s, 1136); };
  std::vector<s_step> steps;
  log_in(steps);
  steps.push_back(when("untick full screen", full_screen(true), [](wxWindow* s) { click_on_page(s, 1013); }));
  steps.push_back(when("unticked", full_screen(false), [](wxWindow*) {}));
  steps.push_back(to_page("Sensors page", sensors_page));
  steps.push_back(when(
      "DEV3", sheet_when(sensors_page, [tree](wxWindow* s) { return tree_item(tree(s), "DEV3").IsOk(); }),
      [tree](wxWindow* s) { s_x_hand().click_item(tree(s), tree_item(tree(s), "DEV3")); }));
  steps.push_back(when("Escape",
                       sheet_when(sensors_page,
                                  [tree](wxWindow* s) {
                                    return tree(s)->GetSelection() == tree_item(tree(s), "DEV3") &&
                                           wxWindow::FindFocus() == tree(s);
                                  }),
                       [](wxWindow*) {
                         say("focus: tree");
                         s_x_hand().key(XK_Escape);
                       }));
  return steps;
}

// README step 5 before step 6: the ship data's LAN port added on the Ports
// page, no device given it yet ("apply: <state>"). Then `end`: "escape"
// (the sheet asks about unsaved work, Yes), or "apply" (the save asks
// about the port no device uses, Yes; Apply then greyed, and Cancel).
std::vector<s_step> unattached_port_steps(const std::string& end) {
  std::vector<s_step> steps;
  log_in(steps);
  add_lan_port(steps);
  say_apply(steps, 1);
  if (end == "escape") {
    steps.push_back(when("Escape", sheet_when(1, [](wxWindow*) { return !window_named("146"); }),
                         [](wxWindow*) { s_x_hand().key(XK_Escape); }));
    return steps;
  }
  steps.push_back(when("Apply", sheet_when(1, [](wxWindow*) { return !window_named("146"); }),
                       [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_APPLY)); }));
  steps.push_back(after_boxes("applied", 1, s_wx_sheet::name, [](wxWindow* s) {
    say(std::string("apply: ") + (enabled(s->FindWindow(wxID_APPLY)) ? "on" : "off"));
    s_x_hand().click(s->FindWindow(wxID_CANCEL));
  }));
  return steps;
}

// LINK1's listen port typed anew, and OK.
std::vector<s_step> one_port_steps() {
  std::vector<s_step> steps;
  log_in(steps);
  edit_link1_port(steps);
  steps.push_back(when("port edited", sheet_when(1, [](wxWindow*) { return !window_named("146"); }),
                       [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_OK)); }));
  return steps;
}

// The sheet saved as it opened.
std::vector<s_step> save_steps() {
  std::vector<s_step> steps;
  log_in(steps);
  ok_the_sheet(steps);
  return steps;
}

// OK where the save is refused: the sheet stays, and is cancelled.
std::vector<s_step> refused_save_steps() {
  std::vector<s_step> steps = save_steps();
  steps.push_back(after_boxes("cancel the sheet", 2, s_wx_sheet::name,
                              [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_CANCEL)); }));
  return steps;
}

// Addresses as an installer types and pastes them, and an NMEA period the
// list lacks. DEV3's period (250 ms in the file) shown, its dialog's OK
// leaving the sheet as the file is ("period: <shown>", "apply: <state>");
// LINK1: 999 typed into its first field (the third 9 refused: "refused:
// <note> / <fields>"), its second field cleared, OK refused, then
// 192.168.250.11 typed whole and OK; the sharing group 239.1.2.3 pasted
// into its third field, a letter typed (refused, marking the field: its
// last digit erased and typed again), Apply ("apply: <state>" after it); LINK2 typed to 192.168.250.11 as
// well, OK and Yes (the save refused: both ports would take one sender's datagrams); LINK2 typed to 10.0.0.1,
// OK and Yes. With a picture folder, the LAN port's dialog with the refusal's note under it is drawn into
// rigtune-address-refused.png there.
std::vector<s_step> address_steps(const std::string& pictures) {
  constexpr size_t sensors_page = 3, network_page = 4;
  constexpr int id_group = 1165, id_lan_address = 1152;
  std::vector<s_step> steps;
  log_in(steps);

  const auto tree = [](wxWindow* s) { return page_control_as<wxTreeCtrl>(s, 1136); };
  steps.push_back(to_page("Sensors page", sensors_page));
  steps.push_back(when(
      "DEV3", sheet_when(sensors_page, [tree](wxWindow* s) { return tree_item(tree(s), "DEV3").IsOk(); }),
      [tree](wxWindow* s) { s_x_hand().click_item(tree(s), tree_item(tree(s), "DEV3")); }));
  steps.push_back(when("edit it",
                       sheet_when(sensors_page,
                                  [tree](wxWindow* s) {
                                    return tree(s)->GetSelection() == tree_item(tree(s), "DEV3") &&
                                           enabled(page_control(s, 1131));
                                  }),
                       [](wxWindow* s) { click_on_page(s, 1131); }));
  steps.push_back(on("the device's options", "141", [](wxWindow* w) {
    auto* period = dynamic_cast<wxChoice*>(w->FindWindow(1140));
    say("period: " + (period ? period->GetStringSelection().utf8_string() : std::string()));
    s_x_hand().click(w->FindWindow(1));
  }));
  steps.push_back(when("options closed",
                       sheet_when(sensors_page, [](wxWindow*) { return !window_named("141"); }),
                       [](wxWindow* s) {
                         say(std::string("apply: ") + (enabled(s->FindWindow(wxID_APPLY)) ? "on" : "off"));
                       }));

  open_lan_port(steps, "LINK1");
  steps.push_back(on("first octet 999", "146",
                     [](wxWindow* w) { s_x_hand().replace(fields_of(w, id_lan_address).at(0), "999"); }));
  steps.push_back(when("the third 9 refused",
                       dialog_when("146", [](wxWindow* w) { return refusal_shown(w, id_lan_address); }),
                       [pictures](wxWindow* w) {
                         say_refusal(w, id_lan_address);
                         if (!pictures.empty())
                           draw_screen(w->GetScreenRect(), pictures + "/rigtune-address-refused.png");
                         s_x_hand().replace(fields_of(w, id_lan_address).at(1), "");
                       }));
  steps.push_back(
      when("second octet blank",
           dialog_when("146", [](wxWindow* w) { return address_text(w, id_lan_address) == "99..0.2"; }),
           [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(after_boxes("still open", 1, "146", [](wxWindow*) { say("dialog: open"); }));
  type_address(steps, dialog_when("146", [](wxWindow*) { return true; }), id_lan_address, "192.168.250.11");

  steps.push_back(to_page("Network page", network_page));
  steps.push_back(when("the group's third field",
                       sheet_when(network_page, [](wxWindow*) { return !window_named("146"); }),
                       [](wxWindow* s) {
                         if (wxTheClipboard->Open()) {
                           wxTheClipboard->SetData(new wxTextDataObject("239.1.2.3"));
                           wxTheClipboard->Close();
                         }
                         s_x_hand().click(fields_of(s, id_group).at(2));
                       }));
  steps.push_back(when("paste",
                       sheet_when(network_page, [](wxWindow* s) { return focus_in(s, id_group, 2); }),
                       [](wxWindow*) { s_x_hand().key(XK_v, XK_Control_L); }));
  steps.push_back(
      when("pasted",
           sheet_when(network_page, [](wxWindow* s) { return address_text(s, id_group) == "239.1.2.3"; }),
           [](wxWindow* s) {
             say("pasted: " + address_text(s, id_group));
             s_x_hand().type("x");
           }));
  // The letter marks the field: its last digit erased and typed again.
  steps.push_back(when("a letter refused",
                       sheet_when(network_page, [](wxWindow* s) { return refusal_shown(s, id_group); }),
                       [](wxWindow* s) {
                         say_refusal(s, id_group);
                         s_x_hand().key(XK_BackSpace);
                         s_x_hand().type("3");
                       }));
  steps.push_back(when("typed again",
                       sheet_when(network_page,
                                  [](wxWindow* s) {
                                    return !refusal_shown(s, id_group) &&
                                           address_text(s, id_group) == "239.1.2.3";
                                  }),
                       [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_APPLY)); }));
  steps.push_back(when(
      "applied", sheet_when(network_page, [](wxWindow* s) { return !enabled(s->FindWindow(wxID_APPLY)); }),
      [](wxWindow*) { say("apply: off"); }));

  for (const char* address : {"192.168.250.11", "10.0.0.1"}) {
    open_lan_port(steps, "LINK2");
    type_address(steps, dialog_when("146", [](wxWindow*) { return true; }), id_lan_address, address);
    steps.push_back(when("OK the sheet", sheet_when(1, [](wxWindow*) { return !window_named("146"); }),
                         [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_OK)); }));
    // Asked, and the refusal said: the sheet stays.
    if (std::string(address) != "10.0.0.1")
      steps.push_back(after_boxes("refused", 3, s_wx_sheet::name, [](wxWindow*) { say("sheet: open"); }));
  }
  return steps;
}

namespace {

// Keys as a scenario spells them: digits, '.', 'T' for Tab, 'H' for Home,
// 'E' for End and 'B' for Backspace.
void press_keys(const std::string& keys) {
  for (char c : keys) {
    if (c == 'T')
      s_x_hand().key(XK_Tab);
    else if (c == 'B')
      s_x_hand().key(XK_BackSpace);
    else if (c == 'H')
      s_x_hand().key(XK_Home);
    else if (c == 'E')
      s_x_hand().key(XK_End);
    else
      s_x_hand().type(std::string(1, c));
  }
}

// In the LAN port's dialog: a click into field `field` of the address box
// (the caret where the pointer put it, no selection), the keys once it has
// the caret, and OK right after them, so OK reads what the keys left.
void keys_then_ok(std::vector<s_step>& steps, size_t field, const std::string& keys) {
  constexpr int id_lan_address = 1152;
  steps.push_back(on("the address field", "146",
                     [field](wxWindow* w) { s_x_hand().click(fields_of(w, id_lan_address).at(field)); }));
  steps.push_back(when(
      "its caret", dialog_when("146", [field](wxWindow* w) { return focus_in(w, id_lan_address, field); }),
      [keys](wxWindow* w) {
        press_keys(keys);
        s_x_hand().click(w->FindWindow(1));
      }));
}

} // namespace

// "typing:<keys>:<first keys>:<field>:<other keys>": LINK1's address typed
// with <keys> from its first field over what it shows, and OK; LINK2's with
// <first keys> from its first field and OK (refused: a field left blank),
// then <other keys> from field <field>, and OK; the sheet's OK and Yes.
std::vector<s_step> typing_steps(const std::string& scenario) {
  std::vector<std::string> parts;
  std::istringstream in(scenario.substr(scenario.find(':') + 1));
  for (std::string part; std::getline(in, part, ':');)
    parts.push_back(part);
  std::vector<s_step> steps;
  if (parts.size() != 4)
    return steps;
  log_in(steps);
  open_lan_port(steps, "LINK1");
  keys_then_ok(steps, 0, parts[0]);
  open_lan_port(steps, "LINK2");
  keys_then_ok(steps, 0, parts[1]);
  steps.push_back(after_boxes("refused", 1, "146", [](wxWindow*) { say("dialog: open"); }));
  keys_then_ok(steps, size_t(std::stoi(parts[2])), parts[3]);
  steps.push_back(when("OK the sheet", sheet_when(1, [](wxWindow*) { return !window_named("146"); }),
                       [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_OK)); }));
  return steps;
}

// The README's hand on LINK1's address box, which shows 127.0.0.2: a click
// into its first field, End and "10.0.0.5", OK (refused: after the
// field's digits the first '1' has no room, and goes into no other
// field); then a click, Home and the same keys, OK; the sheet's OK and Yes.
std::vector<s_step> click_typing_steps() {
  std::vector<s_step> steps;
  log_in(steps);
  open_lan_port(steps, "LINK1");
  keys_then_ok(steps, 0, "E10.0.0.5");
  steps.push_back(after_boxes("refused", 1, "146", [](wxWindow*) { say("dialog: open"); }));
  keys_then_ok(steps, 0, "H10.0.0.5");
  steps.push_back(when("OK the sheet", sheet_when(1, [](wxWindow*) { return !window_named("146"); }),
                       [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_OK)); }));
  return steps;
}

// LINK1's address box shows 127.0.0.2: a click into its fourth field, End,
// "0.11.255.255" (the fifth '.' refused, marking the field, then the
// fourth digits; it shows 201),
// End and Backspace (it shows 20), OK: refused, naming the field. Then a
// click, Home and "7", OK; the sheet's OK and Yes.
std::vector<s_step> erase_after_refusal_steps() {
  std::vector<s_step> steps;
  log_in(steps);
  open_lan_port(steps, "LINK1");
  keys_then_ok(steps, 3, "E0.11.255.255EB");
  steps.push_back(after_boxes("refused", 1, "146",
                              [](wxWindow* w) { say("dialog: open, showing " + address_text(w, 1152)); }));
  keys_then_ok(steps, 3, "H7");
  steps.push_back(when("OK the sheet", sheet_when(1, [](wxWindow*) { return !window_named("146"); }),
                       [](wxWindow* s) { s_x_hand().click(s->FindWindow(wxID_OK)); }));
  return steps;
}

} // namespace rigtune_probe
