// The application with the panel library's panels and the real packet store,
// whose dispatcher delivers on a thread of its own: what the operator sees of
// a transceiver that stops sending, and the events that other threads raise
// while the player mode makes the frequency panels again (CI runs the suite
// under ThreadSanitizer too, where a hub rewritten under a firing is a race).
#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

#include "devices/pingnode/echo_restore_table.h"
#include "graphics/tests/fake_gl_target.h"
#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/panels/s_gui_sounder_panel.h"
#include "panelset/panels/s_gui_title_panel.h"
#include "panelset/tests/echogram/fake_textures.h"
#include "tests/support/echo_synth.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/tests/app/app_fixture.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// Echogram textures without GL: the recording surface draws.
s_fake_textures& textures() {
  static s_fake_textures made;
  return made;
}
s_gui::i_gui_sounder_panel* sounder_panel_without_gl() {
  return new (std::nothrow) s_gui::s_gui_sounder_panel(textures().factory());
}
s_gui::s_panel_factories live_panels() {
  s_gui::s_panel_factories f = s_gui::library_panel_factories();
  f.sounder_panel = sounder_panel_without_gl;
  return f;
}

// A line of a transceiver with a hard bottom at `bottom_m`.
s_data::s_sounder_struct echo_line(const wchar_t* device, uint32_t ping, double bottom_m = 30) {
  s_synth_line scene;
  scene.range_m = 60;
  scene.bottom_m = bottom_m;
  scene.hardness = 0.9;
  s_sounder::s_table_restore_echodata table;
  table.assign(s_devices::s_ktrb_network::echo_restore_rows, s_devices::s_ktrb_network::echo_restore_table);
  s_data::s_sounder_struct line;
  fill_echo_payload(s_echo_synth(3).line(scene, ping), table, line);
  line.source_id = device;
  return line;
}

// Counts the packets it is given.
class s_line_count final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet*) override { ++count; }
  std::atomic<uint32_t> count{0};
};

class live_app : public app_fixture {
protected:
  void start_live(std::vector<s_fake_unitmaster::s_item> devices) {
    install_dialogs();
    make_live(live_panels());
    ASSERT_TRUE(app->init(L"configuration.xml", &window, false));
    main->language->texts["loc_alarm_no_connected"] = L"No conn";
    main->language->texts["title_big"] = L"KVR-700F";
    main->language->texts["loc_wait_sharing_server"] = L"Waiting for a sharing server";
    main->language->texts["loc_sharing_served_title"] = L"Sharing server %s";
    main->language->texts["loc_sharing_no_lines"] = L"%s: no echo lines";
    main->unitmaster->devices = std::move(devices);
    ASSERT_TRUE(app->set_hwnd(nullptr));
    app->on_size(1000, 700);
    app->on_timer(true);
    // The store hands a line to this counter after the panels, which
    // subscribed first.
    for (uint8_t channel : {0, 1})
      store().add_listener(s_proto::packet_type::sc1(channel).code, &m_delivered, 0xFFFFFFFFu);
  }
  // The application's end, the line counter first.
  void finish() {
    for (uint8_t channel : {0, 1})
      store().remove_listener(s_proto::packet_type::sc1(channel).code, &m_delivered);
    app->done();
  }
  // Lines of KTRB1 on both channels, each pair waited for: the store hands
  // channel 0 over before channel 1, so a line still on its way would reach
  // the manager after what the test does next (a silence, a lost server);
  // the second of a pair is also what asks for the redraw.
  void lines(int count, double bottom_m = 30) {
    for (int i = 0; i < count; ++i, ++m_ping) {
      for (uint8_t channel : {0, 1})
        store().put_data(s_proto::packet_type::sc1(channel), echo_line(L"KTRB1", m_ping, bottom_m),
                         int32_t(m_ping));
      EXPECT_TRUE(poll_until([&] { return m_delivered.count.load() >= 2 * (m_ping + 1); }, 30000))
          << "line " << m_ping << " was not delivered on both channels";
    }
  }
  static bool depth_shown(s_gui::s_gui_sounder_freq_panel* p) { return p->depth_payload().depth > 0; }
  static bool no_connection(s_gui::s_gui_sounder_freq_panel* p) { return p->alarm_banner()->shown_id() == 3; }

  s_line_count m_delivered;
  uint32_t m_ping = 0;
  s_proto::i_storage_packets& store() { return *main->live_store; }
  // The frequency panel of a channel of the transceiver.
  s_gui::s_gui_sounder_freq_panel* freq_panel(const wchar_t* device, int channel) {
    auto* sounder = dynamic_cast<s_gui::s_gui_sounder_panel*>(app->screen().sounder);
    if (!sounder)
      return nullptr;
    for (const auto& entry : sounder->panels())
      if (entry.channel && entry.channel->get_channel() == channel &&
          std::wstring(entry.channel->get_device_id()) == device)
        return dynamic_cast<s_gui::s_gui_sounder_freq_panel*>(entry.panel);
    return nullptr;
  }
  // The UI thread's drawing ticks, until `done` holds.
  bool ticks_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    return poll_until(
        [&] {
          app->on_timer(true);
          return done();
        },
        timeout_ms);
  }
};

} // namespace

// A transceiver that stops sending: within the liveness window its panels
// show "No conn" and no depth, the log says so once; when lines come again
// both go. The housekeeping seconds are the manager's ticks, given here.
TEST_F(live_app, a_lost_transceiver_shows_no_connection_and_no_depth_until_lines_return) {
  s_device_journal devices;
  auto* sounder = new s_fake_sounder(devices, L"KTRB1");
  start_live({{L"KTRBn", L"KTRB1", sounder}});
  s_gui::s_gui_sounder_freq_panel* hf = freq_panel(L"KTRB1", 1);
  s_gui::s_gui_sounder_freq_panel* lf = freq_panel(L"KTRB1", 0);
  ASSERT_TRUE(hf && lf);
  s_log_capture log;
  // Pinging, the transceiver reports and sends on both channels.
  app->sounder_bundle().s_ping_enable_dlgt.invoke(true);
  store().put_data(s_proto::packet_type::cfs1, sounder->config, 0);
  // Not connected until it reports.
  EXPECT_EQ(hf->alarm_banner()->shown_id(), 3);
  ASSERT_TRUE(ticks_until(
      [&] { return hf->alarm_banner()->shown_id() == -1 && lf->alarm_banner()->shown_id() == -1; }));

  // Lines until the bottom search shows a depth on both panels.
  ASSERT_TRUE(ticks_until([&] {
    lines(1);
    return depth_shown(hf) && depth_shown(lf);
  }));

  // A second of lines between ticks, for longer than a check window.
  for (int second = 0; second < 25; ++second) {
    lines(3);
    app->manager().tick();
  }
  app->on_timer(true);
  EXPECT_EQ(app->manager().get_installed_sounder(0).online, 1) << log.text();

  // Silent: lost within two check windows.
  int seconds = 0;
  while (app->manager().get_installed_sounder(0).online && seconds < 20) {
    app->manager().tick();
    ++seconds;
  }
  EXPECT_EQ(app->manager().get_installed_sounder(0).online, 0);
  EXPECT_LE(seconds, 20);
  ASSERT_TRUE(ticks_until(
      [&] { return hf->alarm_banner()->shown_id() >= 0 && lf->alarm_banner()->shown_id() >= 0; }));
  for (s_gui::s_gui_sounder_freq_panel* p : {hf, lf}) {
    EXPECT_EQ(s_platform::to_utf8(p->alarm_banner()->text()), "No conn");
    EXPECT_EQ(p->depth_payload().depth, 0);
    EXPECT_EQ(p->main_view()->depth_digits()->depth(), 0) << "the digits show no depth";
  }
  EXPECT_EQ(log.count_lines("|WARNING|\tTransceiver 'KTRB1'"), 1u) << log.text();

  // Lines again: the banner goes and a depth comes back.
  ASSERT_TRUE(ticks_until([&] {
    lines(1);
    return hf->alarm_banner()->shown_id() == -1 && lf->alarm_banner()->shown_id() == -1 && depth_shown(hf) &&
           depth_shown(lf);
  }));
  EXPECT_EQ(app->manager().get_installed_sounder(0).online, 1);
  EXPECT_EQ(log.count_lines("| INFO  |\tTransceiver 'KTRB1' (sn 1005) is back"), 1u) << log.text();
  finish();
  sounder->release();
}

// A sharing station's transceivers may connect before it has a role only
// where their answer gives it the role (forced start): they must answer
// before any server takes it as a client. The control comes with the role.
class role_connect_app : public live_app {
protected:
  void starts_with(bool serves_own) {
    s_device_journal devices;
    auto* sounder = new s_fake_sounder(devices, L"KTRB1");
    auto* sharing = new s_test_device(devices, "SHR");
    sharing->flags[L"serves_own_sounders"] = serves_own;
    start_live({{L"KTRBn", L"KTRB1", sounder}, {L"RIDIVI", L"SHR", sharing}});
    const std::vector<std::string> asked = devices.lines();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "KTRB1 set_can_connect bool 1"), serves_own ? 1 : 0);
    EXPECT_FALSE(app->manager().get_local_control()) << "no role yet";
    EXPECT_EQ(app->manager().get_can_connect(), serves_own);
    app->events().on_device_event(L"SHR", L"ridivi_server_started", nullptr);
    EXPECT_TRUE(ticks_until([&] { return app->manager().get_local_control(); }))
        << "the role brings the control";
    EXPECT_TRUE(app->manager().get_can_connect());
    finish();
    sounder->release();
    sharing->release();
  }
};

TEST_F(role_connect_app, a_forced_station_lets_its_transceivers_answer_before_it_has_a_role) {
  starts_with(true);
}

TEST_F(role_connect_app, another_sharing_station_connects_them_with_the_role_only) {
  starts_with(false);
}

// A station forced to serve that became another's client while its own
// transceivers were off: the server's reports of transceivers with the same
// ids, and its lines, tell the sharing device nothing; its own transceivers
// saying who they are on its own links, whenever that is, tell it at the
// next tick, and their loss tells it again.
TEST_F(role_connect_app, a_forced_clients_own_transceivers_answering_later_are_told_at_the_next_tick) {
  s_device_journal devices;
  auto* sounder = new s_fake_sounder(devices, L"KTRB1");
  auto* sharing = new s_test_device(devices, "SHR");
  sharing->flags[L"serves_own_sounders"] = true;
  start_live({{L"KTRBn", L"KTRB1", sounder}, {L"RIDIVI", L"SHR", sharing}});
  const auto told = [&](bool own) {
    const std::vector<std::string> asked = devices.lines();
    return std::count(asked.begin(), asked.end(), std::string("SHR own_sounders bool ") + (own ? "1" : "0"));
  };
  app->events().on_device_event(L"SHR", L"ridivi_client_started", nullptr);
  app->events().on_device_event(L"SHR", L"ridivi_client_connected", nullptr);
  store().put_data(s_proto::packet_type::cfs1, sounder->config, 0); // the server's report
  ASSERT_TRUE(ticks_until([&] { return app->manager().get_installed_sounder(0).online != 0; }));
  for (int i = 0; i < 3; ++i) {
    lines(1);
    app->on_timer(true);
  }
  EXPECT_EQ(told(true), 0) << "the server's transceiver is not the station's own";

  sounder->identified = true;
  EXPECT_TRUE(ticks_until([&] { return told(true) == 1; })) << "its own answer, told while a client";
  sounder->identified = false;
  EXPECT_TRUE(ticks_until([&] { return told(false) >= 1; })) << "and its loss";
  finish();
  sounder->release();
  sharing->release();
}

// A client station: its transceivers are the server's, no report of them
// ever comes, its lines come through the sharing device. It says it waits
// for a server; the server's lines take "No conn" away; the server's lines
// stopping and the connection lost each show the panels lost (no depth),
// and lines bring them back.
TEST_F(live_app, a_client_station_follows_its_servers_lines) {
  s_device_journal devices;
  auto* sounder = new s_fake_sounder(devices, L"KTRB1");
  auto* sharing = new s_test_device(devices, "SHR");
  s_log_capture log;
  start_live({{L"KTRBn", L"KTRB1", sounder}, {L"RIDIVI", L"SHR", sharing}});
  s_gui::s_gui_sounder_freq_panel* hf = freq_panel(L"KTRB1", 1);
  s_gui::s_gui_sounder_freq_panel* lf = freq_panel(L"KTRB1", 0);
  auto* title = dynamic_cast<s_gui::s_gui_title_panel*>(app->screen().title);
  ASSERT_TRUE(hf && lf && title);
  const auto title_text = [&] { return s_platform::to_utf8(title->label().text()); };
  EXPECT_EQ(title_text(), "Waiting for a sharing server");
  EXPECT_EQ(log.count_lines("| INFO  |\tWaiting for a sharing server"), 1u) << log.text();
  EXPECT_FALSE(app->manager().get_local_control());
  EXPECT_TRUE(no_connection(hf) && no_connection(lf));

  app->events().on_device_event(L"SHR", L"ridivi_client_started", nullptr);
  app->events().on_device_event(L"SHR", L"ridivi_client_connected", nullptr);
  ASSERT_TRUE(ticks_until([&] { return title_text() == "KVR-700F"; }));
  ASSERT_TRUE(ticks_until([&] {
    lines(1);
    return !no_connection(hf) && !no_connection(lf) && depth_shown(hf) && depth_shown(lf);
  })) << "the server's lines bring the panels online";
  EXPECT_EQ(log.count_lines("| INFO  |\tTransceiver 'KTRB1' (sn 1005): echo lines arrive"), 1u) << log.text();

  // The server's transceiver falls silent: lost within two check windows,
  // as a local one is, though this station's ping button is off.
  for (int second = 0; second < 25; ++second) {
    lines(3);
    app->manager().tick();
  }
  int seconds = 0;
  while (app->manager().get_installed_sounder(0).online && seconds < 20) {
    app->manager().tick();
    ++seconds;
  }
  EXPECT_LE(seconds, 20);
  ASSERT_TRUE(ticks_until([&] { return no_connection(hf) && no_connection(lf); }));
  EXPECT_EQ(hf->depth_payload().depth, 0);
  EXPECT_EQ(lf->depth_payload().depth, 0);
  ASSERT_TRUE(ticks_until([&] {
    lines(1);
    return !no_connection(hf) && !no_connection(lf) && depth_shown(hf) && depth_shown(lf);
  }));

  // The connection goes: lost at once, said, and waiting again.
  app->events().on_device_event(L"SHR", L"ridivi_client_stopped", nullptr);
  ASSERT_TRUE(ticks_until([&] { return no_connection(hf) && no_connection(lf); }));
  EXPECT_EQ(hf->depth_payload().depth, 0);
  EXPECT_EQ(title_text(), "Waiting for a sharing server");
  EXPECT_EQ(log.count_lines("|WARNING|\tTransceiver 'KTRB1' (sn 1005) is lost: the connection to the sharing "
                            "server is lost"),
            1u)
      << log.text();
  app->events().on_device_event(L"SHR", L"ridivi_client_started", nullptr);
  app->events().on_device_event(L"SHR", L"ridivi_client_connected", nullptr);
  ASSERT_TRUE(ticks_until([&] {
    lines(1);
    return title_text() == "KVR-700F" && !no_connection(hf) && !no_connection(lf) && depth_shown(hf) &&
           depth_shown(lf);
  }));
  EXPECT_EQ(log.count_lines("| INFO  |\tConnected to a sharing server"), 2u) << log.text();

  // Named by its device, the server is named in the title, which says so
  // in its place while no echo lines come.
  s_variant server;
  server.set_wstring(L"192.0.2.1");
  app->events().on_device_event(L"SHR", L"ridivi_client_connected", &server);
  ASSERT_TRUE(ticks_until([&] { return title_text() == "Sharing server 192.0.2.1"; })) << title_text();
  app->events().on_device_event(L"SHR", L"ridivi_client_no_lines", &server);
  ASSERT_TRUE(ticks_until([&] { return title_text() == "192.0.2.1: no echo lines"; })) << title_text();
  app->events().on_device_event(L"SHR", L"ridivi_client_lines", &server);
  ASSERT_TRUE(ticks_until([&] { return title_text() == "Sharing server 192.0.2.1"; })) << title_text();
  finish();
  sounder->release();
  sharing->release();
}

// A client station configured for one transceiver whose server shares
// three: the notice and the log name the two it does not show, each once,
// as they are first heard; the one it shows is not named, and lines that
// come while it is served by none are nobody's to name.
TEST_F(live_app, a_client_names_its_servers_transceivers_it_does_not_show) {
  s_device_journal devices;
  auto* sounder = new s_fake_sounder(devices, L"KTRB1");
  auto* sharing = new s_test_device(devices, "SHR");
  s_log_capture log;
  start_live({{L"KTRBn", L"KTRB1", sounder}, {L"RIDIVI", L"SHR", sharing}});
  const auto named = [&](const std::string& names) {
    return log.count_lines(
        "| INFO  |\tNetwork sharing: the server 192.0.2.1 shares transceivers this station "
        "is not configured for: " +
        names);
  };
  // Trawl lines, each waited for: the store hands the families over apart.
  s_line_count trawls;
  store().add_listener(s_proto::packet_type::tc1(0).code, &trawls, s_proto::packet_type::any_channel);
  const auto trawl_line = [&](const wchar_t* device) {
    s_data::s_trawl_struct line;
    line.source_id = device;
    line.samples.resize(100, 100);
    const uint32_t before = trawls.count.load();
    store().put_data(s_proto::packet_type::tc1(0), line, 0);
    EXPECT_TRUE(poll_until([&] { return trawls.count.load() > before; }, 30000));
  };
  s_variant server;
  server.set_wstring(L"192.0.2.1");
  app->events().on_device_event(L"SHR", L"ridivi_client_started", nullptr);
  app->events().on_device_event(L"SHR", L"ridivi_client_connected", &server);
  ASSERT_TRUE(ticks_until([&] {
    lines(1);
    store().put_data(s_proto::packet_type::sc1(1), echo_line(L"KTRB3", m_ping), 0);
    return named("KTRB3") == 1;
  })) << log.text();
  ASSERT_TRUE(ticks_until([&] {
    trawl_line(L"KTRB4");
    store().put_data(s_proto::packet_type::sc1(1), echo_line(L"KTRB3", m_ping), 0);
    lines(1);
    return named("KTRB3, KTRB4") == 1;
  })) << log.text();

  // Served by none, then again by the same server: its transceivers are
  // not told again, and those that came between are nobody's.
  app->events().on_device_event(L"SHR", L"ridivi_client_stopped", nullptr);
  ASSERT_TRUE(ticks_until([&] { return log.count_lines("| INFO  |\tWaiting for a sharing server") == 2; }))
      << log.text();
  trawl_line(L"KTRB5");
  app->events().on_device_event(L"SHR", L"ridivi_client_started", nullptr);
  app->events().on_device_event(L"SHR", L"ridivi_client_connected", &server);
  for (int i = 0; i < 5; ++i) {
    store().put_data(s_proto::packet_type::sc1(1), echo_line(L"KTRB3", m_ping), 0);
    trawl_line(L"KTRB4");
    lines(1);
    app->on_timer(true);
  }
  EXPECT_EQ(named("KTRB3"), 2u) << "one line for each set\n" << log.text();
  EXPECT_EQ(named("KTRB3, KTRB4"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("KTRB5"), 0u) << log.text();
  store().remove_listener(s_proto::packet_type::tc1(0).code, &trawls);
  finish();
  sounder->release();
  sharing->release();
}

namespace {

// A button as a panel passes it: its checked state after the click.
using s_pressed = s_clicked_button;

} // namespace

// Reports and messages come on the store's dispatcher and losses on the
// housekeeping thread while the operator goes in and out of the player,
// which makes the frequency panels again on the UI thread: the panels hear
// of them there, and each mode ends with its own panels.
TEST_F(live_app, reports_messages_and_losses_while_the_player_goes_on_and_off) {
  s_device_journal devices;
  auto* sounder = new s_fake_sounder(devices, L"KTRB1");
  auto* player = new s_test_device(devices, "PLAY");
  player->accepts_file = true;
  start_live({{L"KTRBn", L"KTRB1", sounder}, {L"PLAYER", L"PLAY", player}});
  s_log_capture log;
  std::atomic<bool> stop{false};
  std::atomic<int> reports{0};
  std::thread dispatcher_feed([&] {
    s_data::s_message_struct message;
    message.flags = s_data::s_message_struct::condition_report;
    for (int i = 0; !stop.load(); ++i) {
      // Reports for a while (each restarts the liveness cycle), then a
      // silence long enough for the sounder to be lost.
      if (i % 60 < 30) {
        store().put_data(s_proto::packet_type::cfs1, sounder->config, 0);
        ++reports;
      }
      store().put_data(s_proto::packet_type::mes1, message, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::thread housekeeping([&] {
    while (!stop.load()) {
      app->manager().tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  s_pressed down(true), up(false);
  const auto ui_for = [&](int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      app->on_timer(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  EXPECT_TRUE(poll_until([&] { return reports.load() > 0; }));
  for (int round = 0; round < 6; ++round) {
    // The operator pings, then opens the player list and chooses a file.
    app->sounder_bundle().s_ping_enable_dlgt.invoke(true);
    ui_for(60);
    app->on_button(&down, 21);
    app->ctrl_bundle().s_listfiles_dlgt.invoke(true);
    app->ctrl_bundle().s_choosed_file_dlgt.invoke(L"/records/a.kvr");
    EXPECT_EQ(app->manager().get_work_mode(), s_echosounder_mgr::work_mode_player) << round;
    ui_for(60);
    app->on_button(&up, 21);
    EXPECT_EQ(app->manager().get_work_mode(), s_echosounder_mgr::work_mode_live) << round;
  }
  ui_for(60);
  stop = true;
  dispatcher_feed.join();
  housekeeping.join();
  app->on_timer(true);
  EXPECT_GT(log.count("Transceiver 'KTRB1' (sn 1005) is lost"), 0u) << "losses came in between";
  // Live again: the installed transceiver's two panels.
  EXPECT_NE(freq_panel(L"KTRB1", 0), nullptr);
  EXPECT_NE(freq_panel(L"KTRB1", 1), nullptr);
  finish();
  sounder->release();
  player->release();
}

namespace {

// The drawing ticks of `seconds` of a transceiver pinging ten times a
// second, on the fake clock: a tick every 5 ms, a line on both channels
// every 100 ms, each line taken in by the panels (its history event) before
// any tick runs. Counts the frames drawn and the ticks asked for at a time.
struct s_paced_run {
  size_t lines = 0;
  size_t histories = 0;
  size_t frames = 0;
  size_t frames_at_next_tick = 0; // lines whose next tick drew a frame
  size_t timed_asks = 0;
};

class paced_app : public live_app {
protected:
  struct s_histories {
    std::atomic<size_t> count{0};
    void on_history(const s_gui::i_id_trn_channel*, uint64_t) { ++count; }
  };
  // Online and pinging, with the GL target's renderer text.
  void start_pinging(const char* renderer) {
    m_target.renderer_text = renderer;
    drawing.target = &m_target;
    drawing.now = std::chrono::steady_clock::now();
    m_sounder = new s_fake_sounder(m_devices, L"KTRB1");
    start_live({{L"KTRBn", L"KTRB1", m_sounder}});
    hook(app->sounder_bundle().s_set_history_packets_dlgt, &m_histories, &s_histories::on_history, true);
    app->sounder_bundle().s_ping_enable_dlgt.invoke(true);
    store().put_data(s_proto::packet_type::cfs1, m_sounder->config, 0);
    ASSERT_TRUE(ticks_until([&] { return app->manager().get_installed_sounder(0).online == 1; }));
    // The frames of the window's first second (its size settling) are over.
    ASSERT_TRUE(poll_until([&] { return !tick(); }, 10000));
  }
  void TearDown() override {
    if (app) {
      hook(app->sounder_bundle().s_set_history_packets_dlgt, &m_histories, &s_histories::on_history, false);
      finish();
      app->release();
      app = nullptr;
    }
    if (m_sounder)
      m_sounder->release();
    live_app::TearDown();
  }
  // One drawing tick 5 ms after the last; whether it drew a frame.
  bool tick() {
    *drawing.now += std::chrono::milliseconds(5);
    const size_t before = main->renderer->count(s_test::e_surface_op::present);
    app->on_timer(true);
    return main->renderer->count(s_test::e_surface_op::present) > before;
  }
  // `with_line` runs before each line is sent; it gives the line's bottom.
  s_paced_run run(
      int seconds, const std::function<double()>& with_line = [] { return 30.0; }) {
    s_paced_run r;
    const size_t histories = m_histories.count;
    const size_t asks = drawing.timed_asks.size();
    for (int step = 0; step < seconds * 200; ++step) {
      const bool line = step % 20 == 0;
      if (line) {
        lines(1, with_line());
        ++r.lines;
      }
      const bool drew = tick();
      r.frames += drew;
      r.frames_at_next_tick += line && drew;
    }
    r.histories = m_histories.count - histories;
    r.timed_asks = drawing.timed_asks.size() - asks;
    return r;
  }

  s_test::s_fake_gl_target m_target;
  s_device_journal m_devices;
  s_fake_sounder* m_sounder = nullptr;
  s_histories m_histories;
};

} // namespace

// On a software rasteriser the frames that echo lines alone ask for come at
// most five a second, each drawing the lines that came since the last, and
// a tick is asked for when the held lines are due; the panels take every
// line in as it comes, so the transceiver's rate never waits for a frame.
// Input is drawn at its tick while lines wait.
TEST_F(paced_app, echo_frames_are_paced_on_a_software_rasteriser_and_input_is_not_held_back) {
  start_pinging("llvmpipe (LLVM 15.0.6, 256 bits)");
  const s_paced_run r = run(3);
  EXPECT_EQ(r.histories, 2 * r.lines) << "every line of both channels is in the views at once";
  // A frame or two of the housekeeping second's changes (the clock) aside.
  EXPECT_LE(r.frames, 3u * 5 + 3);
  EXPECT_GE(r.frames, 3u * 5 - 2) << "no line waits longer than a frame period";
  EXPECT_GT(r.timed_asks, 0u);
  for (const auto& wait : drawing.timed_asks)
    EXPECT_LE(wait, std::chrono::milliseconds(200));

  // Just after an echo frame: a line waits, the pointer moves over the
  // echogram (its cursor line) and is drawn at the next tick.
  while (!tick()) {
  }
  lines(1);
  EXPECT_FALSE(tick()) << "the line waits";
  app->on_mouse_move(500, 350);
  EXPECT_TRUE(tick()) << "input is not held back";
}

// A transceiver sends its water temperature with every line, and the depth
// found changes from line to line: neither adds a frame between the paced
// echo frames. The depth digits are drawn in the echo frames, each with the
// depth of the last line it draws.
TEST_F(paced_app, readings_that_come_with_each_line_add_no_frame_between_paced_echo_frames) {
  start_pinging("llvmpipe (LLVM 15.0.6, 256 bits)");
  s_gui::s_gui_sounder_freq_panel* panel = freq_panel(L"KTRB1", 0);
  ASSERT_NE(panel, nullptr);
  s_data::s_temperature_struct water;
  water.source_id = L"KTRB1";
  water.source_kind = 1;
  water.temperature = 8.64;
  s_line_count temperatures;
  store().add_listener(s_proto::packet_type::tpw1.code, &temperatures, 0xFFFFFFFFu);
  int n = 0;
  const s_paced_run r = run(3, [&] {
    store().put_data(s_proto::packet_type::tpw1, water, 0);
    EXPECT_TRUE(poll_until([&] { return temperatures.count.load() >= uint32_t(n + 1); }, 30000));
    return 20.0 + (n++ % 2) * 10;
  });
  store().remove_listener(s_proto::packet_type::tpw1.code, &temperatures);
  EXPECT_EQ(r.histories, 2 * r.lines);
  EXPECT_LE(r.frames, 3u * 5 + 3) << "only the paced echo frames and the clock's";
  EXPECT_GE(r.frames, 3u * 5 - 2);
  // A line of another depth: the next frame draws it with its depth.
  const double before = panel->depth_payload().depth;
  lines(1, before < 25 ? 30 : 20);
  ASSERT_TRUE(poll_until([&] { return std::abs(panel->depth_payload().depth - before) > 5; }, 10000));
  while (!tick()) {
  }
  EXPECT_NEAR(panel->main_view()->depth_digits()->depth(), panel->depth_payload().depth, 1e-9);
}

// The drawing figures tell a watcher when what it waits for is on the
// screen: a tick is settled only when no line waits for its paced frame and
// no repaint is asked for, and a window uncovered is drawn whole.
TEST_F(paced_app, a_tick_is_settled_once_nothing_waits_to_be_drawn) {
  const std::string figures = (m_root / "figures.txt").string();
  ::setenv(s_app::s_frame_stats::variable, figures.c_str(), 1);
  start_pinging("llvmpipe (LLVM 15.0.6, 256 bits)");
  ::unsetenv(s_app::s_frame_stats::variable);
  // Frames shown by region, as on the X server: only some are drawn whole.
  main->renderer->set_keeps_frame(true);
  const auto figure = [&](const char* name) {
    const std::string text = "\n" + app->frame_stats().text();
    const size_t at = text.find("\n" + std::string(name) + " ");
    return at == std::string::npos ? -1L : std::atol(text.c_str() + at + std::strlen(name) + 2);
  };
  // One tick; whether it drew a frame.
  const auto drew = [&] {
    const long frames = figure("frames");
    tick();
    return figure("frames") > frames;
  };
  lines(1);
  while (!drew()) {
  }
  const long settled = figure("settled_ticks");
  EXPECT_GT(settled, 0) << "the tick that drew the line left nothing to draw";
  const long whole = figure("whole_frames");
  lines(1);
  int waited = 0;
  for (; !drew(); ++waited)
    EXPECT_EQ(figure("settled_ticks"), settled) << "a tick while the line waits for its frame";
  EXPECT_GT(waited, 0) << "the line waited for its paced frame";
  EXPECT_EQ(figure("settled_ticks"), settled + 1) << "the tick that drew it";
  EXPECT_EQ(figure("whole_frames"), whole) << "a line's frame is drawn in part";
  tick();
  EXPECT_EQ(figure("settled_ticks"), settled + 2);

  // Uncovered: the next frame is drawn whole.
  app->on_paint();
  EXPECT_EQ(figure("settled_ticks"), settled + 2) << "no tick yet";
  EXPECT_TRUE(drew());
  EXPECT_EQ(figure("whole_frames"), whole + 1);
  EXPECT_EQ(figure("settled_ticks"), settled + 3);
}

// Elsewhere every line is drawn at the next tick, as before.
TEST_F(paced_app, echo_frames_are_not_paced_on_a_hardware_renderer) {
  start_pinging("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
  const s_paced_run r = run(2);
  EXPECT_EQ(r.histories, 2 * r.lines);
  EXPECT_EQ(r.frames_at_next_tick, r.lines) << "every line is drawn at the next tick";
  EXPECT_GE(r.frames, r.lines);
  EXPECT_EQ(r.timed_asks, 0u);
}
