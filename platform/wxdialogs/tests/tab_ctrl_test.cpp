// The tab control: tabs in rows that wrap, their numbers and rectangles,
// and which selections reach the dialog.
#include <gmock/gmock.h>

#include <wx/frame.h>

#include "platform/wxdialogs/tab_ctrl.h"
#include "tests/support/wx_program_session.h"

using namespace s_core::s_dialogs;
using s_core::s_test::pump;

namespace {

class tab_ctrl : public testing::Test {
protected:
  tab_ctrl() {
    frame = new wxFrame(nullptr, wxID_ANY, "tabs");
    tabs = new s_tab_ctrl(frame, 7095, wxDefaultPosition, wxSize(200, 150));
    tabs->Bind(EVT_TAB_SELECTED, [this](wxCommandEvent& event) { selected.push_back(event.GetInt()); });
    frame->Show();
  }
  ~tab_ctrl() override {
    frame->Destroy();
    pump();
  }

  void click(int index) {
    const wxRect r = tabs->tab_rect(index);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    down.SetEventObject(tabs);
    tabs->GetEventHandler()->ProcessEvent(down);
  }

  wxFrame* frame = nullptr;
  s_tab_ctrl* tabs = nullptr;
  std::vector<int> selected;
};

TEST_F(tab_ctrl, tabs_keep_their_numbers_and_wrap_into_rows) {
  tabs->SetSize(200, 150);
  EXPECT_EQ(tabs->selection(), -1);
  EXPECT_EQ(tabs->insert(0, L"Display", 10), 0);
  EXPECT_EQ(tabs->selection(), 0); // the first tab is selected
  EXPECT_EQ(tabs->insert(5, L"Transceiver", 11), 1);
  EXPECT_EQ(tabs->insert(1, L"Bottom search", 12), 1);
  EXPECT_EQ(tabs->insert(3, L"Sensors and more", 13), 3);
  EXPECT_EQ(tabs->data(1), 12);
  EXPECT_EQ(tabs->data(2), 11);
  EXPECT_EQ(tabs->data(4), 0);

  // Every tab inside the width; later rows lower down.
  int rows = 1;
  for (int i = 0; i < tabs->count(); ++i) {
    const wxRect r = tabs->tab_rect(i);
    EXPECT_LE(r.GetRight(), 200) << i;
    EXPECT_GT(r.height, 0);
    if (i > 0 && r.y > tabs->tab_rect(i - 1).y)
      ++rows;
  }
  EXPECT_GT(rows, 1);
  EXPECT_TRUE(tabs->tab_rect(7).IsEmpty());

  tabs->clear();
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_EQ(tabs->selection(), -1);
}

TEST_F(tab_ctrl, only_the_operators_choice_of_another_tab_is_sent) {
  tabs->insert(0, L"one", 1);
  tabs->insert(1, L"two", 2);
  tabs->insert(2, L"three", 3);
  tabs->select(2);
  EXPECT_EQ(tabs->selection(), 2);
  click(2); // already selected
  click(0);
  click(1);
  EXPECT_EQ(selected, (std::vector<int>{0, 1}));
  EXPECT_EQ(tabs->selection(), 1);
}

} // namespace

// A strip wider than the window it lies in (a page grown past its panel)
// keeps every tab in the part that is seen; a strip one row high narrows
// them into that row.
TEST(tab_ctrl_in_sight, every_tab_stays_where_the_mouse_reaches_it) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxDefaultPosition, wxSize(300, 200));
  auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
  new wxPanel(frame, wxID_ANY, wxPoint(200, 0), wxSize(100, 200)); // a frame's only child would fill it
  auto* wide = new s_tab_ctrl(panel, 7099, wxPoint(0, 0), wxSize(400, 150));
  auto* low = new s_tab_ctrl(panel, 7098, wxPoint(0, 160), wxSize(190, 28));
  // A strip with the page's boxes inside it, one row down: its tabs stay in
  // that row, above them.
  auto* holding = new s_tab_ctrl(frame, 7097, wxPoint(200, 0), wxSize(100, 150));
  auto* box = new wxPanel(holding, wxID_ANY, wxPoint(2, 30), wxSize(90, 100));
  frame->Show();
  s_core::s_test::pump();
  for (s_tab_ctrl* tabs : {wide, low, holding}) {
    for (int i = 0; i < 4; ++i)
      tabs->insert(i, L"Transceiver " + std::to_wstring(i + 1), i + 1);
    for (int i = 0; i < 4; ++i) {
      const wxRect r = tabs->tab_rect(i);
      EXPECT_LT(r.GetRight(), tabs == wide ? 200 : tabs == low ? 190 : 100) << tabs->GetId() << " tab " << i;
      EXPECT_LE(r.GetBottom(), tabs == holding ? box->GetPosition().y : tabs->GetClientSize().y)
          << tabs->GetId() << " tab " << i;
      EXPECT_GT(r.width, tabs == holding ? 10 : 20);
    }
  }
  frame->Destroy();
  s_core::s_test::pump();
}
