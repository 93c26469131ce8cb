// The recorder page: what its controls fire, and what it shows when the
// events come back.
#include <gmock/gmock.h>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/recorder_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "shared/control_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_gui::e_type_record;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

using recorder_dlg = CRecorderDlg;

// Writes down every recorder event of the control bundle, as text.
struct s_recorder_journal {
  std::vector<std::string> events;
  void type_record(e_type_record type, unsigned char size) {
    events.push_back("type " + std::to_string(int(type)) + " " + std::to_string(size));
  }
  void speed(int value) { events.push_back("speed " + std::to_string(value)); }
  void sample(const wchar_t* name, unsigned char on) {
    events.push_back("sample " + std::string(name, name + wcslen(name)) + " " + std::to_string(on));
  }
};

class recorder_page : public testing::Test {
protected:
  recorder_page() {
    page.open(view);
    page.connect_delegates(nullptr, &ctrl);
    // The journal after the page, as the application's handlers are.
    subscribe(ctrl.s_recorder_set_type_record_dlgt, &journal, &s_recorder_journal::type_record);
    subscribe(ctrl.s_set_player_speed_dlgt, &journal, &s_recorder_journal::speed);
    subscribe(ctrl.s_recorder_enable_type_sample_dlgt, &journal, &s_recorder_journal::sample);
    page.update_texts(&language);
  }
  ~recorder_page() override {
    page.disconnect_delegates(nullptr, &ctrl);
    view.close();
  }

  CRecorderDlg page;
  s_fake_view view{&page};
  s_gui::s_gui_ctrl_delegates ctrl;
  s_recorder_journal journal;
  s_test::s_fake_language language;
};

TEST_F(recorder_page, starts_at_the_sliders_minimum) {
  EXPECT_EQ(view[recorder_dlg::id_file_size].text, L"5");
  EXPECT_EQ(view[recorder_dlg::id_speed].text, L"20");
  EXPECT_EQ(view[recorder_dlg::id_file_size_slider].low, 5);
  EXPECT_EQ(view[recorder_dlg::id_file_size_slider].high, 100);
  EXPECT_EQ(view[recorder_dlg::id_file_size_slider].page, 10);
  EXPECT_EQ(view[recorder_dlg::id_speed_slider].low, 20);
  EXPECT_EQ(view[recorder_dlg::id_speed_slider].high, 500);
  EXPECT_EQ(view[recorder_dlg::id_speed_slider].page, 50);
  EXPECT_EQ(view[recorder_dlg::id_file_size_slider].value, 5);
  EXPECT_THAT(view[recorder_dlg::id_save_type].items,
              ElementsAre(L"T:loc_save_wo_limit", L"T:loc_save_to_one_file", L"T:loc_auto_create_one_file"));
  EXPECT_EQ(view[recorder_dlg::id_save_type].selection, 0);
}

// Every move of the size slider fires with the save type selected; the
// edit changes only when the event comes back.
TEST_F(recorder_page, controls_fire_and_the_page_shows_what_comes_back) {
  view.choose(recorder_dlg::id_save_type, 2);
  view.slide(recorder_dlg::id_file_size_slider, 40);
  view.slide(recorder_dlg::id_file_size_slider, 45);
  view.slide(recorder_dlg::id_speed_slider, 300);
  view.tick(recorder_dlg::id_save_nav, true);
  view.tick(recorder_dlg::id_save_nav, false); // the stored flag came back true: fires 0
  EXPECT_THAT(journal.events, ElementsAre("type 2 5", "type 2 40", "type 2 45", "speed 300", "sample NAV_T 1",
                                          "sample NAV_T 0"));
  EXPECT_EQ(view[recorder_dlg::id_file_size].text, L"45");
  EXPECT_EQ(view[recorder_dlg::id_speed].text, L"300");
  EXPECT_FALSE(view[recorder_dlg::id_save_nav].checked);
}

TEST_F(recorder_page, events_from_elsewhere_set_the_controls) {
  ctrl.s_recorder_set_type_record_dlgt.invoke(e_type_record::one_file, 77);
  ctrl.s_set_player_speed_dlgt.invoke(250);
  ctrl.s_recorder_enable_type_sample_dlgt.invoke(L"NAV_T", 1);
  EXPECT_EQ(view[recorder_dlg::id_save_type].selection, 1);
  EXPECT_EQ(view[recorder_dlg::id_file_size_slider].value, 77);
  EXPECT_EQ(view[recorder_dlg::id_file_size].text, L"77");
  EXPECT_EQ(view[recorder_dlg::id_speed_slider].value, 250);
  EXPECT_TRUE(view[recorder_dlg::id_save_nav].checked);
  // Another sample kind, or a name that only begins alike, is not this box's.
  ctrl.s_recorder_enable_type_sample_dlgt.invoke(L"SND_T", 0);
  ctrl.s_recorder_enable_type_sample_dlgt.invoke(L"NAV_TX", 0);
  EXPECT_TRUE(view[recorder_dlg::id_save_nav].checked);

  // New texts keep the save type.
  page.update_texts(&language);
  EXPECT_EQ(view[recorder_dlg::id_save_type].selection, 1);
}

// Where the recorder has no navigation group the box is disabled and clear,
// its reason shown, and a click fires nothing; the choice comes back with
// the group.
TEST_F(recorder_page, navigation_data_is_offered_only_where_the_recorder_has_its_group) {
  const auto box = [&] {
    return std::string(view[recorder_dlg::id_save_nav].checked ? "ticked" : "clear") +
           (view[recorder_dlg::id_save_nav].enabled ? "" : " disabled") +
           (view[recorder_dlg::id_nav_reason].shown ? " with its reason" : "");
  };
  EXPECT_EQ(view[recorder_dlg::id_nav_reason].text, L"T:loc_nav_not_recorded");
  ctrl.s_recorder_enable_type_sample_dlgt.invoke(L"NAV_T", 1);
  EXPECT_EQ(box(), "ticked");
  ctrl.s_recorder_sample_available_dlgt.invoke(L"NAV_T", false);
  EXPECT_EQ(box(), "clear disabled with its reason");
  journal.events.clear();
  view.tick(recorder_dlg::id_save_nav, true);
  EXPECT_TRUE(journal.events.empty());
  EXPECT_EQ(box(), "clear disabled with its reason");
  ctrl.s_recorder_sample_available_dlgt.invoke(L"ECHO_T", true); // another group's
  EXPECT_EQ(box(), "clear disabled with its reason");
  ctrl.s_recorder_sample_available_dlgt.invoke(L"NAV_T", true);
  EXPECT_EQ(box(), "ticked");
}

TEST_F(recorder_page, nothing_is_fired_once_disconnected) {
  page.disconnect_delegates(nullptr, &ctrl);
  view.slide(recorder_dlg::id_speed_slider, 300);
  view.tick(recorder_dlg::id_save_nav, true);
  ctrl.s_set_player_speed_dlgt.invoke(400);
  EXPECT_THAT(journal.events, ElementsAre("speed 400"));
  EXPECT_EQ(view[recorder_dlg::id_speed].text, L"20");
  page.connect_delegates(nullptr, &ctrl);
}

} // namespace
