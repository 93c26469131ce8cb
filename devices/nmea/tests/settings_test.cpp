/*
 * Tests how read_nmea_settings turns a device config node into a link id, an output period,
 * per-sensor input sentence lists and a list of output sentences, and which choices it reports as
 * warnings. Each test builds the node with the element and sensor helpers. The s_log_capture is
 * created before the read, so it captures the warnings the read writes.
 */
#include <gtest/gtest.h>

#include "devices/nmea/nmea_settings.h"
#include "devices/nmea/tests/nmea_test_data.h"
#include "tests/support/config_nodes.h"
#include "tests/support/log_capture.h"

using s_core::s_test::element;
using s_core::s_test::sensor;
using namespace s_core;
using namespace s_core::s_nmea;

// One device node holds every case at once: a sensor the device lacks, a sentence a sensor cannot
// decode, an id that differs only in case, a non-sensor child and an unknown element.
TEST(settings, device_element_in_document_order) {
  const std::wstring outside = nmea_sample_outside(sensor_gyro).first;
  s_test::s_log_capture log;
  const s_config_node device =
      element(L"device", {{L"id", L"NMEA1"}},
              {
                  element(L"link", {{L"id", L"LINK3"}}),
                  element(L"out_period", {{L"ms", L"500"}}),
                  element(L"nmea_in", {},
                          {
                              sensor(L"Coordinates", {L"RMC", L"GGA"}),
                              sensor(L"Depth", {L"DBT"}), // not a sensor of this device
                              sensor(L"Time", {L"ZDA", L"RMCX1", L"RMC"}),
                              sensor(L"Heading", {outside, L"VTG"}), // one the gyro cannot read
                              sensor(L"Tmp. Water", {L"MTW"}),
                              sensor(L"heading", {L"VTG"}), // ids are case-sensitive
                              element(L"other", {{L"id", L"Speed"}}, {element(L"VTG")}),
                          }),
                  element(L"nmea_out", {},
                          {
                              sensor(L"Sounder Depth", {L"DBT"}),
                              sensor(L"TS Depth", {L"DBT", L"TPT"}),
                          }),
                  element(L"unknown", {{L"id", L"x"}}),
              });
  const s_nmea_settings s = read_nmea_settings(device);
  EXPECT_EQ(s.link_id, L"LINK3");
  EXPECT_EQ(s.out_period_ms, 500);
  EXPECT_EQ(s.inputs[sensor_coordinates], (std::vector<std::string>{"RMC", "GGA"}));
  // RMCX1 is dropped from the middle and the order of the rest stays, so ZDA still comes before
  // RMC.
  EXPECT_EQ(s.inputs[sensor_time], (std::vector<std::string>{"ZDA", "RMC"}));
  EXPECT_EQ(s.inputs[sensor_temperature], (std::vector<std::string>{"MTW"}));
  // Only the capitalised "Heading" reaches the gyro; the lowercase "heading" and the "other"
  // element add nothing.
  EXPECT_EQ(s.inputs[sensor_gyro], (std::vector<std::string>{"VTG"}));
  EXPECT_TRUE(s.inputs[sensor_date].empty());
  EXPECT_TRUE(s.inputs[sensor_log].empty());
  // What a sensor cannot decode would hold its choice and never deliver.
  EXPECT_EQ(log.count_lines(
                "|WARNING|\tNMEA device 'NMEA1': sensor 'Time' cannot read 'RMCX1' sentences, not taken"),
            1u)
      << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tNMEA device 'NMEA1': sensor 'Heading' cannot read '" +
                            std::string(outside.begin(), outside.end()) + "' sentences, not taken"),
            1u)
      << log.text();
  // Exactly two warnings: the foreign Depth sensor, the lowercase id and the "other" element are
  // skipped without one.
  EXPECT_EQ(log.count("cannot read"), 2u) << log.text();
  // DBT is named by both output sensors but appears once, in first-seen order.
  EXPECT_EQ(s.outputs, (std::vector<std::wstring>{L"DBT", L"TPT"}));
}

// Any whole number from 0 to 65535 is taken; a sign, an empty value, trailing characters or
// overflow keep the default and log one warning.
TEST(settings, output_period) {
  struct row {
    const wchar_t* ms;
    uint16_t period;
  };
  const row rows[] = {
      {L"0", 0},
      {L"500", 500},
      {L"65535", 65535},
      // Not usable: the default stays.
      {L"65536", 1000},
      {L"-5", 1000},
      {L"", 1000},
      {L"12a", 1000},
      {L"99999999999999999999", 1000},
  };
  for (const auto& r : rows) {
    s_test::s_log_capture log;
    const s_config_node device =
        element(L"device", {{L"id", L"NMEA1"}}, {element(L"out_period", {{L"ms", r.ms}})});
    EXPECT_EQ(read_nmea_settings(device).out_period_ms, r.period) << r.ms;
    // The table assumes the default is 1000, so a row whose valid value is 1000 would wrongly
    // expect a warning.
    EXPECT_EQ(log.count_lines("|WARNING|\tNMEA device 'NMEA1': output period"), r.period == 1000 ? 1u : 0u)
        << log.text();
  }
  // With no out_period element at all, the default comes from the settings type itself.
  EXPECT_EQ(read_nmea_settings(element(L"device")).out_period_ms, s_nmea_settings::default_out_period_ms);
}
