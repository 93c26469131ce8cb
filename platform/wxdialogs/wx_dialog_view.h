#pragma once
#include <wx/timer.h>
#include <wx/treebase.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/wxdialogs/dialog_view.h"

class wxWindow;
class wxCommandEvent;
class wxKeyEvent;

namespace s_core::s_dialogs {

class s_xrc_resources;

// The view of a dialog or page over its window: controls are found by their
// numeric ids among the window's descendants, and every command a control
// sends reaches the logic as on_command with the control's id; changes the
// view makes itself send none. Buttons 1 and 2 end a modal dialog: 1 only
// when the logic's on_ok agrees; Return and Escape do the same where the
// buttons are not the toolkit's own. Child windows come from `resources`
// (none without).
//
// Lives on the user-interface thread; post may be called from any thread.
// The window must outlive the view; the view closes and drops its children
// when it goes, before their windows go with its own.
class s_wx_dialog_view final : public i_dialog_view {
public:
  s_wx_dialog_view(wxWindow* window, i_dialog_logic& logic, const s_xrc_resources* resources = nullptr);
  ~s_wx_dialog_view();
  s_wx_dialog_view(const s_wx_dialog_view&) = delete;
  s_wx_dialog_view& operator=(const s_wx_dialog_view&) = delete;

  wxWindow* window() const { return m_window; }

  std::wstring text(int id) override;
  void set_text(int id, const std::wstring& text) override;
  bool checked(int id) override;
  void set_checked(int id, bool on) override;
  void enable(int id, bool on) override;
  void show(int id, bool on) override;
  void focus(int id) override;
  void limit_text(int id, int characters) override;
  void move(int id, int x, int y) override;
  void redraw(int id) override;
  void set_font(int id, const s_font& font) override;
  void set_items(int id, const std::vector<std::wstring>& items) override;
  void add_item(int id, const std::wstring& item) override;
  int selection(int id) override;
  void select(int id, int index) override;
  bool item_checked(int id, int index) override;
  void set_item_checked(int id, int index, bool on) override;
  void set_columns(int id, const std::vector<std::wstring>& headings) override;
  void set_yielding_column(int id, int column) override;
  void set_kept_columns(int id, const std::vector<int>& columns) override;
  void set_rows(int id, const std::vector<t_row>& rows) override;
  void set_row(int id, int row, const t_row& cells) override;
  void set_row_tips(int id, const std::vector<std::wstring>& tips) override;
  void set_image(int id, int index, const s_platform::s_dib& picture) override;
  void set_icon_rows(int id, const std::vector<s_icon_row>& rows) override;
  void set_tree(int id, const std::vector<s_tree_node>& nodes) override;
  int tree_selection(int id) override;
  void tree_select(int id, int node) override;
  int value(int id) override;
  void set_value(int id, int value) override;
  void set_range(int id, int low, int high) override;
  void set_page_size(int id, int page) override;
  int insert_tab(int id, int index, const std::wstring& text, intptr_t data) override;
  void set_tab_text(int id, int index, const std::wstring& text) override;
  intptr_t tab_data(int id, int index) override;
  int tab_count(int id) override;
  void delete_tabs(int id) override;
  s_rect tab_rect(int id, int index) override;
  std::optional<t_octets> address(int id) override;
  std::wstring address_refusal(int id) override;
  void set_address(int id, const t_octets& octets) override;
  void set_title(const std::wstring& text) override;
  void show_window(bool on) override;
  bool window_shown() override;
  void move_window(int x, int y) override;
  void resize_window(int width, int height) override;
  void drop_focus() override;
  i_dialog_view* create_child(int template_id, int parent_id, i_dialog_logic& logic) override;
  void destroy_child(i_dialog_view* child) override;
  void message(const std::wstring& text, const std::wstring& caption, e_icon icon) override;
  bool ask_yes_no(const std::wstring& text, const std::wstring& caption, e_icon icon) override;
  std::optional<std::wstring> browse_folder(const std::wstring& title, const std::wstring& start) override;
  void post(std::function<void()> work) override;
  void start_timer(int period_ms) override;
  void kill_timer() override;
  void enable_owner(bool on) override;

private:
  class s_timer final : public wxTimer {
  public:
    explicit s_timer(i_dialog_logic& logic) : m_logic(logic) {}
    void Notify() override { m_logic.on_timer(); }

  private:
    i_dialog_logic& m_logic;
  };

  wxWindow* control(int id) const;
  template <class T> T* control_as(int id) const;
  void on_command(wxCommandEvent& event);
  void on_char_hook(wxKeyEvent& event);
  void end_modal(int id);
  void autosize_columns(int id);
  void keep_text_height(wxWindow* window);
  void bind_events(bool on);

  wxWindow* m_window;
  i_dialog_logic& m_logic;
  const s_xrc_resources* m_resources;
  s_timer m_timer;
  int m_quiet_depth = 0;
  std::vector<wxTreeItemId> m_tree_items;              // of the one tree a page has
  std::set<int> m_fonts_set;                           // controls given a font by set_font
  std::map<int, int> m_yielding_columns;               // report list -> its yielding column
  std::map<int, std::vector<int>> m_kept_columns;      // report list -> its columns never cut
  std::map<int, std::vector<std::wstring>> m_row_tips; // report list -> a tip a row
  std::vector<std::unique_ptr<s_wx_dialog_view>> m_children;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace s_core::s_dialogs
