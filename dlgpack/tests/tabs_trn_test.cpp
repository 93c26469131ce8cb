// The per-transceiver tab strip: which transceiver is current, the hooks
// it calls for its channels, the live and the player's sets.
#include <gmock/gmock.h>

#include <thread>

#include "dlgpack/framework/tabs_trn.h"
#include "dlgpack/tests/transceivers.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_view;
using s_core::s_test::transceiver;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int id_tabs = 7099;

struct s_props {
  int value = 7;
};

// A strip that writes its hooks down.
class s_strip final : public s_tabs_trn<s_props> {
public:
  explicit s_strip(s_fake_view& view) { attach_tabs(&view, id_tabs); }
  std::vector<std::string> hooks;

  void on_player_enable(bool on) override { hooks.push_back(on ? "player on" : "player off"); }
  void show_hf(unsigned frequency, s_props*) override {
    hooks.push_back("show_hf " + std::to_string(frequency));
  }
  void hide_hf() override { hooks.push_back("hide_hf"); }
  void show_trawl(unsigned type, s_props*) override { hooks.push_back("show_trawl " + std::to_string(type)); }
  void hide_trawl() override { hooks.push_back("hide_trawl"); }
  void show_lf(unsigned frequency, s_props*) override {
    hooks.push_back("show_lf " + std::to_string(frequency));
  }
  void hide_lf() override { hooks.push_back("hide_lf"); }
};

class tab_strip : public testing::Test {
protected:
  tab_strip() { strip.connect_delegates(&sounder, &ctrl); }
  ~tab_strip() override { strip.disconnect_tabs(&sounder, &ctrl); }

  void announce(const s_data::s_cfg_sounder_struct& cfg, bool online = true, unsigned char from_player = 0) {
    sounder.s_snd_installed_dlgt.invoke(cfg, online, from_player);
    view.run_posted();
  }
  void player(bool on) {
    ctrl.s_player_enable_dlgt.invoke(on);
    view.run_posted();
  }
  // The hooks of the last refresh (a tab that makes its transceiver
  // current refreshes it once more as it goes in).
  std::vector<std::string> last_refresh() {
    const auto& hooks = strip.hooks;
    return hooks.size() < 3 ? hooks : std::vector<std::string>(hooks.end() - 3, hooks.end());
  }
  std::vector<std::wstring> tabs() {
    std::vector<std::wstring> texts;
    for (const auto& tab : view[id_tabs].tabs)
      texts.push_back(tab.text);
    return texts;
  }

  s_fake_view view;
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  s_strip strip{view};
};

TEST(serial_text, prints_each_byte_least_significant_first) {
  EXPECT_EQ(serial_text(0x04030201), L"01020304");
  EXPECT_EQ(serial_text(0), L"00000000");
  EXPECT_EQ(serial_text(0x000000ff), L"255000000");
  EXPECT_EQ(serial_text(0x63000000), L"00000099");
}

TEST_F(tab_strip, the_first_transceiver_becomes_current_and_later_ones_only_add_tabs) {
  announce(transceiver(L"A", 0x04030201));
  EXPECT_EQ(strip.current_id(), L"A");
  EXPECT_THAT(last_refresh(), ElementsAre("show_hf 200000", "hide_trawl", "show_lf 50000"));
  strip.hooks.clear();
  announce(transceiver(L"B", 0x08070605, 2));
  EXPECT_EQ(strip.current_id(), L"A");
  EXPECT_THAT(strip.hooks, IsEmpty());
  EXPECT_THAT(tabs(), ElementsAre(L"01020304", L"05060708"));
  EXPECT_EQ(view[id_tabs].tabs[1].data, 0x08070605);
  EXPECT_EQ(strip.find_props(L"B")->value, 7);
  EXPECT_EQ(strip.find_props(L"C"), nullptr);

  // The operator picks B's tab.
  view[id_tabs].selection = 1;
  strip.select_by_serial(uint32_t(view.tab_data(id_tabs, 1)));
  EXPECT_EQ(strip.current_id(), L"B");
  EXPECT_THAT(strip.hooks, ElementsAre("show_hf 200000", "hide_lf", "show_trawl 2"));
  // A serial nobody has leaves it.
  strip.select_by_serial(99);
  EXPECT_EQ(strip.current_id(), L"B");
}

// Which channels the current transceiver's configuration shows.
TEST_F(tab_strip, hooks_follow_the_channels_of_the_current_transceiver) {
  struct s_case {
    uint32_t hf_kind, lf_kind, trawl_type;
    std::vector<std::string> hooks;
  };
  const s_case cases[] = {
      {1, 1, 0, {"show_hf 200000", "hide_trawl", "show_lf 50000"}},
      {0, 1, 0, {"hide_hf", "hide_trawl", "show_lf 50000"}},
      {1, 0, 3, {"show_hf 200000", "hide_trawl", "hide_lf"}},
      {1, 2, 4, {"show_hf 200000", "hide_lf", "show_trawl 4"}},
      {0, 0, 0, {"hide_hf", "hide_trawl", "hide_lf"}},
  };
  for (const s_case& c : cases) {
    s_data::s_cfg_sounder_struct cfg = transceiver(L"A", 1, c.trawl_type);
    cfg.hf_channel_kind = c.hf_kind;
    cfg.lf_channel_kind = c.lf_kind;
    strip.hooks.clear();
    announce(cfg); // the first makes A current, the others refresh it
    EXPECT_EQ(last_refresh(), c.hooks) << c.hf_kind << c.lf_kind << c.trawl_type;
  }
  EXPECT_THAT(tabs(), ElementsAre(L"01000000"));
}

TEST_F(tab_strip, a_configuration_of_another_transceiver_is_kept_without_a_refresh) {
  announce(transceiver(L"A", 1));
  announce(transceiver(L"B", 2), false);
  strip.hooks.clear();
  s_data::s_cfg_sounder_struct changed = transceiver(L"B", 2, 1);
  announce(changed, true);
  EXPECT_THAT(strip.hooks, IsEmpty());
  EXPECT_TRUE(strip.find_entry(L"B")->online);
  EXPECT_EQ(strip.find_entry(L"B")->cfg.trawl_type, 1u);
  EXPECT_THAT(tabs(), ElementsAre(L"01000000", L"02000000"));
}

// The player's transceivers replace the live tabs while it plays; switched
// off, the live ones come back with what they kept.
TEST_F(tab_strip, the_player_set_replaces_the_live_one_until_the_player_goes_off) {
  announce(transceiver(L"A", 1));
  announce(transceiver(L"B", 2));
  strip.find_props(L"B")->value = 42;
  player(true);
  EXPECT_THAT(tabs(), ElementsAre(L"01000000", L"02000000"));
  announce(transceiver(L"P", 9), true, 1);
  EXPECT_THAT(tabs(), ElementsAre(L"09000000"));
  EXPECT_EQ(strip.current_id(), L"P");
  EXPECT_EQ(strip.find_props(L"A"), nullptr);
  // Each configuration from the player starts its set afresh.
  announce(transceiver(L"Q", 10), true, 1);
  EXPECT_THAT(tabs(), ElementsAre(L"10000000"));
  EXPECT_EQ(strip.find_props(L"P"), nullptr);

  strip.hooks.clear();
  player(false);
  EXPECT_THAT(tabs(), ElementsAre(L"01000000", L"02000000"));
  EXPECT_EQ(strip.find_props(L"B")->value, 42);
  EXPECT_EQ(strip.find_props(L"Q"), nullptr);
  EXPECT_EQ(strip.current_id(), L"A");
  EXPECT_EQ(strip.hooks.front(), "player off");
}

// Announcements come on the packet store's thread: they wait for the UI
// thread, and none is lost or half-made meanwhile.
TEST_F(tab_strip, announcements_from_another_thread_are_handled_on_the_ui_thread) {
  std::thread dispatcher([&] {
    for (uint32_t n = 1; n <= 20; ++n)
      sounder.s_snd_installed_dlgt.invoke(transceiver(std::to_wstring(n).c_str(), n), true, 0);
  });
  dispatcher.join();
  EXPECT_THAT(tabs(), IsEmpty());
  view.run_posted();
  EXPECT_EQ(tabs().size(), 20u);
  EXPECT_EQ(strip.current_id(), L"1");
}

TEST_F(tab_strip, nothing_arrives_once_disconnected_or_after_the_window_went) {
  strip.disconnect_tabs(&sounder, &ctrl);
  announce(transceiver(L"A", 1));
  EXPECT_THAT(tabs(), IsEmpty());
  strip.connect_delegates(&sounder, &ctrl);
  announce(transceiver(L"A", 1));
  strip.clear_all();
  EXPECT_THAT(tabs(), IsEmpty());
  EXPECT_EQ(strip.find_props(L"A"), nullptr);
  sounder.s_snd_installed_dlgt.invoke(transceiver(L"B", 2), true, 0);
  EXPECT_EQ(view.posted_count(), 0u);
}

} // namespace
