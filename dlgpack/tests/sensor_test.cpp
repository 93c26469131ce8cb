// The sensor page: the catch sensors of the current transceiver's trawl,
// what a click fires and what the page keeps when the event comes back.
#include <gmock/gmock.h>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/sensor_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/transceivers.h"
#include "platform/utf16.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::channel_name;
using s_core::s_test::s_fake_view;
using s_core::s_test::transceiver;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using sensor_sub_dlg = CSubSensorDlg;

std::string flags_text(const s_catch_sensor_struct& flags) {
  std::string text;
  for (bool on : flags.sensor)
    text += on ? '1' : '0';
  return text;
}

// Every catch-sensor event, as text.
struct s_sensor_journal {
  std::vector<std::string> events;
  void catches(const s_gui::i_id_trn_channel* channel, s_catch_sensor_struct& flags) {
    events.push_back(channel_name(channel) + " " + flags_text(flags));
  }
};

class sensor_page : public testing::Test {
protected:
  sensor_page() {
    page.open(view);
    page.connect_delegates(&sounder, &ctrl);
    subscribe(sounder.s_show_catch_sensor_dlgt, &journal, &s_sensor_journal::catches);
    page.update_texts(&language);
    sensors = view.children.at(0).view.get();
  }
  ~sensor_page() override {
    page.disconnect_delegates(&sounder, &ctrl);
    view.close();
  }

  void announce(const s_data::s_cfg_sounder_struct& cfg) {
    sounder.s_snd_installed_dlgt.invoke(cfg, true, 0);
    view.run_posted();
  }
  void catches(const wchar_t* id, const char* flags) {
    s_catch_sensor_struct sent;
    for (int n = 0; n < 4; ++n)
      sent.sensor[n] = flags[n] == '1';
    const s_gui::s_id_trn_channel channel(id, 0);
    sounder.s_show_catch_sensor_dlgt.invoke(&channel, sent);
  }
  std::string boxes() {
    std::string text;
    for (int n = 0; n < 4; ++n)
      text += (*sensors)[sensor_sub_dlg::id_catch_1 + n].checked ? '1' : '0';
    return text;
  }
  // Whether every control of the sub-page is shown (1), hidden (0) or
  // some of each (?).
  char controls_shown() {
    const int ids[] = {7135, 7136, 7137, 7138, 7139, 7092, 7223, 7224, 7140, 7141, 7227};
    int shown = 0;
    for (int id : ids)
      shown += (*sensors)[id].shown ? 1 : 0;
    return shown == 11 ? '1' : shown == 0 ? '0' : '?';
  }

  CSensorDlg page;
  s_fake_view view{&page};
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  s_sensor_journal journal;
  s_test::s_fake_language language;
  s_fake_view* sensors = nullptr;
};

TEST_F(sensor_page, the_sensors_show_only_for_a_trawl_transceiver) {
  EXPECT_EQ(view.children.at(0).template_id, sensor_sub_dlg::template_id);
  EXPECT_EQ(sensors->window_x, 3);
  EXPECT_EQ(sensors->window_y, 25);
  EXPECT_EQ(sensors->window_width, 323);
  EXPECT_EQ(sensors->window_height, 270);
  EXPECT_EQ((*sensors)[sensor_sub_dlg::id_catch_1 + 3].text, L"T:log_catch_4");
  EXPECT_EQ((*sensors)[sensor_sub_dlg::id_depth_label].text, L"T:loc_adjusment_depth_sensor");

  announce(transceiver(L"S", 1));
  announce(transceiver(L"T", 2, 1, 1, 3));
  EXPECT_EQ(controls_shown(), '0');
  view.click_row(CSensorDlg::id_tabs, 1);
  EXPECT_EQ(page.current_id(), L"T");
  EXPECT_TRUE(sensors->window_visible);
  EXPECT_EQ(controls_shown(), '1');
  EXPECT_TRUE(page.find_props(L"T")->is_trawl);
  view.click_row(CSensorDlg::id_tabs, 0);
  EXPECT_EQ(controls_shown(), '0');
  EXPECT_FALSE(sensors->window_visible);
  EXPECT_FALSE(page.find_props(L"S")->is_trawl);
}

// The trawl depth is shown as the sensor sends it: the correction's slider
// cannot be moved, shows 0, and a line says why.
TEST_F(sensor_page, the_depth_correction_is_disabled_at_0_with_its_reason) {
  announce(transceiver(L"T", 2, 1, 1, 3));
  EXPECT_FALSE((*sensors)[sensor_sub_dlg::id_depth_slider].enabled);
  EXPECT_EQ((*sensors)[sensor_sub_dlg::id_depth_slider].value, 0);
  EXPECT_EQ((*sensors)[sensor_sub_dlg::id_depth].text, L"0");
  EXPECT_EQ((*sensors)[sensor_sub_dlg::id_depth_reason].text, L"T:loc_depth_sensor_no_correction");
  EXPECT_TRUE((*sensors)[sensor_sub_dlg::id_depth_reason].shown);
}

// A click fires the stored flags with its own negated; the boxes follow
// what comes back.
TEST_F(sensor_page, a_click_fires_the_flags_with_its_sensor_negated) {
  announce(transceiver(L"T", 2, 1, 1, 1));
  catches(L"T", "1000");
  EXPECT_EQ(boxes(), "1000");
  journal.events.clear();
  sensors->tick(sensor_sub_dlg::id_catch_1 + 2, true);
  sensors->tick(sensor_sub_dlg::id_catch_1, false);
  EXPECT_THAT(journal.events, ElementsAre("T/0 1010", "T/0 0010"));
  EXPECT_EQ(boxes(), "0010");

  // Without the bundle nothing is fired and the box keeps the stored flag.
  page.disconnect_delegates(&sounder, &ctrl);
  sensors->tick(sensor_sub_dlg::id_catch_1 + 1, true);
  EXPECT_EQ(boxes(), "0010");
  page.connect_delegates(&sounder, &ctrl);
}

TEST_F(sensor_page, flags_for_another_transceiver_are_kept_without_touching_the_screen) {
  announce(transceiver(L"T", 1, 1, 1, 1));
  announce(transceiver(L"U", 2, 1, 1, 2));
  catches(L"U", "0101");
  catches(L"X", "1111"); // not listed
  EXPECT_EQ(boxes(), "0000");
  EXPECT_EQ(flags_text(page.find_props(L"U")->catches), "0101");
  view.click_row(CSensorDlg::id_tabs, 1);
  EXPECT_EQ(boxes(), "0101");
}

// A profile may set the flags before the transceiver is announced: they
// are kept for as many transceivers as may wait, and shown once it comes.
TEST_F(sensor_page, flags_before_the_announcement_show_once_it_comes) {
  catches(L"T", "0110");
  for (size_t n = 1; n < CSensorDlg::max_waiting; ++n)
    catches((L"W" + std::to_wstring(n)).c_str(), "1111");
  catches(L"Z", "1001"); // one too many
  announce(transceiver(L"T", 1, 1, 1, 1));
  EXPECT_EQ(boxes(), "0110");
  announce(transceiver(L"Z", 2, 1, 1, 1));
  EXPECT_EQ(flags_text(page.find_props(L"Z")->catches), "0000");
  // Announced, it takes its flags at once.
  catches(L"Z", "1001");
  EXPECT_EQ(flags_text(page.find_props(L"Z")->catches), "1001");
}

} // namespace
