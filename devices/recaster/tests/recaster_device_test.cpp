/*
 * Runs a recaster device on a real store and checks the sentences it publishes: which packet ids
 * select which inputs, that a non-"nmea" destination publishes nothing, that releasing the device
 * unsubscribes it, and that it takes no parameters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/recaster/tests/recaster_fixture.h"
#include "shared/s_variant.h"
#include "tests/support/device_module_exports.h"
#include "tests/support/log_capture.h"

using namespace recaster_test;

namespace {

using recaster_device_test = recaster_store_test;

// A temperature payload with the talker and formatter that the published sentence is expected to
// carry.
s_data::s_temperature_struct mtw(double t) {
  s_data::s_temperature_struct p;
  p.formatter = L"MTW";
  p.talker = L"SD";
  p.temperature = t;
  return p;
}

s_data::s_trawl_depth_struct tpt(double d) {
  s_data::s_trawl_depth_struct p;
  p.formatter = L"TPT";
  p.talker = L"TS";
  p.depth = d;
  return p;
}

} // namespace

// No input types are subscribed here, so the test waits on the first published sentence itself.
TEST_F(recaster_device_test, publishes_each_converted_packet_as_a_sentence) {
  start(recaster_entry(L"nmea", {L"TPW1", L"TDS1"}));
  put(s_proto::packet_type::tpw1, mtw(17.9));
  ASSERT_TRUE(out.wait_for([](const s_listener::s_seen& s) { return s.type == nma1; }));
  const s_listener::s_seen s = out.seen().at(0);
  EXPECT_EQ(s.sentence, "$SDMTW,17.9,C*0B\r\n");
  EXPECT_EQ(s.talker, L"SD");
  EXPECT_EQ(s.formatter, L"MTW");
  // The NMEA output writes it in place of a relayed sentence of its address.
  EXPECT_EQ(s.tag, s_data::s_nmea_message_struct::own_measurement_tag);
}

TEST_F(recaster_device_test, three_letter_ids_select_a_family_four_letters_one_type) {
  // The inputs are subscribed as well, so sentences_after can wait until both have reached the
  // listener; 7.3 comes out as 07.3.
  start(recaster_entry(L"nmea", {L"TDS", L"TPW1"}), {fourcc("TDS1"), fourcc("TPW1")});
  put(s_proto::packet_type::tds1, tpt(12.5));
  put(s_proto::packet_type::tpw1, mtw(7.3));
  EXPECT_EQ(sentences_after(2),
            (std::vector<std::string>{"$TSTPT,,M,,P,12.5,M*1F\r\n", "$SDMTW,07.3,C*00\r\n"}));
}

TEST_F(recaster_device_test, a_four_letter_id_with_another_last_letter_selects_nothing) {
  // "TDSx" matches no type, while the three-letter "TPW" still selects "TPW1".
  start(recaster_entry(L"nmea", {L"TDSx", L"TPW"}), {fourcc("TDS1"), fourcc("TPW1")});
  put(s_proto::packet_type::tds1, tpt(12.5));
  put(s_proto::packet_type::tpw1, mtw(7.3));
  EXPECT_EQ(sentences_after(2), (std::vector<std::string>{"$SDMTW,07.3,C*00\r\n"}));
}

TEST_F(recaster_device_test, another_destination_keeps_it_subscribed_but_silent) {
  // Subscribing to "TPW1" lets sentences_after see that the input arrived, so the empty result
  // shows the device handled it and published nothing.
  start(recaster_entry(L"kosval", {L"TPW1"}), {fourcc("TPW1")});
  put(s_proto::packet_type::tpw1, mtw(7.3));
  EXPECT_TRUE(sentences_after(1).empty());
}

TEST_F(recaster_device_test, release_removes_every_subscription) {
  // The id is listed both as a type and as a family, and resetting the device must drop both
  // subscriptions.
  start(recaster_entry(L"nmea", {L"TPW1", L"TPW"}), {fourcc("TPW1")});
  device.reset();
  put(s_proto::packet_type::tpw1, mtw(7.3));
  EXPECT_TRUE(sentences_after(1).empty());
}

TEST_F(recaster_device_test, parameters_and_queries_are_refused) {
  start(recaster_entry(L"nmea", {}));
  s_test::s_log_capture log;
  s_variant v;
  EXPECT_FALSE(device->set_param(L"enable", &v));
  EXPECT_FALSE(device->get_param(L"config", &v));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'enable'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'config'"), 1u) << log.text();
}

TEST(recaster_module, exports_the_device_and_no_tuner) {
  s_test::expect_device_module_without_tuner(L"devices/recaster.dev", L"RECASTER");
}
