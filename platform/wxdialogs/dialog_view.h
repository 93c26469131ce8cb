#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace s_core::s_platform {
struct s_dib;
}

// What dialogs and their pages see of their window: controls named by their
// numeric ids, the window itself, child windows made from other resources,
// message boxes, a folder browser, a timer and a way to run work later on the
// user-interface thread. Dialog logic works through this alone, so it runs
// without a display; the widgets (wx_dialog_view.h) implement it over the
// dialog resources, whose controls carry the same ids.
namespace s_core::s_dialogs {

enum class e_icon { error, warning, question };

// One item of a tree, in depth-first order: its parent's index (-1 for a
// top-level item) and its text. Expanded items show their children.
struct s_tree_node {
  int parent = -1;
  std::wstring text;
  bool expanded = false;
};

// One row of an icon list: its text and the index of its picture in the
// list's images (-1: none).
struct s_icon_row {
  std::wstring text;
  int image = -1;
};

// A font by face name, cell height in pixels and weight.
struct s_font {
  std::wstring face;
  int height = 0;
  bool bold = false;
};

// A rectangle in pixels, relative to the window that holds it.
struct s_rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

using t_octets = std::array<uint8_t, 4>;
using t_row = std::vector<std::wstring>;

class i_dialog_logic;

class i_dialog_view {
public:
  // Edits, labels, buttons, and the selected text of a drop-down list.
  virtual std::wstring text(int id) = 0;
  virtual void set_text(int id, const std::wstring& text) = 0;
  // Check boxes, push-like check boxes and radio buttons.
  virtual bool checked(int id) = 0;
  virtual void set_checked(int id, bool on) = 0;
  virtual void enable(int id, bool on) = 0;
  virtual void show(int id, bool on) = 0;
  virtual void focus(int id) = 0;
  // At most `characters` may be typed into an edit.
  virtual void limit_text(int id, int characters) = 0;
  // Moves a control within its parent, keeping its size.
  virtual void move(int id, int x, int y) = 0;
  // Paints the control again (0: the whole window).
  virtual void redraw(int id) = 0;
  virtual void set_font(int id, const s_font& font) = 0;

  // Drop-down lists, list boxes and check lists, in the order given.
  virtual void set_items(int id, const std::vector<std::wstring>& items) = 0;
  virtual void add_item(int id, const std::wstring& item) = 0;
  // The selected item, report-list row, icon-list row or tab; -1 for none.
  virtual int selection(int id) = 0;
  virtual void select(int id, int index) = 0;
  virtual bool item_checked(int id, int index) = 0;
  virtual void set_item_checked(int id, int index, bool on) = 0;

  // Report lists: the headings once, then whole rows; every column is as
  // wide as the wider of its widest text and its heading, unless they do
  // not all fit the list's width: then the yielding column (if one was
  // named) gives up room first, and after it the widest, each down to what
  // its heading needs.
  virtual void set_columns(int id, const std::vector<std::wstring>& headings) = 0;
  virtual void set_yielding_column(int id, int column) = 0;
  // Columns whose texts are never cut to fit (a file's times and size).
  virtual void set_kept_columns(int id, const std::vector<int>& columns) = 0;
  virtual void set_rows(int id, const std::vector<t_row>& rows) = 0;
  virtual void set_row(int id, int row, const t_row& cells) = 0;
  // A text for each row, shown while the pointer rests on it (the whole of
  // a text the row shows shortened); an empty one shows none.
  virtual void set_row_tips(int id, const std::vector<std::wstring>& tips) = 0;

  // Icon lists: pictures kept by index (one at an index that exists is
  // replaced, one just past the last is appended; others are refused), and
  // the rows in the order given.
  virtual void set_image(int id, int index, const s_platform::s_dib& picture) = 0;
  virtual void set_icon_rows(int id, const std::vector<s_icon_row>& rows) = 0;

  // Trees: the whole tree at once; selection by node index (-1: none).
  virtual void set_tree(int id, const std::vector<s_tree_node>& nodes) = 0;
  virtual int tree_selection(int id) = 0;
  virtual void tree_select(int id, int node) = 0;

  // Spin buttons, sliders and scroll bars.
  virtual int value(int id) = 0;
  virtual void set_value(int id, int value) = 0;
  virtual void set_range(int id, int low, int high) = 0;
  // How far a slider moves a page at a time.
  virtual void set_page_size(int id, int page) = 0;

  // Tab controls: tabs each with a text and a number kept with it. The new
  // tab's index, or -1 when it cannot be inserted. A tab the operator
  // selects is a command of the control.
  virtual int insert_tab(int id, int index, const std::wstring& text, intptr_t data) = 0;
  virtual void set_tab_text(int id, int index, const std::wstring& text) = 0;
  // 0 for a tab that does not exist.
  virtual intptr_t tab_data(int id, int index) = 0;
  virtual int tab_count(int id) = 0;
  virtual void delete_tabs(int id) = 0;
  // Where the tab is within its control; empty for one that does not exist.
  virtual s_rect tab_rect(int id, int index) = 0;

  // IP address controls, first octet first; nothing while a field is blank,
  // not a number or above 255.
  virtual std::optional<t_octets> address(int id) = 0;
  // Why address() has nothing, naming the field; empty when it has one.
  virtual std::wstring address_refusal(int id) = 0;
  virtual void set_address(int id, const t_octets& octets) = 0;

  // The window itself.
  virtual void set_title(const std::wstring& text) = 0;
  virtual void show_window(bool on) = 0;
  virtual bool window_shown() = 0;
  // Within its parent; each keeps what the other sets.
  virtual void move_window(int x, int y) = 0;
  virtual void resize_window(int width, int height) = 0;
  // The keyboard focus leaves the window for the window that holds it.
  virtual void drop_focus() = 0;

  // A modeless window made from resource `template_id` as a child of
  // control `parent_id` (0: of this window), hidden, with a view of its own
  // over `logic`, which is opened at once. Null when the resource has no
  // such window. The child goes with destroy_child or with this window;
  // either way its logic's on_close runs first.
  virtual i_dialog_view* create_child(int template_id, int parent_id, i_dialog_logic& logic) = 0;
  virtual void destroy_child(i_dialog_view* child) = 0;

  // Modal boxes.
  virtual void message(const std::wstring& text, const std::wstring& caption, e_icon icon) = 0;
  virtual bool ask_yes_no(const std::wstring& text, const std::wstring& caption, e_icon icon) = 0;
  // The chosen folder, or nothing when the browser was cancelled.
  virtual std::optional<std::wstring> browse_folder(const std::wstring& title, const std::wstring& start) = 0;

  // Runs `work` on the user-interface thread after the current event; may
  // be called from any thread. Work posted to a view that goes away first
  // is dropped.
  virtual void post(std::function<void()> work) = 0;
  // One timer per view: on_timer every `period_ms` until killed.
  virtual void start_timer(int period_ms) = 0;
  virtual void kill_timer() = 0;
  // The window that holds this one (the property sheet for a page).
  virtual void enable_owner(bool on) = 0;

protected:
  ~i_dialog_view() = default;
};

// The behaviour of one dialog or page.
class i_dialog_logic {
public:
  virtual ~i_dialog_logic() = default;

  // The window exists; fill the controls.
  virtual void open(i_dialog_view& view) = 0;
  // A control was pressed, ticked, edited, moved or changed its selection.
  virtual void on_command(int id) {}
  // OK: true ends the dialog, false keeps it open (the logic said why).
  virtual bool on_ok() { return true; }
  // The window goes, however it was closed; the view is still there.
  virtual void on_close() {}
  virtual void on_timer() {}
};

// How a modal dialog ended.
enum class e_dialog_end { ok, cancel, not_created };

// Shows dialogs modally.
class i_dialog_runner {
public:
  // Builds the dialog of resource `template_id` around `logic` and shows it
  // until it ends.
  virtual e_dialog_end show(int template_id, i_dialog_logic& logic) = 0;
  // True when it ended with OK.
  bool run(int template_id, i_dialog_logic& logic) { return show(template_id, logic) == e_dialog_end::ok; }

protected:
  ~i_dialog_runner() = default;
};

// The OK and Cancel buttons of every dialog.
inline constexpr int id_ok = 1;
inline constexpr int id_cancel = 2;

// Message-box captions.
inline constexpr wchar_t caption_error[] = L"Error";
inline constexpr wchar_t caption_warning[] = L"Warning";
inline constexpr wchar_t caption_question[] = L"Question";

} // namespace s_core::s_dialogs
