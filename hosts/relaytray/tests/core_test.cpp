// Start and stop of the core with the sharing device that needs no network.
#include <gtest/gtest.h>

#include "hosts/relaytray/core/s_relay_core.h"
#include "hosts/relaytray/tests/relay_fixture.h"
#include "hosts/relaytray/tests/started_count.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"

using namespace s_core;
using namespace s_core::s_relaytray;
using namespace relaytray_test;

namespace {

class core : public testing::Test {
protected:
  s_test::s_log_capture log;
  s_relay_folder folder;
  // Declared before relay, so it is built first and destroyed last; the relay holds its address
  // for the whole test.
  s_started_count listener;
  // Ticks twenty times as fast as the display program's.
  s_relay_core relay{&listener, s_relay_core::real_factories, {.interval_ms = 50, .elapsed_ms = 1000}};
};

} // namespace

TEST_F(core, a_relay_without_an_nmea_device_starts_hears_its_client_and_stops) {
  folder.write_configuration(configuration_xml("", standin_sharing_group()));
  ASSERT_TRUE(relay.init_core(folder.base(), folder.configuration()).ok());
  EXPECT_EQ(relay.status(), L"Ready: sharing device 'NET1', no NMEA device");

  ASSERT_TRUE(relay.start_relay());
  EXPECT_TRUE(relay.running());
  EXPECT_EQ(relay.status(), L"Started: waiting for a sharing server");
  // The tick thread's first tick starts the stand-in's client, which
  // connects at once.
  EXPECT_TRUE(s_test::poll_until([&] { return listener.count == 1 && listener.connected == 1; }));

  // Stopping also ends the run's storage, so get_storage returns null afterwards.
  relay.stop_relay();
  EXPECT_FALSE(relay.running());
  EXPECT_EQ(relay.status(), L"Stopped");
  EXPECT_EQ(relay.get_storage(), nullptr);
  // One stop after one start leaves exactly one line of each in the log.
  EXPECT_EQ(log.count("Relay started"), 1u);
  EXPECT_EQ(log.count("Relay stopped"), 1u);
}

TEST_F(core, each_start_after_a_stop_reads_the_configuration_anew) {
  folder.write_configuration(configuration_xml("", standin_sharing_group()));
  ASSERT_TRUE(relay.init_core(folder.base(), folder.configuration()).ok());
  ASSERT_TRUE(relay.start_relay());
  ASSERT_TRUE(s_test::poll_until([&] { return listener.count == 1; }));
  relay.stop_relay();

  // With the file gone, start_relay fails, which shows that it reads the file again instead of
  // reusing the first run's configuration.
  std::filesystem::remove(folder.path("proxy_configuration.xml"));
  EXPECT_FALSE(relay.start_relay());
  // The failure keeps its start-up code, and the status names the missing file's full path.
  EXPECT_EQ(fourcc_text(relay.startup_result().code), "FCNC");
  EXPECT_EQ(relay.status(), L"The configuration file '" + folder.configuration_path() + L"' is missing");

  // The new device id NET7 shows that the third start read the rewritten file; a listener count of
  // 2 means that start ran a second client.
  folder.write_configuration(configuration_xml("", standin_sharing_group("NET7")));
  ASSERT_TRUE(relay.start_relay());
  EXPECT_TRUE(s_test::poll_until([&] { return listener.count == 2; }));
  EXPECT_EQ(log.count("Ready: sharing device 'NET7', no NMEA device"), 1u);
}
