// The relay program itself, switched off rather than closed: SIGTERM (a
// shutdown), SIGHUP (its terminal closed) or SIGINT (Ctrl+C) end it as Exit
// does. It runs from a program folder of its own with a sharing device and
// an NMEA device, on the suite's display, in the suite's network namespace.
#include <gmock/gmock.h>
#include <signal.h>

#include <string>

#include "hosts/relaytray/tests/relay_program.h"
#include "tests/support/poll_until.h"

using namespace s_core::s_test;
using testing::HasSubstr;

namespace {

const char* const relay_configuration = R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <devices>
    <device_group module="devices/fleetcast.dev">
      <device id="NET1">
        <role server="0" forced_start_server="0"/>
        <packs group_ip="239.255.43.215" group_port="43215"><packet id="NMA"/></packs>
      </device>
    </device_group>
    <device_group module="devices/nmea.dev">
      <device id="NMEA1">
        <nmea_out><sensor id="Sounder Depth"><DBT/></sensor></nmea_out>
      </device>
    </device_group>
  </devices>
</configuration>
)";

class relay_program : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  }
};

} // namespace

// Started, its devices loaded, then each stop signal: the program ends
// within 10 s with 0, its devices let go as at Exit, and the log's last line
// names the signal.
TEST_F(relay_program, a_stop_signal_ends_it_as_exit_does) {
  relaytray_test::s_relay_program relay(relay_configuration, {"devices/fleetcast.dev", "devices/nmea.dev"});
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    relay.start();
    ASSERT_TRUE(poll_until([&] { return relay.log().find("Relay start-up OK") != std::string::npos; }, 60000))
        << relay.log();
    relay.kill(signal);
    // Its end within 10 s is its log's last line; a sanitizer build then
    // checks its leaks before the process goes.
    EXPECT_TRUE(poll_until([&] { return relay.log().find("Ended on") != std::string::npos; }, 10000))
        << relay.log();
    EXPECT_EQ(relay.wait(90000), 0) << relay.log();
    const std::string text = relay.log();
    const size_t last = text.rfind('\n', text.size() - 2);
    const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGINT";
    EXPECT_THAT(text.substr(last + 1), HasSubstr("| INFO  |\tEnded on " + name + " as on Exit"));
    // Both devices' modules went as the core let go of them.
    size_t unloaded = 0;
    for (size_t at = 0; (at = text.find("Unloaded library", at)) != std::string::npos; ++at)
      ++unloaded;
    EXPECT_EQ(unloaded, 2u) << text;
  }
}
