// The view over windows made from resources: what reaches the logic, child
// windows and their lifetime, icon lists, posted work, and modal dialogs
// with how they end.
#include <gmock/gmock.h>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "platform/wxdialogs/wx_dialog_runner.h"
#include "platform/wxdialogs/wx_dialog_view.h"
#include "platform/wxdialogs/xrc_resources.h"
#include "tests/support/wx_program_session.h"

namespace s_core::s_test {
extern const s_dialogs::s_xrc_table wxdialogs_test_xrc;
}

using namespace s_core;
using namespace s_core::s_dialogs;
using s_core::s_test::pump;
using s_core::s_test::pump_until;
using testing::ElementsAre;

namespace {

// Writes down what reaches it.
class s_journal_logic : public i_dialog_logic {
public:
  explicit s_journal_logic(std::vector<std::string>& journal, std::string name)
      : m_journal(journal), m_name(std::move(name)) {}
  void open(i_dialog_view& view) override {
    this->view = &view;
    m_journal.push_back(m_name + " open");
  }
  void on_command(int id) override { m_journal.push_back(m_name + " command " + std::to_string(id)); }
  bool on_ok() override {
    m_journal.push_back(m_name + " ok");
    return accept_ok;
  }
  void on_close() override { m_journal.push_back(m_name + " close"); }

  i_dialog_view* view = nullptr;
  bool accept_ok = true;

private:
  std::vector<std::string>& m_journal;
  std::string m_name;
};

class dialog_view : public testing::Test {
protected:
  dialog_view() {
    resources.load(s_test::wxdialogs_test_xrc);
    frame = new wxFrame(nullptr, wxID_ANY, "test");
    panel = resources.load_panel(frame, 900);
    frame->Show();
  }
  ~dialog_view() override {
    frame->Destroy();
    pump();
  }

  // A command event as the widget sends it when the operator acts.
  static void operate(wxWindow* control, wxEventType type) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
  }

  s_xrc_resources resources;
  wxFrame* frame = nullptr;
  wxPanel* panel = nullptr;
  std::vector<std::string> journal;
};

TEST_F(dialog_view, the_logic_hears_the_operator_and_not_the_views_own_changes) {
  ASSERT_NE(panel, nullptr);
  s_journal_logic logic(journal, "page");
  s_wx_dialog_view view(panel, logic);
  view.set_checked(902, true);
  view.set_items(903, {L"a", L"b"});
  view.select(903, 1);
  view.set_range(904, 0, 10);
  view.set_value(904, 7);
  view.set_text(901, L"typed by the program");
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(view.checked(902));
  EXPECT_EQ(view.text(903), L"b");
  EXPECT_EQ(view.value(904), 7);

  operate(panel->FindWindow(902), wxEVT_CHECKBOX);
  operate(panel->FindWindow(904), wxEVT_SLIDER);
  EXPECT_THAT(journal, ElementsAre("page command 902", "page command 904"));
}

// The address control reads what was typed, field by field: a blank field
// or one above 255 gives no address, never a guess at one. A text the
// toolkit puts into a field that is no octet (999, 256) is put back, marks
// the field until it is changed, and reaches no one.
TEST_F(dialog_view, the_address_control_gives_only_whole_octets) {
  s_journal_logic logic(journal, "page");
  s_wx_dialog_view view(panel, logic);
  view.set_address(906, {192, 168, 1, 10});
  EXPECT_EQ(view.address(906), (t_octets{192, 168, 1, 10}));
  EXPECT_TRUE(journal.empty());
  std::vector<wxTextCtrl*> fields;
  for (wxWindow* child : panel->FindWindow(906)->GetChildren())
    if (auto* field = dynamic_cast<wxTextCtrl*>(child))
      fields.push_back(field);
  ASSERT_EQ(fields.size(), 4u);
  struct s_case {
    std::array<const char*, 4> typed;
    std::optional<t_octets> read;
  };
  const s_case cases[] = {
      {{"999", "", "1", "200"}, std::nullopt},
      {{"10", "0", "", "1"}, std::nullopt},
      {{"10", "0", "0", "256"}, std::nullopt},
      {{"10", "0", "0", "255"}, t_octets{10, 0, 0, 255}},
  };
  for (const s_case& c : cases) {
    for (size_t i = 0; i < fields.size(); ++i)
      fields[i]->SetValue(c.typed[i]); // as typed: each octet reaches the logic
    EXPECT_EQ(view.address(906), c.read)
        << c.typed[0] << "." << c.typed[1] << "." << c.typed[2] << "." << c.typed[3];
  }
  EXPECT_EQ(fields[0]->GetValue(), "10");
  fields[3]->SetValue("256");
  EXPECT_EQ(fields[3]->GetValue(), "255");
  EXPECT_THAT(view.address_refusal(906), testing::StartsWith(L"The fourth field of the address refused"));
  fields[3]->SetValue("25");
  EXPECT_EQ(view.address(906), (t_octets{10, 0, 0, 25}));
  EXPECT_EQ(journal.size(), 15u);
  EXPECT_EQ(journal.back(), "page command 906");
}

// The toolkit measures a text with its old font until it has drawn it: a
// text given a font is as tall as its lines at that font, also once its
// text has more lines.
TEST_F(dialog_view, a_text_given_a_font_is_as_tall_as_its_lines_at_that_font) {
  s_journal_logic logic(journal, "page");
  s_wx_dialog_view view(panel, logic);
  wxWindow* label = panel->FindWindow(908);
  ASSERT_NE(label, nullptr);
  frame->SetSize(wxSize(600, 900)); // room for every control
  view.set_font(908, {L"Arial", 40, true});
  EXPECT_GE(label->GetCharHeight(), 30);
  EXPECT_GE(label->GetSize().y, label->GetCharHeight());
  view.set_text(908, L"first line\nsecond line");
  EXPECT_GE(label->GetSize().y, 2 * label->GetCharHeight());
}

TEST_F(dialog_view, children_come_from_the_resources_and_close_before_they_go) {
  s_journal_logic parent(journal, "parent");
  s_journal_logic first(journal, "first");
  s_journal_logic second(journal, "second");
  s_journal_logic refused(journal, "refused");
  {
    s_wx_dialog_view view(panel, parent, &resources);
    i_dialog_view* a = view.create_child(910, 905, first);
    i_dialog_view* b = view.create_child(910, 0, second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const s_test::s_wx_errors_expected missing_resource;
    EXPECT_EQ(view.create_child(999, 0, refused), nullptr);
    EXPECT_EQ(view.create_child(910, 4242, refused), nullptr); // no such parent control
    EXPECT_FALSE(a->window_shown());
    a->show_window(true);
    EXPECT_TRUE(a->window_shown());

    // The child's controls are its own, though they share the parent's id.
    wxWindow* child_check = static_cast<s_wx_dialog_view*>(a)->window()->FindWindow(902);
    ASSERT_NE(child_check, nullptr);
    EXPECT_EQ(child_check->GetParent()->GetParent()->GetId(), 905);
    operate(child_check, wxEVT_CHECKBOX);
    view.destroy_child(a);
  }
  EXPECT_THAT(journal,
              ElementsAre("first open", "second open", "first command 902", "first close", "second close"));
}

TEST_F(dialog_view, work_posted_to_a_view_that_went_is_dropped) {
  s_journal_logic logic(journal, "page");
  int runs = 0;
  {
    s_wx_dialog_view view(panel, logic);
    view.post([&] { ++runs; });
    pump_until([&] { return runs == 1; });
    view.post([&] { ++runs; });
  }
  pump();
  EXPECT_EQ(runs, 1);
}

TEST_F(dialog_view, icon_lists_take_pictures_by_index_and_rows_in_order) {
  s_journal_logic logic(journal, "page");
  s_wx_dialog_view view(panel, logic);
  s_platform::h_bitmap picture = s_platform::create_dib_section(100, 73);
  ASSERT_NE(picture, nullptr);
  view.set_image(907, 0, *picture);
  view.set_image(907, 1, *picture);
  view.set_image(907, 0, *picture); // replaced, not added
  view.set_image(907, 5, *picture); // past the end: refused
  s_platform::delete_bitmap(picture);
  view.set_icon_rows(907, {{L"25/03 14:05:09", 1}, {L"00/00 00:00:00", 0}});

  auto* list = dynamic_cast<wxListCtrl*>(panel->FindWindow(907));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_NORMAL)->GetImageCount(), 2);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItemText(0), "25/03 14:05:09");
  EXPECT_EQ(view.selection(907), -1);
  view.select(907, 1);
  EXPECT_EQ(view.selection(907), 1);
  EXPECT_TRUE(journal.empty());
}

TEST_F(dialog_view, a_modal_dialog_ends_as_its_buttons_and_logic_say) {
  s_wx_dialog_runner runner(resources, frame);
  struct s_case {
    std::vector<int> presses; // buttons pressed in turn
    bool accept_ok;
    e_dialog_end end;
    std::vector<std::string> journal;
  };
  const s_case cases[] = {
      {{id_ok}, true, e_dialog_end::ok, {"d open", "d ok", "d close"}},
      {{id_ok, id_cancel}, false, e_dialog_end::cancel, {"d open", "d ok", "d close"}},
      {{id_cancel}, true, e_dialog_end::cancel, {"d open", "d close"}},
  };
  for (const s_case& c : cases) {
    journal.clear();
    s_journal_logic logic(journal, "d");
    logic.accept_ok = c.accept_ok;
    for (size_t i = 0; i < c.presses.size(); ++i)
      frame->CallAfter([&, id = c.presses[i]] {
        auto* dialog = dynamic_cast<wxDialog*>(static_cast<s_wx_dialog_view*>(logic.view)->window());
        operate(dialog->FindWindow(id), wxEVT_BUTTON);
      });
    EXPECT_EQ(runner.show(920, logic), c.end);
    EXPECT_EQ(journal, c.journal);
  }
  s_journal_logic missing(journal, "m");
  {
    const s_test::s_wx_errors_expected missing_resource;
    EXPECT_EQ(runner.show(999, missing), e_dialog_end::not_created);
  }
}

} // namespace
