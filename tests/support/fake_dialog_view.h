/*
 * s_fake_view implements i_dialog_view over a map of control records, each made empty on first use
 * of its id; the logic's setters fill the records and the tests read them back. The operator
 * actions change a record and then pass the id to the logic's on_command, as a control's
 * notification would. Child views are made, opened at once and owned by their parent, which closes
 * them when they are destroyed. Posted work waits in a locked queue until the test calls
 * run_posted. s_fake_runner plays modal dialogs from a queue of expected template ids and scripts:
 * each show opens a fresh view, runs the script, keeps the messages and closes the view.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "platform/wxdialogs/address_typing.h"
#include "platform/wxdialogs/data_exchange.h"
#include "platform/wxdialogs/dialog_view.h"

namespace s_core::s_test {

using s_dialogs::e_dialog_end;
using s_dialogs::e_icon;
using s_dialogs::i_dialog_logic;
using s_dialogs::i_dialog_view;
using s_dialogs::s_icon_row;
using s_dialogs::s_rect;
using s_dialogs::s_tree_node;
using s_dialogs::t_octets;
using s_dialogs::t_row;

// The controls of a page or dialog without widgets: what the logic put into
// them, and the operator's actions (type, click, tick, choose, slide), which
// reach the logic as its commands do. Child windows are fake views of their
// own, opened at once; tabs have a fixed size.
class s_fake_view final : public i_dialog_view {
public:
  // One record serves every kind of control, and each kind uses only the fields its calls touch. A
  // selection of -1 means none, and the list, tab, row, icon and tree setters share it.
  struct s_control {
    std::wstring text;
    bool checked = false;
    bool enabled = true;
    bool shown = true;
    bool is_list = false;
    std::vector<std::wstring> items;
    std::vector<bool> item_checks;
    int selection = -1;
    // -1 means no limit; type cuts its text to this many characters.
    int limit = -1;
    std::vector<std::wstring> headings;
    // -1 means none was set.
    int yielding_column = -1;
    std::vector<int> kept_columns;
    std::vector<t_row> rows;
    std::vector<std::wstring> row_tips;
    std::vector<s_tree_node> tree;
    // A slider or spin starts at 0 over the range 0..100.
    int value = 0, low = 0, high = 100, page = 0;
    // It starts holding an empty t_octets rather than nothing, so address_refusal stays empty
    // until an address is refused.
    std::optional<t_octets> address = t_octets{}; // nothing: a field the control refuses
    std::wstring address_refusal;                 // why, when the fields were typed
    int x = 0, y = 0;                             // where it was moved
    int redraws = 0;
    s_dialogs::s_font font;
    // Keyed by image index; see set_image for which indexes are accepted.
    std::map<int, s_platform::s_dib> images;
    std::vector<s_icon_row> icon_rows;
    // data is the logic's value, which tab_data hands back by index.
    struct s_tab {
      std::wstring text;
      intptr_t data = 0;
    };
    std::vector<s_tab> tabs;
  };
  // A tab's rectangle: tabs of this size side by side, from tab_top down,
  // in rows of tabs_per_row (0: all in one row).
  static constexpr int tab_width = 60;
  static constexpr int tab_height = 20;
  // Vertical offset of the first tab row, used by tab_rect.
  int tab_top = 0;
  int tabs_per_row = 0;
  // The parent owns the child's view; destroy_child or the parent's destructor ends it.
  struct s_child {
    std::unique_ptr<s_fake_view> view;
    int template_id = 0;
    int parent_id = 0;
  };
  // Both message and ask_yes_no record one of these.
  struct s_message {
    std::wstring text, caption;
    e_icon icon;
  };

  // With a null logic, the operator actions change the controls without telling anyone.
  explicit s_fake_view(i_dialog_logic* logic = nullptr) : m_logic(logic) {}
  // Children go last first through destroy_child, so the logic of each one gets on_close.
  ~s_fake_view() {
    while (!children.empty())
      destroy_child(children.back().view.get());
  }

  // What the logic shows.
  s_control& operator[](int id) { return m_controls[id]; }
  // Gives an empty string when nothing is selected or the selection is past the items.
  std::wstring selected_item(int id) {
    const s_control& c = m_controls[id];
    return c.selection >= 0 && size_t(c.selection) < c.items.size() ? c.items[size_t(c.selection)] : L"";
  }
  // Only the texts, in the order shown, including the questions of ask_yes_no.
  std::vector<std::wstring> messages_text() const {
    std::vector<std::wstring> out;
    for (const s_message& m : messages)
      out.push_back(m.text);
    return out;
  }

  // The operator.
  void type(int id, const std::wstring& text) {
    // The text is cut to the control's limit when one is set, and then the logic hears the
    // command.
    s_control& c = m_controls[id];
    c.text = c.limit >= 0 ? text.substr(0, size_t(c.limit)) : text;
    command(id);
  }
  void click(int id) { command(id); }
  void tick(int id, bool on) {
    m_controls[id].checked = on;
    command(id);
  }
  // The index is not checked against the items, so a test can choose past the end.
  void choose(int id, int index) {
    m_controls[id].selection = index;
    command(id);
  }
  // Chooses the item with this text; fails the test when there is none.
  void choose(int id, const std::wstring& item) {
    // The first item with that text is chosen.
    const auto& items = m_controls[id].items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == item)
        return choose(id, int(i));
    // The failure does not stop the test, but no command is sent.
    ADD_FAILURE() << "no item '" << std::string(item.begin(), item.end()) << "' in control " << id;
  }
  // Unlike the other operator actions, this sends no command; an index past the items throws.
  void check_item(int id, int index, bool on) { m_controls[id].item_checks.at(size_t(index)) = on; }
  // A slider or spin moved by the operator.
  void slide(int id, int value) {
    // The value is not held to the control's low..high range.
    m_controls[id].value = value;
    command(id);
  }
  // A tab, a list row or an icon clicked.
  void click_row(int id, int index) {
    m_controls[id].selection = index;
    command(id);
  }
  // The child made from a template (the first when there are several).
  s_fake_view* child(int template_id) {
    // Searches in creation order.
    for (s_child& c : children)
      if (c.template_id == template_id)
        return c.view.get();
    return nullptr;
  }
  void set_address_by_user(int id, const t_octets& octets) {
    // The refusal text is left as it was, but address_refusal ignores it now that an address is
    // held.
    m_controls[id].address = octets;
    command(id);
  }
  // The four fields typed as the control reads them ("999", "" and the like).
  void type_address(int id, const std::array<std::wstring, 4>& fields) {
    // Parses the fields with the same reader the address control uses; on a refusal, octets holds
    // nothing and the reason is kept for address_refusal.
    s_dialogs::s_address_fields typed;
    typed.texts = fields;
    const s_dialogs::s_address_read read = s_dialogs::read_address(typed);
    m_controls[id].address = read.octets;
    m_controls[id].address_refusal = read.refusal;
    command(id);
  }
  // OK: whether the dialog ended.
  bool ok() { return m_logic->on_ok(); }
  // Runs what was posted, and what that posts, until nothing is left.
  void run_posted() {
    // The lock is held only while one item is taken out, so work may post more work, which runs in
    // the same call; the loop ends only when the queue is empty.
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard<std::mutex> lock(m_post_lock);
        if (m_posted.empty())
          return;
        work = std::move(m_posted.front());
        m_posted.pop_front();
      }
      work();
    }
  }
  size_t posted_count() {
    std::lock_guard<std::mutex> lock(m_post_lock);
    return m_posted.size();
  }
  // Fires whether or not a timer was started.
  void fire_timer() { m_logic->on_timer(); }

  std::vector<s_message> messages;
  std::deque<bool> answers;                  // to ask_yes_no; Yes when empty
  std::optional<std::wstring> browse_answer; // the folder browser's choice
  std::vector<std::wstring> browse_starts;   // where it opened
  // start_timer stores its period here and kill_timer sets it back to 0.
  int timer_period = 0;                      // 0: stopped
  bool owner_enabled = true;
  std::wstring title;
  bool window_visible = false;
  int window_x = 0, window_y = 0, window_width = 0, window_height = 0;
  int focus_drops = 0;
  std::vector<s_child> children;
  // Lets a test make create_child fail for chosen templates.
  std::vector<int> refused_templates; // create_child makes nothing for these
  bool closed = false;                // the logic's on_close has run

  // i_dialog_view.
  std::wstring text(int id) override {
    // A list answers with its selected item's text, not with the text field.
    s_control& c = m_controls[id];
    return c.is_list ? selected_item(id) : c.text;
  }
  void set_text(int id, const std::wstring& text) override { m_controls[id].text = text; }
  bool checked(int id) override { return m_controls[id].checked; }
  void set_checked(int id, bool on) override { m_controls[id].checked = on; }
  void enable(int id, bool on) override { m_controls[id].enabled = on; }
  void show(int id, bool on) override { m_controls[id].shown = on; }
  void focus(int id) override { focused = id; }
  void limit_text(int id, int characters) override { m_controls[id].limit = characters; }
  void move(int id, int x, int y) override {
    m_controls[id].x = x;
    m_controls[id].y = y;
  }
  void redraw(int id) override { ++m_controls[id].redraws; }
  void set_font(int id, const s_dialogs::s_font& font) override { m_controls[id].font = font; }
  // Replaces the items, clears their checks and drops the selection.
  void set_items(int id, const std::vector<std::wstring>& items) override {
    s_control& c = m_controls[id];
    c.is_list = true;
    c.items = items;
    c.item_checks.assign(items.size(), false);
    c.selection = -1;
  }
  // The selection is kept.
  void add_item(int id, const std::wstring& item) override {
    s_control& c = m_controls[id];
    c.is_list = true;
    c.items.push_back(item);
    c.item_checks.push_back(false);
  }
  int selection(int id) override { return m_controls[id].selection; }
  // The count comes from whichever content the control holds, checked in the order list items,
  // tabs, rows, icon rows; an index outside it clears the selection: select(5) on 3 rows gives -1.
  void select(int id, int index) override {
    s_control& c = m_controls[id];
    const size_t count = c.is_list         ? c.items.size()
                         : !c.tabs.empty() ? c.tabs.size()
                         : !c.rows.empty() ? c.rows.size()
                                           : c.icon_rows.size();
    c.selection = index >= 0 && size_t(index) < count ? index : -1;
  }
  // An index past the items throws.
  bool item_checked(int id, int index) override { return m_controls[id].item_checks.at(size_t(index)); }
  void set_item_checked(int id, int index, bool on) override {
    m_controls[id].item_checks.at(size_t(index)) = on;
  }
  void set_columns(int id, const std::vector<std::wstring>& headings) override {
    m_controls[id].headings = headings;
  }
  void set_yielding_column(int id, int column) override { m_controls[id].yielding_column = column; }
  void set_kept_columns(int id, const std::vector<int>& columns) override {
    m_controls[id].kept_columns = columns;
  }
  // New rows drop the selection, as new icon rows and trees do.
  void set_rows(int id, const std::vector<t_row>& rows) override {
    m_controls[id].rows = rows;
    m_controls[id].selection = -1;
  }
  // A row past the end throws.
  void set_row(int id, int row, const t_row& cells) override { m_controls[id].rows.at(size_t(row)) = cells; }
  void set_row_tips(int id, const std::vector<std::wstring>& tips) override {
    m_controls[id].row_tips = tips;
  }
  // Only indexes from 0 to the current count are stored, so images can be added one past the end;
  // an empty map takes index 0 only.
  void set_image(int id, int index, const s_platform::s_dib& picture) override {
    auto& images = m_controls[id].images;
    if (index >= 0 && size_t(index) <= images.size())
      images[index] = picture;
  }
  void set_icon_rows(int id, const std::vector<s_icon_row>& rows) override {
    m_controls[id].icon_rows = rows;
    m_controls[id].selection = -1;
  }
  void set_tree(int id, const std::vector<s_tree_node>& nodes) override {
    m_controls[id].tree = nodes;
    m_controls[id].selection = -1;
  }
  // The tree's selected node is kept in the shared selection field.
  int tree_selection(int id) override { return m_controls[id].selection; }
  void tree_select(int id, int node) override { m_controls[id].selection = node; }
  int value(int id) override { return m_controls[id].value; }
  void set_value(int id, int value) override { m_controls[id].value = value; }
  void set_range(int id, int low, int high) override {
    m_controls[id].low = low;
    m_controls[id].high = high;
  }
  void set_page_size(int id, int page) override { m_controls[id].page = page; }
  // The index is held to 0..count. The first tab inserted is selected, and an insert at or before
  // the selection moves it with its tab: selection 1 and an insert at 0 give selection 2.
  int insert_tab(int id, int index, const std::wstring& text, intptr_t data) override {
    auto& tabs = m_controls[id].tabs;
    const size_t at = std::min(size_t(std::max(index, 0)), tabs.size());
    tabs.insert(tabs.begin() + long(at), {text, data});
    if (m_controls[id].selection < 0)
      m_controls[id].selection = 0;
    else if (size_t(m_controls[id].selection) >= at)
      ++m_controls[id].selection;
    return int(at);
  }
  void set_tab_text(int id, int index, const std::wstring& text) override {
    auto& tabs = m_controls[id].tabs;
    if (index >= 0 && size_t(index) < tabs.size())
      tabs[size_t(index)].text = text;
  }
  intptr_t tab_data(int id, int index) override {
    const auto& tabs = m_controls[id].tabs;
    return index >= 0 && size_t(index) < tabs.size() ? tabs[size_t(index)].data : 0;
  }
  int tab_count(int id) override { return int(m_controls[id].tabs.size()); }
  void delete_tabs(int id) override {
    m_controls[id].tabs.clear();
    m_controls[id].selection = -1;
  }
  // Tabs lie on a grid; with tabs_per_row 3, index 4 is at row 1, column 1, giving {60, tab_top +
  // 20, 60, 20}. An index out of range gives an empty rect.
  s_rect tab_rect(int id, int index) override {
    if (index < 0 || index >= tab_count(id))
      return {};
    const int row = tabs_per_row > 0 ? index / tabs_per_row : 0;
    const int column = tabs_per_row > 0 ? index % tabs_per_row : index;
    return {column * tab_width, tab_top + row * tab_height, tab_width, tab_height};
  }
  std::optional<t_octets> address(int id) override { return m_controls[id].address; }
  // A reason is given only while the field holds no address.
  std::wstring address_refusal(int id) override {
    return m_controls[id].address ? std::wstring() : m_controls[id].address_refusal;
  }
  void set_address(int id, const t_octets& octets) override { m_controls[id].address = octets; }
  void set_title(const std::wstring& text) override { title = text; }
  void show_window(bool on) override { window_visible = on; }
  bool window_shown() override { return window_visible; }
  void move_window(int x, int y) override {
    window_x = x;
    window_y = y;
  }
  void resize_window(int width, int height) override {
    window_width = width;
    window_height = height;
  }
  void drop_focus() override { ++focus_drops; }
  // A refused template gives null with no call to the logic; any other template gives a view that
  // is opened before it is returned, so the logic's open runs first.
  i_dialog_view* create_child(int template_id, int parent_id, i_dialog_logic& logic) override {
    if (std::find(refused_templates.begin(), refused_templates.end(), template_id) != refused_templates.end())
      return nullptr;
    children.push_back({std::make_unique<s_fake_view>(&logic), template_id, parent_id});
    s_fake_view* view = children.back().view.get();
    logic.open(*view);
    return view;
  }
  // The child leaves the list before it is closed, so its logic's on_close no longer finds it
  // there; the view is destroyed when this scope ends. A view that is not a child is a test
  // failure.
  void destroy_child(i_dialog_view* child) override {
    for (auto it = children.begin(); it != children.end(); ++it) {
      if (it->view.get() != child)
        continue;
      std::unique_ptr<s_fake_view> view = std::move(it->view);
      children.erase(it);
      view->close();
      return;
    }
    ADD_FAILURE() << "destroy_child of a view that is not a child";
  }
  // The window goes: the logic's on_close, once.
  void close() {
    // Repeated calls run on_close only once.
    if (!closed && m_logic)
      m_logic->on_close();
    closed = true;
  }
  void message(const std::wstring& text, const std::wstring& caption, e_icon icon) override {
    messages.push_back({text, caption, icon});
  }
  // The question is recorded like a message; answers are used front first, and Yes is the answer
  // once they run out.
  bool ask_yes_no(const std::wstring& text, const std::wstring& caption, e_icon icon) override {
    messages.push_back({text, caption, icon});
    if (answers.empty())
      return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Every call gets the same browse_answer; only the start folders are logged.
  std::optional<std::wstring> browse_folder(const std::wstring& title, const std::wstring& start) override {
    browse_starts.push_back(start);
    return browse_answer;
  }
  // The lock lets other threads post while the test runs the queue.
  void post(std::function<void()> work) override {
    std::lock_guard<std::mutex> lock(m_post_lock);
    m_posted.push_back(std::move(work));
  }
  void start_timer(int period_ms) override { timer_period = period_ms; }
  void kill_timer() override { timer_period = 0; }
  void enable_owner(bool on) override { owner_enabled = on; }

  int focused = 0;

private:
  // No command is sent when there is no logic.
  void command(int id) {
    if (m_logic)
      m_logic->on_command(id);
  }

  // Not owned; the logic must outlive the view.
  i_dialog_logic* m_logic;
  std::map<int, s_control> m_controls;
  std::mutex m_post_lock;
  std::deque<std::function<void()>> m_posted;
};

// Runs modal dialogs without widgets: each expected dialog gets a view of
// its own and the test's script, which acts as the operator and answers
// whether the dialog ended with OK.
class s_fake_runner final : public s_dialogs::i_dialog_runner {
public:
  using t_script = std::function<bool(s_fake_view& view, i_dialog_logic& logic)>;

  // Dialogs must be shown in the order they are expected.
  void expect(int template_id, t_script script) { m_expected.push_back({template_id, std::move(script)}); }
  // Presses OK once; the dialog ends when the logic agrees.
  static bool press_ok(s_fake_view& view, i_dialog_logic&) { return view.ok(); }
  static bool press_cancel(s_fake_view&, i_dialog_logic&) { return false; }

  // Each call records the id and takes the next expectation. An unexpected dialog fails and gives
  // not_created without opening the logic; a wrong id fails too, but its script still runs.
  // Messages are copied before close, so any message that on_close shows is left out of
  // last_messages.
  e_dialog_end show(int template_id, i_dialog_logic& logic) override {
    shown.push_back(template_id);
    if (m_expected.empty()) {
      ADD_FAILURE() << "dialog " << template_id << " was not expected";
      return e_dialog_end::not_created;
    }
    auto [expected, script] = std::move(m_expected.front());
    m_expected.pop_front();
    EXPECT_EQ(template_id, expected);
    s_fake_view view(&logic);
    logic.open(view);
    const bool ok = script(view, logic);
    last_messages = view.messages;
    view.close();
    return ok ? e_dialog_end::ok : e_dialog_end::cancel;
  }

  // True once every expected dialog has been shown.
  bool all_shown() const { return m_expected.empty(); }

  std::vector<int> shown;
  std::vector<s_fake_view::s_message> last_messages; // of the last dialog

private:
  std::deque<std::pair<int, t_script>> m_expected;
};

} // namespace s_core::s_test
