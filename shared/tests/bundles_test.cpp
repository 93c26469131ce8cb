#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"

namespace {

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_sounder;
using s_data::e_alarm_files_idx;
using s_data::s_cfg_sounder_struct;
using s_data::s_message_struct;
using ch = const i_id_trn_channel*;

// Argument types of a hub, read back from the hub template it derives from.
template <class... A> std::tuple<A...> args_of(const tpl_s_delegate<A...>*);
template <class H> using hub_args = decltype(args_of(static_cast<H*>(nullptr)));

// Every hub in bundle order with its argument types. A level is signed char, not
// plain char, which is unsigned on some targets.
#define SOUNDER_HUBS(X)                                                                                      \
  X(s_set_ranges_sounder_dlgt, ch, unsigned short)                                                           \
  X(s_set_shift_range_snd_dlgt, ch, unsigned short, unsigned char)                                           \
  X(s_set_shift_range_snd_ext_dlgt, ch, unsigned short, unsigned char)                                       \
  X(s_set_tvg_dlgt, ch, e_tvg_sd_state)                                                                      \
  X(s_set_power_dlgt, ch, e_power_state)                                                                     \
  X(s_set_fm_dlgt, ch, e_fm_state)                                                                           \
  X(s_set_filter_db_dlgt, ch, short, bool)                                                                   \
  X(s_set_scale_db_dlgt, ch, unsigned char)                                                                  \
  X(s_set_ping_filter_dlgt, ch, e_snd_filter)                                                                \
  X(s_set_view_mode_main_dlgt, ch, e_mode_view_main)                                                         \
  X(s_set_view_mode_ext_dlgt, ch, e_mode_view_ext)                                                           \
  X(s_set_ranges_trawl_dlgt, ch, bool, unsigned short)                                                       \
  X(s_set_shift_range_trawl_dlgt, ch, bool, unsigned short, unsigned char)                                   \
  X(s_set_shift_range_trawl_ext_dlgt, ch, bool, unsigned short, unsigned char)                               \
  X(s_set_trawl_mode_dlgt, ch, e_trawl_mode)                                                                 \
  X(s_set_tvg_trawl_dlgt, ch, bool, e_tvg_tr_state)                                                          \
  X(s_set_gain_trawl_dlgt, ch, bool, e_gain_trawl_state)                                                     \
  X(s_show_catch_sensor_dlgt, ch, s_catch_sensor_struct&)                                                    \
  X(s_set_cnt_gridlines_dlgt, unsigned char)                                                                 \
  X(s_set_scrollspeed_dlgt, unsigned char)                                                                   \
  X(s_set_palette_dlgt, const char*)                                                                         \
  X(s_change_ext_view_dlgt, bool)                                                                            \
  X(s_activate_ext_view_dlgt, ch, unsigned char)                                                             \
  X(s_activate_channel_dlgt, i_echo_channel*)                                                                \
  X(s_snd_installed_dlgt, const s_cfg_sounder_struct&, bool, unsigned char)                                  \
  X(s_ping_enable_dlgt, bool)                                                                                \
  X(s_external_sync_enable_dlgt, unsigned char)                                                              \
  X(s_ascope_enable_dlgt, bool)                                                                              \
  X(s_sound_alarm_enable_dlgt, bool)                                                                         \
  X(s_magnifier_trigger_dlgt, bool)                                                                          \
  X(s_em_enable_dlgt, bool)                                                                                  \
  X(s_frequency_enable_dlgt, ch, bool)                                                                       \
  X(s_set_dlt_pingrate_dlgt, int)                                                                            \
  X(s_set_range_pingrate_dlgt, int)                                                                          \
  X(s_set_history_packets_dlgt, ch, std::uint64_t)                                                           \
  X(s_set_12db_dlgt, ch, e_12db_state)                                                                       \
  X(s_set_gain_dlgt, ch, unsigned char, bool)                                                                \
  X(s_set_velocity_dlgt, double)                                                                             \
  X(s_set_depth_out_channel_dlgt, ch, unsigned char)                                                         \
  X(s_enable_search_ground_dlgt, ch, bool)                                                                   \
  X(s_set_type_search_ground_dlgt, ch, e_type_search, signed char)                                           \
  X(s_enable_depth_alarm_snd_dlgt, ch, int)                                                                  \
  X(s_enable_depth_alarm_ts_dlgt, ch, int, int)                                                              \
  X(s_enable_danger_depth_alarm_snd_dlgt, ch, int)                                                           \
  X(s_set_alarm_filename_dlgt, ch, e_alarm_files_idx, const wchar_t*)                                        \
  X(s_play_sound_alarm_dlgt, ch, e_alarm_files_idx)                                                          \
  X(s_set_palette_gain_dlgt, ch, signed char, bool)

#define CONTROL_HUBS(X)                                                                                      \
  X(s_vactive_tab_num_dlgt, unsigned char, bool)                                                             \
  X(s_chg_theme_dlgt, unsigned char, bool)                                                                   \
  X(s_settings_dlgt, bool)                                                                                   \
  X(s_listfiles_dlgt, bool)                                                                                  \
  X(s_screenshots_dlgt, unsigned char)                                                                       \
  X(s_profile_dlgt, unsigned char)                                                                           \
  X(s_save_curr_profile_dlgt, const wchar_t*, const wchar_t*)                                                \
  X(s_ctrlpanel_pos_dlgt, bool, unsigned char)                                                               \
  X(s_movemainwnd_dlgt, bool)                                                                                \
  X(s_exit_dlgt, bool)                                                                                       \
  X(s_player_enable_dlgt, bool)                                                                              \
  X(s_set_player_speed_dlgt, int)                                                                            \
  X(s_choosed_file_dlgt, const wchar_t*)                                                                     \
  X(s_begin_play_file_dlgt, bool)                                                                            \
  X(s_pause_play_file_dlgt, bool)                                                                            \
  X(s_stop_play_file_dlgt, bool)                                                                             \
  X(s_side_play_file_dlgt, bool)                                                                             \
  X(s_repite_play_file_dlgt, bool)                                                                           \
  X(s_recorder_set_type_record_dlgt, e_type_record, unsigned char)                                           \
  X(s_recorder_enable_type_sample_dlgt, const wchar_t*, unsigned char)                                       \
  X(s_view_nav_blocks_dlgt, const s_nav_blocks_struct&)                                                      \
  X(s_view_snd_blocks_dlgt, const s_snd_blocks_struct&)                                                      \
  X(s_view_tw_blocks_dlgt, const s_trawl_blocks_struct&)                                                     \
  X(s_view_trn_blocks_dlgt, const s_trn_blocks_struct&)                                                      \
  X(s_set_default_settings_dlgt, unsigned char)                                                              \
  X(s_message_dlgt, const s_message_struct&)                                                                 \
  X(s_recorder_sample_available_dlgt, const wchar_t*, bool)

#define CHECK_SOUNDER_ARGS(name, ...)                                                                        \
  static_assert(std::is_same_v<hub_args<decltype(s_gui_sounder_delegates::name)>, std::tuple<__VA_ARGS__>>,  \
                #name);
#define CHECK_CONTROL_ARGS(name, ...)                                                                        \
  static_assert(std::is_same_v<hub_args<decltype(s_gui_ctrl_delegates::name)>, std::tuple<__VA_ARGS__>>,     \
                #name);
SOUNDER_HUBS(CHECK_SOUNDER_ARGS)
CONTROL_HUBS(CHECK_CONTROL_ARGS)

#define HUB_ADDRESS(name, ...) reinterpret_cast<const char*>(&bundle.name),

// Hubs follow one another in the table's order with nothing in between.
template <class B> void expect_layout(const B& bundle, const std::vector<const char*>& hubs, size_t count) {
  using any_hub = tpl_s_delegate1<int>;
  ASSERT_EQ(hubs.size(), count);
  EXPECT_EQ(sizeof(B), count * sizeof(any_hub));
  EXPECT_EQ(hubs.front(), reinterpret_cast<const char*>(&bundle));
  for (size_t i = 1; i < hubs.size(); ++i)
    EXPECT_EQ(hubs[i] - hubs[i - 1], static_cast<std::ptrdiff_t>(sizeof(any_hub))) << "hub " << i;
}

TEST(Bundles, HubsInTableOrder) {
  {
    s_gui_sounder_delegates bundle;
    expect_layout(bundle, {SOUNDER_HUBS(HUB_ADDRESS)}, 47);
  }
  {
    s_gui_ctrl_delegates bundle;
    expect_layout(bundle, {CONTROL_HUBS(HUB_ADDRESS)}, 27);
  }
}

// What a settings page does with the bundles: subscribe in connect_delegates,
// fire on operator input, remove everything in disconnect_delegates.
class s_fake_page {
public:
  explicit s_fake_page(std::vector<std::string>& log) : m_log(log) {}

  void connect_delegates(s_gui_sounder_delegates* snd, s_gui_ctrl_delegates* ctrl) {
    snd->s_set_power_dlgt.add(new tpl_s_methode_delegate_object(this, &s_fake_page::on_power));
    snd->s_set_type_search_ground_dlgt.add(new tpl_s_methode_delegate_object(this, &s_fake_page::on_search));
    ctrl->s_view_nav_blocks_dlgt.add(new tpl_s_methode_delegate_object(this, &s_fake_page::on_nav_blocks));
  }

  void disconnect_delegates(s_gui_sounder_delegates* snd, s_gui_ctrl_delegates* ctrl) {
    EXPECT_TRUE(snd->s_set_power_dlgt.remove(this, &s_fake_page::on_power));
    EXPECT_TRUE(snd->s_set_type_search_ground_dlgt.remove(this, &s_fake_page::on_search));
    EXPECT_TRUE(ctrl->s_view_nav_blocks_dlgt.remove(this, &s_fake_page::on_nav_blocks));
  }

  // The channel is valid only during the call: keep a copy.
  std::unique_ptr<s_id_trn_channel> last_channel;

private:
  void on_power(ch channel, e_power_state state) {
    last_channel = std::make_unique<s_id_trn_channel>(channel->get_device_id(), channel->get_channel());
    m_log.push_back("page power " + std::to_string(static_cast<int>(state)));
  }
  void on_search(ch, e_type_search type, signed char level) {
    m_log.push_back("page search " + std::to_string(static_cast<int>(type)) + " " + std::to_string(level));
  }
  void on_nav_blocks(const s_nav_blocks_struct& blocks) {
    m_log.push_back(std::string("page nav ") + (blocks.heading ? "heading" : "-"));
  }

  std::vector<std::string>& m_log;
};

struct s_fake_application {
  void on_power(ch, e_power_state) { log.push_back("app power"); }
  std::vector<std::string> log;
};

TEST(Bundles, PageConnectsFiresAndDisconnects) {
  s_fake_application app;
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  snd.s_set_power_dlgt.add(new tpl_s_methode_delegate_object(&app, &s_fake_application::on_power));
  s_fake_page page(app.log);
  page.connect_delegates(&snd, &ctrl);

  {
    s_id_trn_channel channel(L"KTRB1", 1);
    snd.s_set_power_dlgt.invoke(&channel, e_power_state::maximum);
  }
  ASSERT_TRUE(page.last_channel);
  EXPECT_TRUE(page.last_channel->is_equal(L"KTRB1", 1));
  snd.s_set_type_search_ground_dlgt.invoke(nullptr, e_type_search::by_level, -30);
  s_nav_blocks_struct blocks;
  blocks.heading = true;
  ctrl.s_view_nav_blocks_dlgt.invoke(blocks);
  // The application subscribed first, so it hears every event first.
  EXPECT_EQ(app.log,
            (std::vector<std::string>{"app power", "page power 2", "page search 1 -30", "page nav heading"}));

  page.disconnect_delegates(&snd, &ctrl);
  app.log.clear();
  s_id_trn_channel channel(L"KTRB1", 0);
  snd.s_set_power_dlgt.invoke(&channel, e_power_state::minimum);
  snd.s_set_type_search_ground_dlgt.invoke(&channel, e_type_search::adaptive, 0);
  ctrl.s_view_nav_blocks_dlgt.invoke(blocks);
  EXPECT_EQ(app.log, std::vector<std::string>{"app power"});
}

TEST(Bundles, DestroyedWithSubscribersFreesThem) {
  std::vector<std::string> log;
  s_fake_page page(log);
  auto snd = std::make_unique<s_gui_sounder_delegates>();
  auto ctrl = std::make_unique<s_gui_ctrl_delegates>();
  page.connect_delegates(snd.get(), ctrl.get());
  page.connect_delegates(snd.get(), ctrl.get());
  // Gone without a disconnect: LeakSanitizer fails the run if a subscriber stays.
  snd.reset();
  ctrl.reset();
  EXPECT_TRUE(log.empty());
}

} // namespace
