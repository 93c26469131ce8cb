// The application's parts on their own, over the shared context with fakes
// of the parts they call: the device and packet events (what each event or
// packet reaches, and on which thread) and the modes (what going from live
// control to the player or slides and back does to the devices, the manager,
// the published state and the screen).
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "panelset/panels/s_gui_buttons_panel.h"
#include "panelset/panels/s_gui_play_panel.h"
#include "shared/s_data_navigation.h"
#include "viewshell/app/i_shell_modes.h"
#include "viewshell/app/i_shell_notice.h"
#include "viewshell/app/s_shell_events.h"
#include "viewshell/app/s_shell_modes.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/core/i_sounder_liveness.h"
#include "viewshell/core/notice_texts.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/tests/app/app_fixture.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

namespace {

// What the other parts and the bundles were asked, in order.
using s_calls = std::vector<std::string>;

class s_modes_log final : public i_shell_modes {
public:
  explicit s_modes_log(s_calls& calls) : m_calls(calls) {}
  void live_mode(bool on) override { m_calls.push_back(on ? "live on" : "live off"); }
  void ping_awaits_role(bool awaits) override { awaits_role = awaits; }
  bool awaits_role = false;
  void recording(bool on) override { m_calls.push_back(on ? "recording on" : "recording off"); }
  const std::wstring& chosen_file() const override { return file; }
  bool allow_play() override {
    m_calls.push_back("allow play");
    return player_takes_pause;
  }
  std::wstring file = L"/records/haul.kvr";
  bool player_takes_pause = true;

private:
  s_calls& m_calls;
};

class s_notice_log final : public i_shell_notice {
public:
  explicit s_notice_log(s_calls& calls) : m_calls(calls) {}
  void show_notice(const std::wstring& text, const std::wstring&) override {
    m_calls.push_back("notice " + s_platform::to_utf8(text));
  }
  void show_passing_notice(const std::wstring& text) override {
    m_calls.push_back("passing notice " + s_platform::to_utf8(text));
  }
  void hide_notice() override { m_calls.push_back("notice hidden"); }
  void hide_notice(const std::wstring& text) override {
    m_calls.push_back("notice hidden if " + s_platform::to_utf8(text));
  }

private:
  s_calls& m_calls;
};

class s_liveness_log final : public i_sounder_liveness {
public:
  explicit s_liveness_log(s_calls& calls) : m_calls(calls) {}
  void lose_all(const wchar_t* reason) override {
    m_calls.push_back("lose all: " + s_platform::to_utf8(reason));
  }

private:
  s_calls& m_calls;
};

// Journals what the bundles carry that the parts fire.
struct s_bundle_log {
  s_calls& calls;
  void theme(unsigned char variant, bool from_peer) {
    calls.push_back("theme " + std::to_string(variant) + (from_peer ? " from peer" : ""));
  }
  void message(const s_data::s_message_struct& m) {
    const bool cleared = m.flags & s_data::s_message_struct::condition_cleared;
    calls.push_back("message " + std::to_string(m.code) + (cleared ? " cleared" : ""));
  }
  void player_enable(bool on) { calls.push_back(on ? "player enable on" : "player enable off"); }
  void listfiles(bool show) { calls.push_back(show ? "listfiles shown" : "listfiles hidden"); }
  void screenshots(unsigned char show) { calls.push_back(show ? "screenshots shown" : "screenshots hidden"); }
};

// The shared context as the root makes it, with a manager of its own, a
// packet store that keeps what is published, and the hand-overs to the UI
// thread kept until the test runs them.
class part_fixture : public testing::Test {
protected:
  void SetUp() override {
    panel_journal().clear();
    m_root = fresh_test_folder("viewshell-parts");
    const std::wstring bin = s_platform::from_utf8((m_root / "bin").string() + "/");
    c = std::make_unique<s_shell_context>(bin, std::make_unique<s_test_host>(life, e_fail::none, &made),
                                          fake_panel_factories());
    c->root_folder = s_platform::from_utf8(m_root.string() + "/");
    manager = std::make_unique<s_echosounder_mgr>(bin.c_str(), &c->settings);
    c->manager = manager.get();
    store = new s_test_store(life, "store");
    c->storage = store;
    c->post = [this](std::function<void()> work) { posted.push_back(std::move(work)); };
    hook(c->ctrl_bundle.s_chg_theme_dlgt, &bundles, &s_bundle_log::theme, true);
    hook(c->ctrl_bundle.s_message_dlgt, &bundles, &s_bundle_log::message, true);
    hook(c->ctrl_bundle.s_player_enable_dlgt, &bundles, &s_bundle_log::player_enable, true);
    hook(c->ctrl_bundle.s_listfiles_dlgt, &bundles, &s_bundle_log::listfiles, true);
    hook(c->ctrl_bundle.s_screenshots_dlgt, &bundles, &s_bundle_log::screenshots, true);
  }
  void TearDown() override {
    manager->done();
    store->release();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  // The UI thread's next drawing tick.
  void run_posted() {
    for (auto& work : std::exchange(posted, {}))
      work();
  }
  std::vector<uint8_t> published_states() const {
    std::vector<uint8_t> states;
    for (const s_data::s_server_state_struct& s : store->published)
      states.push_back(s.state);
    return states;
  }

  s_life life;
  s_test_main* made = nullptr;
  std::unique_ptr<s_shell_context> c;
  std::unique_ptr<s_echosounder_mgr> manager;
  s_test_store* store = nullptr;
  std::vector<std::function<void()>> posted;
  s_calls calls;
  s_bundle_log bundles{calls};
  s_device_journal devices;
  std::filesystem::path m_root;
};

class events_part : public part_fixture {
protected:
  void SetUp() override {
    part_fixture::SetUp();
    made_events = std::make_unique<s_shell_events>(*c, modes, notice, liveness);
  }
  s_modes_log modes{calls};
  s_notice_log notice{calls};
  s_liveness_log liveness{calls};
  std::unique_ptr<s_shell_events> made_events;
  s_shell_events& events() { return *made_events; }
};

// One event of a device, with its value.
struct s_event {
  const wchar_t* name;
  int byte = -1;
  int64_t uint = -1;
  const wchar_t* text = nullptr;
};

void send(s_shell_events& to, const s_event& e) {
  s_variant v;
  if (e.byte >= 0)
    v.set_uchar(uint8_t(e.byte));
  else if (e.uint >= 0)
    v.set_uint(uint32_t(e.uint));
  else if (e.text)
    v.set_wstring(e.text);
  to.on_device_event(L"DEV", e.name, e.byte >= 0 || e.uint >= 0 || e.text ? &v : nullptr);
}

// Whether `lines` holds each of `expected` in that order (others between).
bool in_order(const s_calls& lines, const s_calls& expected) {
  auto at = lines.begin();
  for (const std::string& e : expected) {
    at = std::find(at, lines.end(), e);
    if (at == lines.end())
      return false;
    ++at;
  }
  return true;
}

std::string text(const std::wstring& s) {
  return s_platform::to_utf8(s);
}

// Each event reaches the part it is for, and only at the UI thread's next
// tick: a device calls on its own thread.
TEST_F(events_part, each_device_event_reaches_its_part_on_the_ui_thread) {
  const std::wstring file = modes.file;
  struct s_case {
    s_event event;
    bool player_mode;
    bool player_takes_pause;
    s_calls expected;
  };
  const s_case cases[] = {
      {{L"stop_recorder_limit"}, false, true, {"recording off"}},
      {{L"stop_recorder_disk_full", -1, -1, L"/rec/a.kvr"},
       false,
       true,
       {"recording off", "notice " + text(s_app::recording_stopped_text(nullptr, true, L"/rec/a.kvr"))}},
      {{L"stop_recorder_failed", -1, -1, L"/rec/b.kvr"},
       false,
       true,
       {"recording off", "notice " + text(s_app::recording_stopped_text(nullptr, false, L"/rec/b.kvr"))}},
      // A refusal is told whatever the mode; how far the file is read and
      // that it plays only in player mode (an event of a file left meanwhile).
      {{L"player_refused", -1, 3},
       false,
       true,
       {"notice " + text(s_app::play_refused_text(nullptr, file, 3))}},
      {{L"player_loading", 40}, false, true, {}},
      {{L"player_loading", 40}, true, true, {"notice " + text(s_app::reading_text(nullptr, file, 40))}},
      {{L"player_ready", -1, 0}, false, true, {}},
      {{L"player_ready", -1, 0}, true, true, {"allow play", "notice hidden"}},
      {{L"player_ready", -1, 7},
       true,
       true,
       {"allow play", "notice " + text(s_app::play_damaged_text(nullptr, file, 7))}},
      {{L"player_ready", -1, 0}, true, false, {"allow play"}},
      // Play ended at the file's end: the ship's data it gave is no longer
      // current (as the NMEA input tells its losses); live, nothing is lost.
      {{L"player_paused"},
       true,
       true,
       {"message 30", "message 31", "message 32", "message 33", "message 34", "message 35"}},
      {{L"player_paused"}, false, true, {}},
      // A peer's palette: a variant byte up to 3, nothing else.
      {{L"set_pallete", 2}, false, true, {"theme 2 from peer"}},
      {{L"set_pallete", 4}, false, true, {}},
      {{L"set_pallete", -1, 2}, false, true, {}},
      {{L"no_such_event", 1}, false, true, {}},
  };
  for (const s_case& k : cases) {
    const std::string name = text(k.event.name);
    manager->set_work_mode(k.player_mode ? s_echosounder_mgr::work_mode_player
                                         : s_echosounder_mgr::work_mode_live);
    modes.player_takes_pause = k.player_takes_pause;
    calls.clear();
    send(events(), k.event);
    EXPECT_THAT(calls, IsEmpty()) << name << ": nothing before the UI thread's tick";
    run_posted();
    EXPECT_EQ(calls, k.expected) << name << (k.player_mode ? " in player mode" : " live");
  }
}

// A client station: it waits for a server without live control; losing a
// server it was connected to loses every transceiver at once (its lines went
// with it) and the ship's data it sent (the panels told of each loss, as the
// NMEA input tells them); serving gives live control back. The published state says which.
TEST_F(events_part, a_client_station_loses_its_transceivers_only_with_the_server_it_had) {
  s_test_device ridivi(devices, "SHR");
  c->ridivi = &ridivi;
  auto step = [&](const wchar_t* event) {
    calls.clear();
    send(events(), {event});
    run_posted();
    return calls;
  };
  EXPECT_THAT(step(L"ridivi_client_started"), ElementsAre("live off"));
  EXPECT_EQ(store->published.back().last_byte, 1);
  EXPECT_THAT(step(L"ridivi_client_stopped"), IsEmpty()) << "never connected: nothing to lose";
  EXPECT_THAT(step(L"ridivi_client_connected"), IsEmpty());
  EXPECT_THAT(step(L"ridivi_client_stopped"),
              ElementsAre("lose all: the connection to the sharing server is lost", "message 30",
                          "message 31", "message 32", "message 33", "message 34", "message 35"));
  EXPECT_THAT(step(L"ridivi_client_stopped"), IsEmpty()) << "lost once";
  EXPECT_THAT(step(L"ridivi_server_started"), ElementsAre("live on"));
  EXPECT_EQ(store->published.back().last_byte, 0);
  EXPECT_TRUE(c->local_control_permitted());
  EXPECT_THAT(step(L"ridivi_server_stopped"), ElementsAre("live off"));
  EXPECT_FALSE(c->local_control_permitted());
  c->ridivi = nullptr;
}

// A client's server whose echo lines stop is lost as its connection's end
// would be, once, whether its lines stopped or never came: every value that
// came through it goes. Lines bring it back; the connection's end after a
// loss loses nothing twice. A server that serves its own transceivers names
// another announcer on the notice.
TEST_F(events_part, a_client_loses_what_came_through_its_server_once_its_lines_stop) {
  s_test_device ridivi(devices, "SHR");
  c->ridivi = &ridivi;
  auto step = [&](const s_event& event) {
    calls.clear();
    send(events(), event);
    run_posted();
    return calls;
  };
  const s_calls lost_lines = {"lose all: the sharing server's echo lines have stopped",
                              "message 30",
                              "message 31",
                              "message 32",
                              "message 33",
                              "message 34",
                              "message 35"};
  step({L"ridivi_client_started"});
  EXPECT_THAT(step({L"ridivi_client_no_lines", -1, -1, L"192.0.2.1"}), IsEmpty()) << "not connected";
  step({L"ridivi_client_connected", -1, -1, L"192.0.2.1"});
  EXPECT_EQ(step({L"ridivi_client_no_lines", -1, -1, L"192.0.2.1"}), lost_lines) << "none came";
  EXPECT_THAT(step({L"ridivi_client_no_lines", -1, -1, L"192.0.2.1"}), IsEmpty()) << "lost once";
  EXPECT_THAT(step({L"ridivi_client_lines", -1, -1, L"192.0.2.1"}), IsEmpty());
  EXPECT_EQ(step({L"ridivi_client_no_lines", -1, -1, L"192.0.2.1"}), lost_lines) << "they stopped";
  EXPECT_THAT(step({L"ridivi_client_stopped"}), IsEmpty()) << "already lost";
  step({L"ridivi_client_connected", -1, -1, L"192.0.2.1"});
  step({L"ridivi_client_lines", -1, -1, L"192.0.2.1"});
  EXPECT_THAT(step({L"ridivi_client_stopped"}),
              ElementsAre("lose all: the connection to the sharing server is lost", "message 30",
                          "message 31", "message 32", "message 33", "message 34", "message 35"));
  // No transceiver of its own answers: the notice says the role is kept
  // without them.
  const std::string other = "notice " + text(s_app::sharing_other_server_text(nullptr, L"192.0.2.2", false));
  EXPECT_THAT(step({L"ridivi_other_server", -1, -1, L"192.0.2.2"}), IsEmpty()) << "not serving";
  step({L"ridivi_server_started"});
  EXPECT_THAT(step({L"ridivi_other_server", -1, -1, L"192.0.2.2"}), ElementsAre(other));
  c->ridivi = nullptr;
}

// A station that could serve its own transceivers and waits for the server
// another station announces says so on the notice: once a wait for that
// server (a notice clicked away stays away), and the notice goes when the
// station is served or serves, or when nothing announces any more.
TEST_F(events_part, a_station_waiting_for_another_stations_server_says_so_on_the_notice) {
  s_test_device ridivi(devices, "SHR");
  c->ridivi = &ridivi;
  auto step = [&](const s_event& event) {
    calls.clear();
    send(events(), event);
    run_posted();
    return calls;
  };
  const auto notice_of = [](const wchar_t* address) {
    return text(s_app::sharing_awaited_text(nullptr, address));
  };
  const std::string first = notice_of(L"192.0.2.9"), second = notice_of(L"192.0.2.10");
  EXPECT_THAT(step({L"ridivi_client_started"}), ElementsAre("live off"));
  EXPECT_THAT(step({L"ridivi_awaited_server", -1, -1, L"192.0.2.9"}), ElementsAre("notice " + first));
  EXPECT_THAT(step({L"ridivi_awaited_server", -1, -1, L"192.0.2.9"}), IsEmpty()) << "once a wait";
  EXPECT_THAT(step({L"ridivi_awaited_server"}), ElementsAre("notice hidden if " + first)) << "none announces";
  EXPECT_THAT(step({L"ridivi_awaited_server", -1, -1, L"192.0.2.9"}), ElementsAre("notice " + first));
  EXPECT_THAT(step({L"ridivi_awaited_server", -1, -1, L"192.0.2.10"}), ElementsAre("notice " + second));
  EXPECT_THAT(step({L"ridivi_client_connected"}), ElementsAre("notice hidden if " + second));
  EXPECT_THAT(step({L"ridivi_awaited_server", -1, -1, L"192.0.2.9"}), IsEmpty()) << "served";
  step({L"ridivi_client_stopped"});
  EXPECT_THAT(step({L"ridivi_awaited_server", -1, -1, L"192.0.2.9"}), ElementsAre("notice " + first));
  EXPECT_THAT(step({L"ridivi_server_started"}), ElementsAre("live on", "notice hidden if " + first));
  c->ridivi = nullptr;
}

// Whatever the order in which servers serve a client station, lose it and
// serve it again, and whatever it serves itself between, the notice names
// the new server, and the one it had, exactly when the server is not the one
// that served it last: what the screen shows jumps there.
RC_GTEST_FIXTURE_PROP(events_part, a_client_names_its_server_on_the_notice_exactly_when_it_changes, ()) {
  s_test_device ridivi(devices, "SHR");
  c->ridivi = &ridivi;
  const auto servers = *rc::gen::container<std::vector<int>>(rc::gen::inRange(1, 4));
  std::wstring last;
  for (int server : servers) {
    const std::wstring address = L"192.0.2." + std::to_wstring(server);
    calls.clear();
    send(events(), {L"ridivi_client_started"});
    send(events(), {L"ridivi_client_connected", -1, -1, address.c_str()});
    send(events(), {L"ridivi_client_stopped"});
    if (*rc::gen::arbitrary<bool>())
      send(events(), {L"ridivi_server_started"});
    run_posted();
    const std::string changed = "notice " + text(s_app::sharing_server_changed_text(nullptr, address, last));
    const bool named = std::find(calls.begin(), calls.end(), changed) != calls.end();
    RC_ASSERT(named == (!last.empty() && last != address));
    last = address;
  }
  c->ridivi = nullptr;
}

// The dispatcher's packets: a state request is answered at once, on the
// dispatcher; a message goes to the panels from the UI thread, as a copy.
TEST_F(events_part, a_state_request_is_answered_at_once_and_a_message_from_the_ui_thread) {
  c->set_state([](s_data::s_server_state_struct& s) { s.mode = 2; });
  s_proto::i_packet* ssr = s_proto::create_packet(s_proto::packet_type::ssr1.code, 0, nullptr, 0);
  s_data::s_message_struct message{};
  message.code = 35;
  s_proto::i_packet* mes =
      s_proto::create_packet(s_proto::packet_type::mes1.code, 0, &message, sizeof message);
  ASSERT_TRUE(ssr && mes);
  events().on_packet(ssr);
  ASSERT_EQ(store->published.size(), 1u);
  EXPECT_EQ(store->published.back().mode, 2u);
  EXPECT_THAT(posted, IsEmpty());
  events().on_packet(mes);
  events().on_packet(nullptr);
  EXPECT_THAT(calls, IsEmpty());
  run_posted();
  EXPECT_THAT(calls, ElementsAre("message 35"));
  ssr->release();
  mes->release();
}

// The devices the screen build walks over: each held is called back by the
// events part; the sharing device starts, as a client only where embedded;
// the time device starts but tells nothing.
TEST_F(events_part, the_devices_found_are_held_and_call_back_here) {
  s_test_device recorder(devices, "REC"), sharing(devices, "SHR"), clock(devices, "TIME");
  c->embedded = true;
  events().on_device(L"RECORDER", L"REC", &recorder, 0);
  events().on_device(L"RIDIVI", L"SHR", &sharing, 0);
  events().on_device(L"TIMEDEV", L"TIME", &clock, 0);
  events().on_device(L"RECORDER", L"REC", nullptr, 0);
  EXPECT_EQ(c->recorder, &recorder);
  EXPECT_EQ(c->ridivi, &sharing);
  EXPECT_EQ(c->timedev, &clock);
  EXPECT_EQ(recorder.callback, static_cast<s_devices::i_callback_device_obj*>(&events()));
  EXPECT_EQ(sharing.callback, static_cast<s_devices::i_callback_device_obj*>(&events()));
  EXPECT_EQ(clock.callback, nullptr);
  EXPECT_THAT(devices.lines(),
              ElementsAre("SHR only_client_role", "SHR ? may_serve", "SHR begin_work", "TIME begin_work"));
  for (s_devices::i_device** held : {&c->recorder, &c->ridivi, &c->timedev})
    safe_release(*held);
}

// The modes over the real screen built from the panel fakes, and a manager
// that holds a player which takes every file.
class modes_part : public part_fixture {
protected:
  struct s_no_buttons final : s_gui::i_btn_listener {
    void on_button(s_gui::i_gui_button_ctrl*, unsigned) override {}
  };
  void SetUp() override {
    part_fixture::SetUp();
    player->accepts_file = true;
    unitmaster.devices = {{L"PLAYER", L"PLAY", player}};
    manager->init(&unitmaster, [] {});
    c->recorder = recorder;
    c->timedev = clock;
    c->theme = new s_test_theme(life);
    screen = std::make_unique<s_shell_screen>(*c, buttons);
    ASSERT_TRUE(screen->create_panels());
    // The look adds the buttons.
    screen->apply_theme();
    modes = std::make_unique<s_shell_modes>(*c, *screen);
    modes->live_mode(true);
    devices.take();
    calls.clear();
  }
  void TearDown() override {
    modes.reset();
    screen->release_panels();
    screen.reset();
    safe_release(c->theme);
    part_fixture::TearDown();
    for (s_test_device* d : {player, recorder, clock})
      d->release();
  }
  // Whether a play panel's button can be pressed; whether a main column's
  // button is down.
  bool play_enabled(s_app::e_button id) const {
    auto* p = static_cast<s_gui::s_gui_play_panel*>(c->screen.side_panels.play);
    return p->buttons().button(s_app::button_id(id))->is_enabled();
  }
  bool down_on_main(s_app::e_button id) const {
    return c->screen.main_column->is_button_checked(s_app::button_id(id));
  }

  s_fake_unitmaster unitmaster;
  s_test_device* player = new s_test_device(devices, "PLAY");
  s_test_device* recorder = new s_test_device(devices, "REC");
  s_test_device* clock = new s_test_device(devices, "TIME");
  s_no_buttons buttons;
  std::unique_ptr<s_shell_screen> screen;
  std::unique_ptr<s_shell_modes> modes;
};

// Live, then a file chosen (player mode), then the player button released
// (live again): the recorder closes and forgets its file and the PC clock
// stops before the player gets the file; leaving stops the playing by
// forgetting the file and starts the clock. Live control, the manager's
// mode, the play panels' moves and the published state follow.
TEST_F(modes_part, live_to_player_and_back_hands_the_devices_over_in_order) {
  EXPECT_TRUE(manager->get_local_control());
  EXPECT_FALSE(play_enabled(s_app::e_button::page_forward));

  screen->set_button_on_main(s_app::e_button::ping, true);
  modes->recording(true);
  EXPECT_TRUE(down_on_main(s_app::e_button::recorder));
  EXPECT_THAT(devices.take(), ElementsAre("REC start_record text"));
  EXPECT_TRUE(std::filesystem::is_directory(m_root / "Data" / "EchoData"));

  modes->choose_record(L"/records/haul.kvr");
  const s_calls entered = devices.take();
  EXPECT_TRUE(in_order(entered, {"PLAY set_file_name text", "PLAY ? is_right_file_select", "REC close",
                                 "REC clear_config", "TIME stop", "PLAY initial_packets"}))
      << testing::PrintToString(entered);
  EXPECT_THAT(entered, Not(Contains(testing::StartsWith("REC start"))));
  EXPECT_EQ(modes->chosen_file(), L"/records/haul.kvr");
  EXPECT_EQ(manager->get_work_mode(), s_echosounder_mgr::work_mode_player);
  EXPECT_FALSE(down_on_main(s_app::e_button::ping));
  EXPECT_FALSE(down_on_main(s_app::e_button::recorder));
  EXPECT_FALSE(play_enabled(s_app::e_button::page_forward)) << "play waits until the file is read";
  EXPECT_THAT(calls, Contains("player enable on"));
  EXPECT_EQ(store->published.back().state, 1);

  // Read: the player takes its pause, and the moves are enabled.
  EXPECT_TRUE(modes->allow_play());
  EXPECT_THAT(devices.take(), ElementsAre("PLAY play_file u8 0", "PLAY ? is_navigable"));
  EXPECT_TRUE(play_enabled(s_app::e_button::page_forward));

  calls.clear();
  modes->player_button(false);
  const s_calls left = devices.take();
  EXPECT_TRUE(in_order(left, {"REC close", "REC clear_config", "TIME begin_work", "PLAY set_file_name"}))
      << testing::PrintToString(left);
  EXPECT_THAT(left, Not(Contains(testing::HasSubstr("play_file"))));
  EXPECT_EQ(manager->get_work_mode(), s_echosounder_mgr::work_mode_live);
  EXPECT_TRUE(manager->get_local_control());
  EXPECT_FALSE(play_enabled(s_app::e_button::page_forward));
  EXPECT_TRUE(in_order(calls, {"player enable off", "listfiles hidden"})) << testing::PrintToString(calls);
  EXPECT_EQ(store->published.back().state, 0);
}

// A player that only plays from the first record on (the tape player):
// once its file is read, play is enabled and the moves it cannot serve stay
// disabled, with every file chosen after.
TEST_F(modes_part, the_moves_a_player_cannot_serve_stay_disabled) {
  player->navigable = false;
  for (const wchar_t* file : {L"/records/1206-0530-00.ech", L"/records/1206-0600-00.ech"}) {
    modes->choose_record(file);
    EXPECT_TRUE(modes->allow_play());
    EXPECT_TRUE(play_enabled(s_app::e_button::play));
    for (const s_app::e_button move : {s_app::e_button::page_back, s_app::e_button::page_forward,
                                       s_app::e_button::to_begin, s_app::e_button::to_end})
      EXPECT_FALSE(play_enabled(move)) << s_app::button_id(move);
  }
}

// Recording starts only while pinging or playing; a refusal leaves the
// recorder closed and its button up.
TEST_F(modes_part, the_recorder_button_records_only_while_pinging_or_playing) {
  modes->recorder_button(true);
  EXPECT_THAT(devices.take(), ElementsAre("REC close"));
  EXPECT_FALSE(down_on_main(s_app::e_button::recorder));
  modes->choose_record(L"/records/haul.kvr");
  devices.take();
  modes->recorder_button(true);
  EXPECT_THAT(devices.take(), ElementsAre("REC start_record text"));
  EXPECT_TRUE(down_on_main(s_app::e_button::recorder));
}

// Whatever the operator presses on the ping button, and whenever the station
// waits for the server's role, takes it, or follows another station's
// server: while it serves it pings exactly when the last press was down
// (one made while it waited, or running when it lost the role, starts with
// the role); without the role it pings nothing, and while it waits the
// button shows the press it keeps.
RC_GTEST_FIXTURE_PROP(modes_part, a_ping_pressed_before_the_role_or_running_when_it_went_starts_with_it, ()) {
  struct s_ping_log {
    bool on = false;
    void ping(bool p) { on = p; }
  } pinging;
  hook(c->sounder_bundle.s_ping_enable_dlgt, &pinging, &s_ping_log::ping, true);
  s_test_device ridivi(devices, "SHR");
  c->ridivi = &ridivi;
  c->sharing_server = true;
  const auto main_button = [&] {
    auto* column = static_cast<s_gui::s_gui_buttons_panel*>(c->screen.main_column);
    return column->button(s_app::button_id(s_app::e_button::ping));
  };
  bool wanted = false, awaiting = false;
  const int steps = *rc::gen::inRange(1, 40);
  for (int i = 0; i < steps; ++i) {
    const int step = *rc::gen::inRange(0, 4);
    switch (step) {
    case 0: // a press, where the button takes one
      if (main_button()->is_enabled()) {
        wanted = !down_on_main(s_app::e_button::ping);
        screen->set_button_on_main(s_app::e_button::ping, wanted);
        modes->ping_button(wanted);
      }
      break;
    case 1: // the role lost, or not taken yet: waiting for it
    case 2: // another station's server followed
      c->sharing_server = false;
      awaiting = step == 1;
      modes->live_mode(false);
      modes->ping_awaits_role(awaiting);
      break;
    default: // the role taken
      c->sharing_server = true;
      awaiting = false;
      modes->live_mode(true);
      break;
    }
    const bool serving = c->sharing_server;
    RC_ASSERT(pinging.on == (serving && wanted));
    RC_ASSERT(down_on_main(s_app::e_button::ping) == ((serving || awaiting) && wanted));
    RC_ASSERT(main_button()->is_enabled() == (serving || awaiting));
  }
  hook(c->sounder_bundle.s_ping_enable_dlgt, &pinging, &s_ping_log::ping, false);
  c->ridivi = nullptr;
}

// Slides show the screenshot panel in place of the echograms, step through
// the chooser's list without going past either end, and give the echograms
// and the clock back when they end.
TEST_F(modes_part, slides_step_through_the_pictures_and_give_the_echograms_back) {
  screen->set_button_on_main(s_app::e_button::ping, true);
  modes->slides_button(true);
  EXPECT_TRUE(c->screen.screenshot->is_visible());
  EXPECT_FALSE(c->screen.sounder->is_visible());
  EXPECT_FALSE(down_on_main(s_app::e_button::ping)) << "pinging stops";
  EXPECT_FALSE(play_enabled(s_app::e_button::play));
  EXPECT_TRUE(in_order(devices.take(), {"REC close", "REC clear_config", "TIME stop"}));
  panel_journal().clear();
  for (const wchar_t* p : {L"/p/a.jpg", L"/p/b.jpg", L"/p/c.jpg"})
    modes->on_file_desc(p, L"");
  struct s_step {
    std::function<void()> act;
    size_t index;
  };
  const s_step steps[] = {
      {[&] { modes->page_step(false); }, 0},
      {[&] { modes->page_step(true); }, 1},
      {[&] { modes->to_end_of_list(true); }, 2},
      {[&] { modes->page_step(true); }, 2},
      {[&] { modes->choose_screenshot(L"/p/b.jpg"); }, 1},
      {[&] { modes->to_end_of_list(false); }, 0},
  };
  for (const s_step& s : steps) {
    s.act();
    EXPECT_EQ(modes->screenshot_index(), s.index);
  }
  EXPECT_THAT(panel_journal(),
              ElementsAre("screenshot show /p/a.jpg", "screenshot show /p/b.jpg", "screenshot show /p/c.jpg",
                          "screenshot show /p/b.jpg", "screenshot show /p/a.jpg"));
  modes->slides_button(false);
  EXPECT_FALSE(c->screen.screenshot->is_visible());
  EXPECT_TRUE(c->screen.sounder->is_visible());
  EXPECT_TRUE(in_order(devices.take(), {"REC close", "REC clear_config", "TIME begin_work"}));
  EXPECT_THAT(calls, Contains("screenshots hidden"));
}

} // namespace
