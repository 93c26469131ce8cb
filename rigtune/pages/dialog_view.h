#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the utility's pages and dialogs see of their window: controls named
// by their numeric ids, message boxes, a folder browser, a timer and a way
// to run work later on the user-interface thread. The page logic works
// through this alone, so it runs without a display; the widgets implement
// it over the dialog resources, whose controls carry the same ids.
namespace s_core::s_rigtune {

enum class e_icon { error, warning, question };

// One item of a tree, in depth-first order: its parent's index (-1 for a
// top-level item) and its text. Expanded items show their children.
struct s_tree_node {
  int parent = -1;
  std::wstring text;
  bool expanded = false;
};

using t_octets = std::array<uint8_t, 4>;
using t_row = std::vector<std::wstring>;

class i_dialog_view {
public:
  // Edits, labels, and the selected text of a drop-down list.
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

  // Drop-down lists, list boxes and check lists, in the order given.
  virtual void set_items(int id, const std::vector<std::wstring>& items) = 0;
  virtual void add_item(int id, const std::wstring& item) = 0;
  // -1 for none.
  virtual int selection(int id) = 0;
  virtual void select(int id, int index) = 0;
  virtual bool item_checked(int id, int index) = 0;
  virtual void set_item_checked(int id, int index, bool on) = 0;

  // Report lists: the headings once, then whole rows; every column is as
  // wide as the wider of its widest text and its heading.
  virtual void set_columns(int id, const std::vector<std::wstring>& headings) = 0;
  virtual void set_rows(int id, const std::vector<t_row>& rows) = 0;
  virtual void set_row(int id, int row, const t_row& cells) = 0;

  // Trees: the whole tree at once; selection by node index (-1: none).
  virtual void set_tree(int id, const std::vector<s_tree_node>& nodes) = 0;
  virtual int tree_selection(int id) = 0;
  virtual void tree_select(int id, int node) = 0;

  // Spin buttons.
  virtual int value(int id) = 0;
  virtual void set_value(int id, int value) = 0;
  virtual void set_range(int id, int low, int high) = 0;

  // IP address controls, first octet first.
  virtual t_octets address(int id) = 0;
  virtual void set_address(int id, const t_octets& octets) = 0;

  // Modal boxes.
  virtual void message(const std::wstring& text, const std::wstring& caption, e_icon icon) = 0;
  virtual bool ask_yes_no(const std::wstring& text, const std::wstring& caption) = 0;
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
  // A control was pressed, ticked, edited or changed its selection.
  virtual void on_command(int id) {}
  // OK: true ends the dialog, false keeps it open (the logic said why).
  virtual bool on_ok() { return true; }
  // The window goes, however it was closed.
  virtual void on_close() {}
  virtual void on_timer() {}
};

// Shows dialogs modally.
class i_dialog_runner {
public:
  // Builds the dialog of resource `template_id` around `logic` and shows it
  // until it ends; true when it ended with OK.
  virtual bool run(int template_id, i_dialog_logic& logic) = 0;

protected:
  ~i_dialog_runner() = default;
};

// The OK and Cancel buttons of every dialog.
inline constexpr int id_ok = 1;
inline constexpr int id_cancel = 2;

// Message-box captions.
inline constexpr wchar_t caption_error[] = L"Error";
inline constexpr wchar_t caption_warning[] = L"Warning";

} // namespace s_core::s_rigtune
