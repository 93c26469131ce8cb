// The per-transceiver tab strip of the bottom-search and sensor pages: its
// tabs, the current transceiver and the hooks it calls, the live and the
// player's sets, and announcements from other threads.
#include <gmock/gmock.h>

#include <thread>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/tabs_trn.h"
#include "dlgpack/framework/tabs_trn_props.h"
#include "dlgpack/tests/transceivers.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_view;
using s_core::s_test::transceiver;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A page over the strip that writes down the hooks it is called with.
class s_strip_page final : public CBaseDlg, public s_tabs_trn<s_prop_ground_search> {
public:
  bool create_page(i_dialog_view&, int) override { return false; }
  void update_texts(i_language*) override {}
  void update_theme(i_theme_mgr*) override {}
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override {
    s_tabs_trn::connect_delegates(sounder, ctrl);
  }
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override {
    s_tabs_trn::disconnect_delegates(sounder, ctrl);
  }
  void on_command(int id) override {
    if (id == id_tabs)
      select_by_serial(uint32_t(view()->tab_data(id_tabs, view()->selection(id_tabs))));
  }

  using s_tabs_trn::refresh_current;

  std::vector<std::string> hooks;
  // The last three hooks, which decide what the sub-pages show (a new
  // current transceiver is shown when it is selected and again when its
  // tab is in).
  std::vector<std::string> shown() const {
    return hooks.size() < 3 ? hooks : std::vector<std::string>(hooks.end() - 3, hooks.end());
  }

private:
  void init() override { attach_tabs(view()); }
  void destroy() override {
    clear_all();
    detach_tabs();
  }
  void on_player_enable(bool enabled) override { hooks.push_back(enabled ? "player on" : "player off"); }
  void show_hf(unsigned frequency, s_prop_ground_search*) override {
    hooks.push_back("show_hf " + std::to_string(frequency));
  }
  void hide_hf() override { hooks.push_back("hide_hf"); }
  void show_trawl(unsigned type, s_prop_ground_search*) override {
    hooks.push_back("show_trawl " + std::to_string(type));
  }
  void hide_trawl() override { hooks.push_back("hide_trawl"); }
  void show_lf(unsigned frequency, s_prop_ground_search*) override {
    hooks.push_back("show_lf " + std::to_string(frequency));
  }
  void hide_lf() override { hooks.push_back("hide_lf"); }
};

class tab_strip : public testing::Test {
protected:
  tab_strip() {
    page.open(view);
    page.connect_delegates(&sounder, &ctrl);
  }
  ~tab_strip() override {
    page.disconnect_delegates(&sounder, &ctrl);
    view.close();
  }

  void announce(const s_data::s_cfg_sounder_struct& cfg, bool online = true, unsigned char is_new = 0) {
    sounder.s_snd_installed_dlgt.invoke(cfg, online, is_new);
    view.run_posted();
  }
  void player(bool on) {
    ctrl.s_player_enable_dlgt.invoke(on);
    view.run_posted();
  }
  std::vector<std::wstring> tabs() {
    std::vector<std::wstring> out;
    for (const auto& tab : view[s_strip_page::id_tabs].tabs)
      out.push_back(tab.text);
    return out;
  }

  s_strip_page page;
  s_fake_view view{&page};
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
};

TEST_F(tab_strip, the_first_transceiver_becomes_current_and_later_ones_only_add_tabs) {
  auto first = transceiver(L"A", 0x68030201);
  first.hf_frequency = 120000;
  first.lf_frequency = 38000;
  announce(first);
  EXPECT_THAT(tabs(), ElementsAre(L"A. 010203104"));
  EXPECT_EQ(page.current_id(), L"A");
  EXPECT_THAT(page.shown(), ElementsAre("show_hf 120000", "hide_trawl", "show_lf 38000"));
  page.hooks.clear();
  announce(transceiver(L"B", 0x04030201));
  EXPECT_THAT(tabs(), ElementsAre(L"A. 010203104", L"B. 01020304"));
  EXPECT_EQ(page.current_id(), L"A");
  EXPECT_THAT(page.hooks, IsEmpty());
  // A new properties record has the defaults.
  const s_prop_ground_search* props = page.find_props(L"B");
  ASSERT_NE(props, nullptr);
  for (const auto& channel : props->channels) {
    EXPECT_EQ(channel.type, s_sounder::e_type_search::adaptive);
    EXPECT_EQ(channel.level, -12);
    EXPECT_TRUE(channel.enabled);
    EXPECT_FALSE(channel.depth_out);
  }
  EXPECT_EQ(page.find_props(L"C"), nullptr);
}

// The hooks by the current transceiver's channels.
TEST_F(tab_strip, the_hooks_follow_the_current_transceivers_channels) {
  struct s_case {
    uint32_t hf_kind, lf_kind, trawl_type;
    std::vector<std::string> hooks;
  };
  const s_case cases[] = {
      {0, 0, 0, {"hide_hf", "hide_trawl", "hide_lf"}},
      {1, 0, 2, {"show_hf 200000", "hide_trawl", "hide_lf"}},
      {0, 1, 2, {"hide_hf", "hide_lf", "show_trawl 2"}},
      {2, 2, 0, {"show_hf 200000", "hide_trawl", "show_lf 50000"}},
  };
  for (const s_case& c : cases) {
    announce(transceiver(L"A", 1, c.hf_kind, c.lf_kind, c.trawl_type));
    EXPECT_EQ(page.shown(), c.hooks) << c.hf_kind << c.lf_kind << c.trawl_type;
    page.hooks.clear();
  }
}

// Another transceiver's configuration is kept and changes nothing shown;
// the current one's is shown at once. One device id is one tab.
TEST_F(tab_strip, configurations_update_the_stored_copy) {
  announce(transceiver(L"A", 1));
  announce(transceiver(L"B", 2));
  page.hooks.clear();
  announce(transceiver(L"B", 2, 0, 1, 3), false);
  EXPECT_THAT(page.hooks, IsEmpty());
  ASSERT_NE(page.find_entry(L"B"), nullptr);
  EXPECT_EQ(page.find_entry(L"B")->cfg.trawl_type, 3u);
  EXPECT_FALSE(page.find_entry(L"B")->online);
  announce(transceiver(L"A", 1, 0, 0));
  EXPECT_THAT(page.hooks, ElementsAre("hide_hf", "hide_trawl", "hide_lf"));
  EXPECT_EQ(tabs().size(), 2u);

  // Selecting a tab makes its transceiver current; a serial no transceiver
  // has changes nothing.
  page.hooks.clear();
  view.click_row(s_strip_page::id_tabs, 1);
  EXPECT_EQ(page.current_id(), L"B");
  EXPECT_THAT(page.hooks, ElementsAre("hide_hf", "hide_lf", "show_trawl 3"));
  page.select_by_serial(77);
  EXPECT_EQ(page.current_id(), L"B");
}

// While a recording plays the strip shows its transceivers, all of them;
// afterwards the live ones come back with the properties they had.
TEST_F(tab_strip, the_players_transceivers_replace_the_live_ones_while_it_plays) {
  announce(transceiver(L"A", 1));
  announce(transceiver(L"B", 2));
  page.find_props(L"B")->channels[1].level = -30;
  player(true);
  EXPECT_THAT(tabs(), ElementsAre(L"A. 01000000", L"B. 02000000")); // nothing changes yet
  page.hooks.clear();

  announce(transceiver(L"KTR1", 7, 0, 1, 0), true, 1);
  EXPECT_THAT(tabs(), ElementsAre(L"1. 07000000"));
  EXPECT_EQ(page.current_id(), L"KTR1");
  EXPECT_THAT(page.shown(), ElementsAre("hide_hf", "hide_trawl", "show_lf 50000"));
  EXPECT_EQ(page.find_props(L"A"), nullptr);
  page.find_props(L"KTR1")->channels[0].enabled = false;

  // Every report of every transceiver played comes again: the player's set
  // keeps its transceivers and their properties.
  announce(transceiver(L"KTR2", 8), true, 1);
  announce(transceiver(L"KTR1", 7, 0, 1, 0), true, 1);
  EXPECT_THAT(tabs(), ElementsAre(L"1. 07000000", L"2. 08000000"));
  EXPECT_FALSE(page.find_props(L"KTR1")->channels[0].enabled);
  // A live transceiver declared lost meanwhile stays out of them.
  announce(transceiver(L"A", 1), false, 0);
  EXPECT_EQ(tabs().size(), 2u);
  EXPECT_EQ(page.find_entry(L"A"), nullptr);

  page.hooks.clear();
  player(false);
  EXPECT_THAT(tabs(), ElementsAre(L"A. 01000000", L"B. 02000000"));
  EXPECT_EQ(page.current_id(), L"A");
  EXPECT_EQ(page.hooks.front(), "player off");
  EXPECT_EQ(page.find_props(L"B")->channels[1].level, -30);
  EXPECT_FALSE(page.find_entry(L"A")->online);
  EXPECT_EQ(page.find_entry(L"KTR1"), nullptr);
}

// The page walks the set the strip shows, and asks for the current
// transceiver again when it changed what it keeps of it.
TEST_F(tab_strip, the_page_walks_the_active_set_and_refreshes_the_current_one) {
  const auto walked = [this] {
    std::vector<std::wstring> ids;
    page.for_each_entry([&](const std::wstring& id, s_trn_tab_entry<s_prop_ground_search>& entry) {
      EXPECT_EQ(entry.props.get(), page.find_props(id.c_str()));
      ids.push_back(id);
    });
    return ids;
  };
  page.refresh_current(); // none current: no hooks
  EXPECT_THAT(page.hooks, IsEmpty());
  announce(transceiver(L"B", 2));
  announce(transceiver(L"A", 1, 1, 1, 3));
  EXPECT_THAT(walked(), ElementsAre(L"A", L"B"));
  page.hooks.clear();
  page.refresh_current();
  EXPECT_THAT(page.hooks, ElementsAre("show_hf 200000", "hide_trawl", "show_lf 50000"));

  player(true);
  announce(transceiver(L"P", 9), true, 1);
  EXPECT_THAT(walked(), ElementsAre(L"P"));
  player(false);
  EXPECT_THAT(walked(), ElementsAre(L"A", L"B"));
}

TEST_F(tab_strip, announcements_from_other_threads_wait_for_the_ui_thread) {
  std::thread([this] {
    sounder.s_snd_installed_dlgt.invoke(transceiver(L"A", 1), true, 0);
    sounder.s_snd_installed_dlgt.invoke(transceiver(L"B", 2), true, 0);
  }).join();
  EXPECT_EQ(page.find_entry(L"A"), nullptr);
  EXPECT_THAT(tabs(), IsEmpty());
  view.run_posted();
  EXPECT_THAT(tabs(), ElementsAre(L"A. 01000000", L"B. 02000000"));
  EXPECT_EQ(page.current_id(), L"A");
}

TEST_F(tab_strip, its_window_going_takes_every_transceiver_and_tab) {
  announce(transceiver(L"A", 1));
  player(true);
  announce(transceiver(L"P", 5), true, 1);
  view.close();
  EXPECT_THAT(tabs(), IsEmpty());
  EXPECT_EQ(page.find_entry(L"P"), nullptr);
  announce(transceiver(L"B", 2)); // no window: dropped
  player(false);
  EXPECT_EQ(page.find_entry(L"B"), nullptr);
}

TEST_F(tab_strip, nothing_is_heard_once_disconnected) {
  page.disconnect_delegates(&sounder, &ctrl);
  EXPECT_EQ(page.sounder_bundle(), nullptr);
  announce(transceiver(L"A", 1));
  player(false);
  EXPECT_THAT(tabs(), IsEmpty());
  EXPECT_THAT(page.hooks, IsEmpty());
  page.connect_delegates(&sounder, &ctrl);
}

} // namespace
