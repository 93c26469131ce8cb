/*
 * Gives dialog logic a view without widgets, plus a modal runner, for tests. s_fake_view keeps one
 * s_control per control id, created on first use; the logic fills and reads it through the
 * i_dialog_view calls. The test's operator calls change a control first and then pass its id to
 * the logic's on_command, as a real control's notification would. Messages, yes/no questions,
 * folder browsing, posted work and the timer are either recorded or answered from public fields
 * the test sets beforehand. s_fake_runner serves run() from a queue of expected template ids; each
 * comes with a script that plays the operator on a fresh view.
 */
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rigtune/pages/dialog_view.h"

namespace s_core::s_test {

using s_rigtune::e_icon;
using s_rigtune::i_dialog_logic;
using s_rigtune::s_tree_node;
using s_rigtune::t_octets;
using s_rigtune::t_row;

// The controls of a page or dialog without widgets: what the logic put into
// them, and the operator's actions (type, click, tick, choose), which reach
// the logic as its commands do.
class s_fake_view final : public s_rigtune::i_dialog_view {
public:
  // One kind of record serves every control. Only the fields matching what the logic did with that
  // id carry meaning. For example, items and item_checks matter for a list, rows for a table and
  // tree for a tree.
  struct s_control {
    std::wstring text;
    bool checked = false;
    bool enabled = true;
    bool shown = true;
    bool is_list = false;
    std::vector<std::wstring> items;
    std::vector<bool> item_checks;
    // -1 means nothing is selected; limit -1 means text of any length.
    int selection = -1;
    int limit = -1;
    std::vector<std::wstring> headings;
    std::vector<t_row> rows;
    std::vector<s_tree_node> tree;
    int value = 0, low = 0, high = 100;
    t_octets address{};
  };
  struct s_message {
    std::wstring text, caption;
    e_icon icon;
  };

  // Without logic, the operator calls only change controls, and no command reaches anyone; ok()
  // and fire_timer() need logic.
  explicit s_fake_view(i_dialog_logic* logic = nullptr) : m_logic(logic) {}

  // What the logic shows.
  s_control& operator[](int id) { return m_controls[id]; }
  // Returns empty text when nothing is selected or the index is past the items.
  std::wstring selected_item(int id) {
    const s_control& c = m_controls[id];
    return c.selection >= 0 && size_t(c.selection) < c.items.size() ? c.items[size_t(c.selection)] : L"";
  }
  std::vector<std::wstring> messages_text() const {
    std::vector<std::wstring> out;
    for (const s_message& m : messages)
      out.push_back(m.text);
    return out;
  }

  // The operator.
  void type(int id, const std::wstring& text) {
    s_control& c = m_controls[id];
    // Text is cut to the limit the logic set before on_command runs, so the logic never sees more.
    // The limit counts wchar_t characters, not UTF-16 units.
    c.text = c.limit >= 0 ? text.substr(0, size_t(c.limit)) : text;
    command(id);
  }
  void click(int id) { command(id); }
  void tick(int id, bool on) {
    m_controls[id].checked = on;
    command(id);
  }
  void choose(int id, int index) {
    m_controls[id].selection = index;
    command(id);
  }
  // Chooses the item with this text; fails the test when there is none.
  void choose(int id, const std::wstring& item) {
    const auto& items = m_controls[id].items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == item)
        return choose(id, int(i));
    // The item text is narrowed one wchar_t at a time, only for the failure message.
    ADD_FAILURE() << "no item '" << std::string(item.begin(), item.end()) << "' in control " << id;
  }
  // Unlike the other operator calls, this sends no command; .at throws for an index past the
  // items.
  void check_item(int id, int index, bool on) { m_controls[id].item_checks.at(size_t(index)) = on; }
  void set_address_by_user(int id, const t_octets& octets) {
    m_controls[id].address = octets;
    command(id);
  }
  // OK: whether the dialog ended.
  bool ok() { return m_logic->on_ok(); }
  // Runs what was posted, and what that posts, until nothing is left.
  void run_posted() {
    // The lock is held only while one task is taken off the queue, so a task may post more without
    // deadlock; those are run in the same loop.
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
  // Calls the logic whether or not a timer was started; timer_period is only recorded.
  void fire_timer() { m_logic->on_timer(); }

  std::vector<s_message> messages;
  // Each question takes the front answer; once the queue is empty, every further question is
  // answered Yes.
  std::deque<bool> answers;                  // to ask_yes_no; Yes when empty
  std::optional<std::wstring> browse_answer; // the folder browser's choice
  std::vector<std::wstring> browse_starts;   // where it opened
  int timer_period = 0;                      // 0: stopped
  bool owner_enabled = true;

  // i_dialog_view.
  std::wstring text(int id) override {
    // A list answers with its selected item's text, as a drop-down's own text would.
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
  // A new item list clears every tick and the selection. add_item keeps both and extends the
  // ticks.
  void set_items(int id, const std::vector<std::wstring>& items) override {
    s_control& c = m_controls[id];
    c.is_list = true;
    c.items = items;
    c.item_checks.assign(items.size(), false);
    c.selection = -1;
  }
  void add_item(int id, const std::wstring& item) override {
    s_control& c = m_controls[id];
    c.is_list = true;
    c.items.push_back(item);
    c.item_checks.push_back(false);
  }
  int selection(int id) override { return m_controls[id].selection; }
  // A list counts items, anything else counts rows; an index outside them clears the selection.
  // For example, with 3 rows, select(5) gives -1.
  void select(int id, int index) override {
    s_control& c = m_controls[id];
    const size_t count = c.is_list ? c.items.size() : c.rows.size();
    c.selection = index >= 0 && size_t(index) < count ? index : -1;
  }
  bool item_checked(int id, int index) override { return m_controls[id].item_checks.at(size_t(index)); }
  void set_item_checked(int id, int index, bool on) override {
    m_controls[id].item_checks.at(size_t(index)) = on;
  }
  void set_columns(int id, const std::vector<std::wstring>& headings) override {
    m_controls[id].headings = headings;
  }
  // New rows or a new tree clear the selection, which is shared with tree_selection.
  void set_rows(int id, const std::vector<t_row>& rows) override {
    m_controls[id].rows = rows;
    m_controls[id].selection = -1;
  }
  // .at throws when the row does not exist, instead of growing the table.
  void set_row(int id, int row, const t_row& cells) override { m_controls[id].rows.at(size_t(row)) = cells; }
  void set_tree(int id, const std::vector<s_tree_node>& nodes) override {
    m_controls[id].tree = nodes;
    m_controls[id].selection = -1;
  }
  int tree_selection(int id) override { return m_controls[id].selection; }
  void tree_select(int id, int node) override { m_controls[id].selection = node; }
  int value(int id) override { return m_controls[id].value; }
  void set_value(int id, int value) override { m_controls[id].value = value; }
  void set_range(int id, int low, int high) override {
    m_controls[id].low = low;
    m_controls[id].high = high;
  }
  t_octets address(int id) override { return m_controls[id].address; }
  void set_address(int id, const t_octets& octets) override { m_controls[id].address = octets; }
  void message(const std::wstring& text, const std::wstring& caption, e_icon icon) override {
    messages.push_back({text, caption, icon});
  }
  // A question is recorded among the messages with the question icon, so tests see it in
  // messages_text().
  bool ask_yes_no(const std::wstring& text, const std::wstring& caption) override {
    messages.push_back({text, caption, e_icon::question});
    if (answers.empty())
      return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // The title is ignored. Each call records where it started and returns the same answer; an unset
  // answer acts as Cancel.
  std::optional<std::wstring> browse_folder(const std::wstring& title, const std::wstring& start) override {
    browse_starts.push_back(start);
    return browse_answer;
  }
  void post(std::function<void()> work) override {
    std::lock_guard<std::mutex> lock(m_post_lock);
    m_posted.push_back(std::move(work));
  }
  void start_timer(int period_ms) override { timer_period = period_ms; }
  void kill_timer() override { timer_period = 0; }
  void enable_owner(bool on) override { owner_enabled = on; }

  int focused = 0;

private:
  // Every operator action reaches the logic through here; a null logic silently drops it.
  void command(int id) {
    if (m_logic)
      m_logic->on_command(id);
  }

  i_dialog_logic* m_logic;
  // A std::map, so reading an id nobody set gives a default control rather than an error.
  std::map<int, s_control> m_controls;
  std::mutex m_post_lock;
  std::deque<std::function<void()>> m_posted;
};

// Runs modal dialogs without widgets: each expected dialog gets a view of
// its own and the test's script, which acts as the operator and answers
// whether the dialog ended with OK.
class s_fake_runner final : public s_rigtune::i_dialog_runner {
public:
  using t_script = std::function<bool(s_fake_view& view, i_dialog_logic& logic)>;

  void expect(int template_id, t_script script) { m_expected.push_back({template_id, std::move(script)}); }
  // Presses OK once; the dialog ends when the logic agrees.
  static bool press_ok(s_fake_view& view, i_dialog_logic&) { return view.ok(); }
  static bool press_cancel(s_fake_view&, i_dialog_logic&) { return false; }

  // The id is recorded even when unexpected, so shown lists every dialog opened, including stray
  // ones.
  bool run(int template_id, i_dialog_logic& logic) override {
    shown.push_back(template_id);
    if (m_expected.empty()) {
      ADD_FAILURE() << "dialog " << template_id << " was not expected";
      return false;
    }
    // Expectations are consumed in order; a dialog opened out of order fails EXPECT_EQ but still
    // runs the next script.
    auto [expected, script] = std::move(m_expected.front());
    m_expected.pop_front();
    EXPECT_EQ(template_id, expected);
    // A fresh view per dialog means controls and messages never carry over. The messages are
    // copied out before on_close, because the view dies with this call.
    s_fake_view view(&logic);
    logic.open(view);
    const bool ok = script(view, logic);
    last_messages = view.messages;
    logic.on_close();
    return ok;
  }

  // True when every expected dialog was run; a test checks this to catch a dialog that never
  // opened.
  bool all_shown() const { return m_expected.empty(); }

  std::vector<int> shown;
  std::vector<s_fake_view::s_message> last_messages; // of the last dialog

private:
  std::deque<std::pair<int, t_script>> m_expected;
};

} // namespace s_core::s_test
