// The dialog's logic: what the radio buttons, the Start box and "Port
// Settings" show after each action, over a relay that records its calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/relaytray/core/s_relay_controls.h"
#include "platform/utf16.h"
#include "tests/support/log_capture.h"

using namespace s_core::s_relaytray;

namespace {

class s_fake_relay final : public i_relay_actions {
public:
  bool start_relay() override {
    calls += "start ";
    m_running = starts;
    m_status = starts ? L"started" : L"cannot start";
    return starts;
  }
  void stop_relay() override {
    calls += "stop ";
    if (m_running)
      m_status = L"stopped";
    m_running = false;
  }
  std::wstring status() const override { return m_status; }
  uint64_t sentences_dropped() const override { return dropped; }

  bool starts = true;
  uint64_t dropped = 0;
  std::string calls;

private:
  bool m_running = false;
  std::wstring m_status = L"ready";
};

// Port type, Start checked and enabled, "Port Settings" enabled, status.
struct s_shown {
  int port;
  bool checked, start, settings;
  std::wstring status;
};

void expect_view(const s_relay_controls& controls, const s_shown& want) {
  const s_relay_view& v = controls.view();
  EXPECT_EQ(v.port_type, want.port);
  EXPECT_EQ(v.start_checked, want.checked);
  EXPECT_EQ(v.start_enabled, want.start);
  EXPECT_EQ(v.port_settings_enabled, want.settings);
  EXPECT_EQ(v.status, want.status);
}

struct controls_fixture : testing::Test {
  s_fake_relay relay;
  s_relay_controls controls{relay};
};

} // namespace

TEST_F(controls_fixture, start_client_and_stop_through_the_start_box) {
  // A start-up that failed says only why; one that succeeded says what to
  // do next, Start being greyed until a port type is chosen.
  controls.init(false);
  expect_view(controls, {port_disabled, false, false, false, L"ready"});
  controls.init(true);
  expect_view(controls, {port_disabled, false, false, false, L"ready\nChoose the port type, then Start"});
  controls.choose_port_type(port_serial);
  expect_view(controls, {port_serial, false, true, true, L"ready"});
  controls.toggle_start(true);
  expect_view(controls, {port_serial, true, false, false, L"started"});
  controls.client_started();
  expect_view(controls,
              {port_serial, true, true, false, L"Sharing client started: connecting to the sharing server"});
  controls.toggle_start(false);
  expect_view(controls, {port_serial, false, true, true, L"stopped"});
  // A report that comes after the stop changes nothing.
  controls.client_started();
  expect_view(controls, {port_serial, false, true, true, L"stopped"});
  EXPECT_EQ(relay.calls, "stop start stop ");
}

// The status line follows the client's connection for as long as the
// relay runs: a refused try before any connection is still waiting; a
// connection lost stays lost through the tries that fail, until it relays
// again. Each change is logged once; the Start box stays as the client's
// start left it.
TEST_F(controls_fixture, the_status_follows_the_connection_lost_waiting_and_relaying_again) {
  s_core::s_test::s_log_capture log;
  const std::wstring waiting = L"started"; // what the relay said at its start
  const std::wstring connecting = L"Sharing client started: connecting to the sharing server";
  const std::wstring relaying = L"Connected to the sharing server: relaying to the NMEA port";
  const std::wstring lost = L"The connection to the sharing server is lost: waiting for it to come back";
  controls.init(true);
  controls.choose_port_type(port_serial);
  controls.toggle_start(true);
  struct s_step {
    void (s_relay_controls::*event)();
    std::wstring status;
  } const steps[] = {
      {&s_relay_controls::client_started, connecting}, {&s_relay_controls::client_stopped, waiting},
      {&s_relay_controls::client_started, connecting}, {&s_relay_controls::client_connected, relaying},
      {&s_relay_controls::client_stopped, lost},       {&s_relay_controls::client_started, lost},
      {&s_relay_controls::client_stopped, lost},       {&s_relay_controls::client_started, lost},
      {&s_relay_controls::client_connected, relaying},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    (controls.*steps[i].event)();
    expect_view(controls, {port_serial, true, true, false, steps[i].status});
  }
  EXPECT_EQ(log.count_lines("|WARNING|\tRelay status: " + s_core::s_platform::to_utf8(lost)), 1u)
      << log.text();
  EXPECT_EQ(log.count_lines("| INFO  |\tRelay status: " + s_core::s_platform::to_utf8(relaying)), 2u)
      << log.text();
  EXPECT_EQ(log.count("Relay status: "), 6u) << log.text();

  // Stopped and started again, the run begins as waiting; reports of the
  // old run that come after the stop change nothing.
  controls.toggle_start(false);
  controls.client_stopped();
  controls.client_connected();
  expect_view(controls, {port_serial, false, true, true, L"stopped"});
  controls.toggle_start(true);
  controls.client_started();
  expect_view(controls, {port_serial, true, true, false, connecting});
}

TEST_F(controls_fixture, a_relay_that_cannot_start_leaves_start_enabled_and_unchecked_with_the_reason) {
  controls.init(true);
  controls.choose_port_type(port_lan);
  relay.starts = false;
  controls.toggle_start(true);
  expect_view(controls, {port_lan, false, true, true, L"cannot start"});
  controls.client_started();
  expect_view(controls, {port_lan, false, true, true, L"cannot start"});
}

TEST_F(controls_fixture, choosing_a_port_type_while_started_stops_first) {
  struct s_case {
    int type;
    s_shown after;
  };
  for (const s_case& c : {s_case{port_serial, {port_serial, false, true, true, L"stopped"}},
                          s_case{port_mailslots, {port_mailslots, false, true, true, L"stopped"}},
                          s_case{port_disabled, {port_disabled, false, false, false, L"stopped"}}}) {
    SCOPED_TRACE(c.type);
    controls.init(true);
    controls.choose_port_type(port_serial);
    controls.toggle_start(true);
    controls.client_started();
    relay.calls.clear();
    controls.choose_port_type(c.type);
    expect_view(controls, c.after);
    EXPECT_EQ(relay.calls, "stop ");
  }
}

TEST_F(controls_fixture, a_port_type_outside_the_buttons_is_ignored) {
  controls.init(true);
  controls.choose_port_type(port_serial);
  controls.toggle_start(true);
  relay.calls.clear();
  controls.choose_port_type(5);
  controls.choose_port_type(-1);
  expect_view(controls, {port_serial, true, false, false, L"started"});
  EXPECT_EQ(relay.calls, "");
}

TEST_F(controls_fixture, sentences_dropped_for_a_wrong_checksum_are_counted_in_the_status_line) {
  const std::wstring started = L"Connected to the sharing server: relaying to the NMEA port";
  controls.init(true);
  controls.choose_port_type(port_serial);
  controls.toggle_start(true);
  controls.client_started();
  controls.client_connected();
  struct s_case {
    uint64_t dropped;
    bool changed;
    std::wstring status;
  } const cases[] = {
      {0, false, started},
      {1, true, started + L"\n1 relayed sentence with a wrong checksum dropped"},
      {1, false, started + L"\n1 relayed sentence with a wrong checksum dropped"},
      {27, true, started + L"\n27 relayed sentences with a wrong checksum dropped"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.dropped);
    relay.dropped = c.dropped;
    EXPECT_EQ(controls.refresh(), c.changed);
    EXPECT_EQ(controls.view().status, c.status);
  }
  // The count of the last run stays in view after a stop; a new start
  // begins it anew.
  controls.toggle_start(false);
  EXPECT_EQ(controls.view().status, L"stopped\n27 relayed sentences with a wrong checksum dropped");
  relay.dropped = 0;
  controls.toggle_start(true);
  EXPECT_EQ(controls.view().status, L"started");
}
