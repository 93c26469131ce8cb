// A whole start-up from a configuration file with the real modules of the
// program folder (sounder, NMEA and time devices, every link module, the
// English pack and the carbon theme) on a window without a screen, then the
// shutdown the application makes. Under AddressSanitizer the process's exit
// shows that nothing was left behind.
#include <gmock/gmock.h>

#include <atomic>
#include <string>
#include <vector>

#include "graphics/headless/s_gl_target_egl.h"
#include "main/main.h"
#include "shared/fourcc.h"
#include "shared/i_config.h"
#include "shared/i_device.h"
#include "shared/i_device_enum.h"
#include "shared/i_double_buffer.h"
#include "shared/i_frame_buffer_object.h"
#include "shared/i_lang_controller.h"
#include "shared/i_profile.h"
#include "shared/i_storage_packets.h"
#include "shared/i_theme_mgr.h"
#include "shared/i_unitmaster.h"
#include "shared/i_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/module_mapped.h"
#include "tests/support/poll_until.h"
#include "tests/support/program_folder.h"

using namespace s_core;
using testing::ElementsAre;

namespace {

// Module paths written both ways, as installations have them.
const char* const configuration = R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <main>
    <language module="language\english.lng"/>
    <screen fullscreen="1" fixedscreen="0" try_fbo="1"/>
  </main>
  <theme module="themes\carbon.thm">
    <settings change_syscolors="1"/>
  </theme>
  <links>
    <links_group module="links/ipwire.lci">
      <link id="LINK1" port="0" param="dst:127.0.0.1;port_send:40001;port_listen:40000;enable_listen:1;enable_send:1;"/>
    </links_group>
    <links_group module="links\comwire.lci">
      <link id="GPS" port="3" param="baud:4800;"/>
    </links_group>
    <links_group module="links/tapwire.lci">
      <link id="VPORT" port="41" param=""/>
    </links_group>
    <links_group module="links/postwire.lci">
      <link id="SLOT" port="kvr_main_test" param="tx:kvr_main_peer;"/>
    </links_group>
    <links_group module="links/plugwire.lci">
      <link id="USB" port="No such converter" param=""/>
    </links_group>
  </links>
  <devices>
    <device_group module="devices\pingnode.dev">
      <device id="DEV1">
        <link id="LINK1"/>
        <config sn="1042" type="3"/>
      </device>
    </device_group>
    <device_group module="devices/nmea.dev">
      <device id="NAV1">
        <link id="GPS"/>
        <nmea_in><sensor id="Coordinates"><GGA/><RMC/></sensor></nmea_in>
      </device>
    </device_group>
    <device_group module="devices/time.dev">
      <device id="TME1"/>
    </device_group>
  </devices>
</configuration>
)";

const char* const modules[] = {"devices/pingnode.dev", "devices/nmea.dev",   "devices/time.dev",
                               "links/ipwire.lci",     "links/comwire.lci",  "links/tapwire.lci",
                               "links/postwire.lci",   "links/plugwire.lci", "language/english.lng",
                               "themes/carbon.thm"};

struct s_window final : i_window {
  std::vector<std::pair<bool, bool>> modes;
  int set_screen_mode(bool fullscreen, bool fixedscreen) override {
    modes.emplace_back(fullscreen, fixedscreen);
    return 1;
  }
  void set_rect(const s_window_rect*) override {}
  void get_window_rect(s_window_rect*) override {}
  void get_saved_rect(s_window_rect*) override {}
  void begin_drag(bool) override {}
  void close() override {}
};

// Devices by type, each held as the application holds those it keeps.
struct s_held_devices final : s_devices::i_device_enum {
  std::vector<std::wstring> types;
  s_devices::i_device* time = nullptr;
  void on_device(const wchar_t* type, const wchar_t*, s_devices::i_device* device, int) override {
    types.emplace_back(type);
    if (std::wstring(type) == L"TIMEDEV") {
      device->add_ref();
      time = device;
    }
  }
};

struct s_time_listener final : s_proto::i_listener_event_packet {
  std::atomic<int> packets{0};
  void on_packet(s_proto::i_packet*) override { ++packets; }
};

} // namespace

TEST(main_real_startup, real_modules_start_draw_tick_and_go) {
  s_test::s_program_folder folder("main-tests");
  folder.write("configuration.xml", configuration);
  s_test::s_log_capture log;
  s_graph::s_gl_target_egl target(64, 48);

  i_main* main = create_main_object();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->init(folder.base().c_str(), folder.file_name("configuration.xml").c_str(), true))
      << log.text();
  s_proto::i_storage_packets* store = main->get_storage();
  ASSERT_NE(store, nullptr);
  const int32_t store_holders = store->ref_count();
  ASSERT_TRUE(main->init_modules()) << log.text();
  // Each of the three devices keeps the store (some in more than one part).
  EXPECT_GE(store->ref_count() - store_holders, 3);
  for (const char* line :
       {"create_configuration ... OK", "load_configuration ... OK", "create_double_buffer ... OK",
        "s_proto::s_storage_packets ... OK", "create_profile_object ... OK", "initialise_profile... OK",
        "create_lexhub... OK", "initialize_languages... OK", "create_theme_mgr... OK",
        "initialize_devices... OK", "initialize_io... OK", "links binded"})
    EXPECT_EQ(log.count(line), 1u) << line;
  // Every module loaded, every link and device made, every device bound to its link.
  for (const char* module : modules)
    EXPECT_TRUE(s_test::module_mapped(module)) << module;
  EXPECT_EQ(log.count("Loaded library"), 8u);
  for (const char* level : {"|WARNING|", "|-ERROR-|", "|!FATAL!|"})
    EXPECT_EQ(log.count_lines(level), 0u) << log.text();

  // What the application takes from the controller at start-up.
  s_window window;
  EXPECT_TRUE(main->apply_screen(&window));
  EXPECT_THAT(window.modes, ElementsAre(std::pair{true, false}));
  s_resources::i_theme_mgr* themes = main->get_theme_mgr();
  s_graph::i_double_buffer* renderer = main->get_renderer();
  s_resources::i_language* language = main->get_language();
  ASSERT_TRUE(themes && renderer && language);
  EXPECT_STREQ(language->get_text("loc_btn_ok"), L"OK");

  // The window: driver accepted, render-to-texture allowed by the file.
  ASSERT_TRUE(main->init_renderer(&target)) << log.text();
  renderer->resize(64, 48);
  EXPECT_TRUE(s_graph::is_frame_buffer_supported());
  EXPECT_NE(themes->get_bitmap(L"bmp_btn_small"), nullptr);
  themes->start_loader(renderer);
  EXPECT_TRUE(renderer->clear());
  EXPECT_TRUE(renderer->present());

  // The tick reaches the devices: the time device, told to work, publishes
  // the PC clock through the store.
  s_held_devices held;
  main->enum_devices(nullptr, &held, 5);
  EXPECT_THAT(held.types,
              testing::UnorderedElementsAre(testing::StartsWith(std::wstring(L"KTRB")), L"NMEA", L"TIMEDEV"));
  ASSERT_NE(held.time, nullptr);
  s_time_listener listener;
  store->add_listener(fourcc("TME1"), &listener, 0xFFFFFFFFu);
  EXPECT_TRUE(held.time->set_param(L"begin_work", nullptr));
  main->tick(1000);
  EXPECT_TRUE(s_test::poll_until([&] { return listener.packets > 0; }));
  store->remove_listener(fourcc("TME1"), &listener);

  // Shutdown as the application makes it: devices, store, theme, renderer,
  // language, then the controller.
  safe_release(held.time);
  safe_release(store);
  themes->done();
  safe_release(themes);
  renderer->done(&target);
  safe_release(renderer);
  safe_release(language);
  EXPECT_NO_THROW(main->release());
  for (const char* level : {"|WARNING|", "|-ERROR-|", "|!FATAL!|"})
    EXPECT_EQ(log.count_lines(level), 0u) << log.text();
  EXPECT_EQ(log.count("Unloaded library"), 8u);
  for (const char* module : modules)
    EXPECT_FALSE(s_test::module_mapped(module)) << module;
}

TEST(main_real_startup, a_missing_configuration_stops_after_the_first_step) {
  s_test::s_log_capture log;
  i_main* main = create_main_object();
  EXPECT_FALSE(main->init((s_platform::from_utf8(KVR_BIN_DIR) + L"/").c_str(), L"main-tests/none.xml", true));
  const auto ok = [&] {
    std::vector<std::string> lines;
    for (const std::string& m : log.messages())
      if (m.find("OK") != std::string::npos)
        lines.push_back(m);
    return lines;
  }();
  EXPECT_THAT(ok, ElementsAre("create_configuration ... OK"));
  EXPECT_EQ(main->get_renderer(), nullptr);
  main->release();
}
