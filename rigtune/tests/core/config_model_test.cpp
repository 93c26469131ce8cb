// The configuration model: how transceivers and NMEA devices are read from
// and written to their elements, and what the utility's start-up loads.
#include <gmock/gmock.h>

#include "rigtune/core/module_tables.h"
#include "rigtune/core/s_config_tuner.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/i_link.h"
#include "shared/i_unitmaster.h"
#include "shared/i_wirehub.h"
#include "tests/support/comma_locale.h"
#include "tests/support/config_nodes.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

// Builds a transceiver device element whose children come in a fixed order (link, config,
// termosensor, info), followed by any bands; the writer must produce this same order for the
// equality checks below to pass. The type argument lands in the config element's type attribute.
s_config_node transceiver_element(const std::wstring& type, std::vector<s_config_node> bands) {
  s_config_node device =
      element(L"device", {{L"id", L"DEV1"}},
              {element(L"link", {{L"id", L"LINK1"}}), element(L"config", {{L"sn", L"1042"}, {L"type", type}}),
               element(L"termosensor", {{L"sensor_type", L"2"},
                                        {L"sha", L"0.001124975"},
                                        {L"shb", L"0.000234800"},
                                        {L"shc", L"0.000000085"}}),
               element(L"info", {{L"ver", L"515"},
                                 {L"crc", L"48879"},
                                 {L"ip1", L"127"},
                                 {L"ip2", L"0"},
                                 {L"ip3", L"0"},
                                 {L"ip4", L"2"},
                                 {L"mac1", L"2"},
                                 {L"mac2", L"0"},
                                 {L"mac3", L"94"},
                                 {L"mac4", L"16"},
                                 {L"mac5", L"32"},
                                 {L"mac6", L"48"}})});
  // The bands go after info, so a written band only matches if the writer also emits bands last.
  for (auto& band : bands)
    device.children.push_back(std::move(band));
  return device;
}

// The transducer defaults to empty, which is the only value the writer puts back. A band built
// with a transducer therefore compares equal only before a round trip.
s_config_node hf(const wchar_t* freq, const wchar_t* transducer = L"") {
  return element(L"hf_freq", {{L"freq", freq}, {L"transducer_type", transducer}});
}

// For example, lf(L"38000", L"2") reads back as lf_frequency 38000 and trawl_type 2.
s_config_node lf(const wchar_t* freq, const wchar_t* trawl, const wchar_t* transducer = L"") {
  return element(L"lf_freq", {{L"freq", freq}, {L"trawl_type", trawl}, {L"transducer_type", transducer}});
}

// Reads into a fresh config and entry, then writes into a fresh device. Whatever the reader
// ignores or normalises is therefore lost or changed in the result.
s_device_entry rewritten_transceiver(const s_device_entry& file) {
  s_data::s_cfg_sounder_struct config;
  s_transceiver_entry entry;
  s_config_tuner::read_sounder_device(file, config, entry);
  s_device_entry written;
  s_config_tuner::write_sounder_device(written, config, entry);
  return written;
}

} // namespace

// Each read field is checked on its own, and then the full write is compared with the source.
// Attributes that are not checked one by one, such as shb and the sensor type, still have to
// survive the round trip.
TEST(config_model, transceiver_element_reads_into_the_record_and_back) {
  const s_device_entry file{L"DEV1", transceiver_element(L"196", {hf(L"200000"), lf(L"38000", L"2")})};
  s_data::s_cfg_sounder_struct config;
  s_transceiver_entry entry;
  s_config_tuner::read_sounder_device(file, config, entry);
  EXPECT_EQ(config.source_id, L"DEV1");
  EXPECT_EQ(entry.link_id, L"LINK1");
  EXPECT_EQ(config.serial_number, 1042u);
  EXPECT_EQ(config.type_code, 196);
  // Type 196 sets both channel kinds to 1, so both the hf and lf bands are read.
  EXPECT_EQ(config.lf_channel_kind, 1u);
  EXPECT_EQ(config.hf_channel_kind, 1u);
  EXPECT_EQ(config.sensor_type, 2u);
  EXPECT_DOUBLE_EQ(config.sha, 0.001124975);
  EXPECT_DOUBLE_EQ(config.shc, 8.5e-8);
  EXPECT_EQ(config.lf_frequency, 38000u);
  EXPECT_EQ(config.trawl_type, 2u);
  EXPECT_EQ(entry.version, 515);
  EXPECT_EQ(entry.checksum, 48879);
  // The ip1 to ip4 attributes fill entry.ip in that order, and mac1 to mac6 fill entry.mac the
  // same way.
  EXPECT_THAT(entry.ip, ElementsAre(127, 0, 0, 2));
  EXPECT_THAT(entry.mac, ElementsAre(2, 0, 94, 16, 32, 48));

  s_device_entry written;
  s_config_tuner::write_sounder_device(written, config, entry);
  EXPECT_EQ(written, file);
}

// The bands written follow the channel kinds that the type code gives; the
// transducer is always written empty.
TEST(config_model, transceiver_bands_follow_the_type_code) {
  // written_type is the type attribute expected after a rewrite; it differs from the read type
  // only in the refused case.
  const struct {
    const wchar_t* type;
    const wchar_t* written_type;
    bool hf, lf;
  } cases[] = {
      {L"196", L"196", true, true},  // both channels
      {L"66", L"66", false, true},   // low frequency only
      {L"140", L"140", true, false}, // high frequency only, user frequencies
      {L"3", L"3", false, false},    // below 64: no channel kinds
      {L"65", L"0", false, false},   // refused by the type decoding
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Every file carries both bands, each with a transducer, so the expected result shows which
    // bands the type keeps and that the transducers are dropped.
    const s_device_entry file{
        L"DEV1", transceiver_element(c.type, {hf(L"210000", L"T50"), lf(L"50000", L"1", L"T9")})};
    std::vector<s_config_node> bands;
    // A kept band still has its frequency (210000 or 50000), while its transducer comes back
    // empty.
    if (c.hf)
      bands.push_back(hf(L"210000"));
    if (c.lf)
      bands.push_back(lf(L"50000", L"1"));
    EXPECT_EQ(rewritten_transceiver(file).node, transceiver_element(c.written_type, bands));
  }
}

// Coefficients keep nine decimals and a decimal point whatever LC_NUMERIC says.
TEST(config_model, coefficients_are_written_with_nine_decimals_in_any_locale) {
  // Sets LC_NUMERIC to one that uses a decimal comma for this scope, so that a locale-dependent
  // formatter or parser would fail the checks below.
  s_comma_locale comma;
  if (!comma.active())
    GTEST_SKIP() << "the test locale was not made";
  s_data::s_cfg_sounder_struct config;
  config.sha = 0.001128;
  config.shb = 0.0002341;
  config.shc = 8.7e-8;
  s_device_entry written;
  s_config_tuner::write_sounder_device(written, config, s_transceiver_entry{});
  // The termosensor is the third child in the written order. at() throws if the writer emitted
  // fewer children, which fails the test instead of reading out of range.
  const s_config_node& sensor = written.node.children.at(2);
  // 0.001128 is padded to nine decimals as "0.001128000", and 8.7e-8 becomes "0.000000087".
  EXPECT_EQ(sensor.get_prop(L"sha"), L"0.001128000");
  EXPECT_EQ(sensor.get_prop(L"shb"), L"0.000234100");
  EXPECT_EQ(sensor.get_prop(L"shc"), L"0.000000087");
  s_data::s_cfg_sounder_struct read;
  s_transceiver_entry entry;
  // Reading back under the same comma locale yields the original doubles, so parsing does not
  // depend on the locale either.
  s_config_tuner::read_sounder_device(written, read, entry);
  EXPECT_DOUBLE_EQ(read.sha, 0.001128);
  EXPECT_DOUBLE_EQ(read.shb, 0.0002341);
}

// The input holds a comment element, an unknown child, a second sensor with the same id and an
// out-of-range period. Each of these is something the reader must drop or resolve.
TEST(config_model, nmea_device_keeps_its_sensors_in_file_order) {
  const s_device_entry file{
      L"DEV2", element(L"device", {{L"id", L"DEV2"}},
                       {element(L"link", {{L"id", L"GPS"}}), element(L"out_period", {{L"ms", L"70000"}}),
                        element(L"nmea_in", {},
                                {sensor(L"Tmp. Water", {L"SDMTW"}), element(L"comment"),
                                 element(L"sensor", {{L"id", L"Coordinates"}},
                                         {element(L"GPGGA", {{L"weight", L"2"}}), element(L"GPRMC")}),
                                 sensor(L"Tmp. Water", {L"YXMTW", L"SDMTW"})}),
                        element(L"nmea_out", {}, {sensor(L"Depth", {L"SDDBT"})}), element(L"unknown")})};
  s_nmea_device_record record;
  s_config_tuner::read_nmea_device(file, record);
  EXPECT_EQ(record.device_id, L"DEV2");
  EXPECT_EQ(record.link_id, L"GPS");
  EXPECT_EQ(record.out_period_ms, 1000); // out of range: the default, as the device reads it
  // There are two inputs, not three: the comment element is skipped, and the repeated id does not
  // add an entry. The nmea_out sensor is kept apart from the inputs.
  ASSERT_EQ(record.inputs.size(), 2u);
  EXPECT_THAT(record.inputs.find(L"Tmp. Water")->names, ElementsAre(L"YXMTW", L"SDMTW")); // replaced in place
  EXPECT_EQ(record.inputs.find(L"Coordinates")->output, 0);

  // Written in the order read; sentence elements come back bare.
  s_device_entry written;
  s_config_tuner::write_nmea_device(record, written);
  // The comment and unknown elements are gone, the GPGGA weight is not written back, and nmea_out
  // follows nmea_in.
  const s_device_entry expected{
      L"DEV2", element(L"device", {{L"id", L"DEV2"}},
                       {element(L"link", {{L"id", L"GPS"}}), element(L"out_period", {{L"ms", L"1000"}}),
                        element(L"nmea_in", {},
                                {sensor(L"Tmp. Water", {L"YXMTW", L"SDMTW"}),
                                 sensor(L"Coordinates", {L"GPGGA", L"GPRMC"})}),
                        element(L"nmea_out", {}, {sensor(L"Depth", {L"SDDBT"})})})};
  EXPECT_EQ(written, expected);
}

// Tests that use this fixture start the full core from a configuration text rather than calling
// the readers directly.
class config_model_start : public rigtune_fixture {};

// Every page can offer every kind, whatever the configuration names.
TEST_F(config_model_start, a_configuration_without_groups_loads_every_module) {
  // The log is streamed on failure so that a start-up error shows its cause.
  ASSERT_TRUE(start("<configuration/>")) << m_log.text();
  s_devices::i_unitmaster* units = m_core->get_unitmaster();
  // Both module tables end with a null pointer, and module_file turns each module name into the
  // path that is checked as loaded.
  for (const wchar_t* const* m = device_modules_in_load_order; *m; ++m)
    EXPECT_TRUE(units->is_module_loaded(m_core->config()->module_file(*m).c_str()))
        << s_platform::to_utf8(*m);
  // The unit master pointer carries a reference that this test must give back once the checks are
  // done.
  units->release();
  for (const wchar_t* const* m = link_modules_in_load_order; *m; ++m)
    EXPECT_TRUE(m_core->links()->is_module_loaded(m_core->config()->module_file(*m).c_str()))
        << s_platform::to_utf8(*m);
  EXPECT_TRUE(m_messages.errors.empty());
  EXPECT_TRUE(m_messages.warnings.empty());
}

namespace {

// Keeps a copy of each record as it is enumerated, so the records outlive the callback.
struct s_seen_transceivers final : i_trns_enumerator_listener {
  void on_transceiver(s_transceiver_record& record) override { records.push_back(record); }
  void on_changed() override {}
  std::vector<s_transceiver_record> records;
};

struct s_seen_ports final : i_links_enumerator_listener {
  // Each port becomes "type id user". A port with no user keeps its trailing space, as in "LAN
  // LINK2 ".
  void on_port_record(s_port_record& port) override {
    ports.push_back(
        s_platform::to_utf8(port.type_name + L" " + port.link->get_entry()->id + L" " + port.user));
  }
  std::vector<std::string> ports;
};

} // namespace

TEST_F(config_model_start, configured_devices_and_links_become_records_and_ports) {
  // LINK1 is declared in two separate ipwire groups, the second time with port 5. DEV1 sits on
  // LINK1 and DEV2 on the COM link GPS.
  ASSERT_TRUE(start(R"(<configuration><links>
    <links_group module="links/ipwire.lci"><link id="LINK1" port="0" param=""/><link id="LINK2" port="0" param=""/></links_group>
    <links_group module="links/comwire.lci"><link id="GPS" port="3" param="speed:4800;"/></links_group>
    <links_group module="links/ipwire.lci"><link id="LINK1" port="5" param=""/></links_group>
  </links><devices>
    <device_group module="devices/pingnode.dev"><device id="DEV1"><link id="LINK1"/><config sn="7" type="196"/></device></device_group>
    <device_group module="devices/nmea.dev"><device id="DEV2"><link id="GPS"/></device></device_group>
  </devices></configuration>)"))
      << m_log.text();
  s_seen_transceivers transceivers;
  m_core->enum_transceivers(&transceivers);
  // Only the pingnode device is a transceiver; the nmea device never reaches this listener.
  ASSERT_EQ(transceivers.records.size(), 1u);
  const s_transceiver_record& t = transceivers.records[0];
  EXPECT_EQ(t.installed, state_installed);
  EXPECT_EQ(t.entry.online, 0);
  EXPECT_EQ(t.entry.type_name, L"KTRBn");
  EXPECT_EQ(t.entry.module_path, L"devices/pingnode.dev");
  // The second LINK1 is refused by the link controller: the first is
  // reported again (the file's two LAN groups read as one).
  s_seen_ports ports;
  m_core->enum_ports(&ports);
  // The COM link is reported after the LAN ones and carries its NMEA user DEV2.
  EXPECT_THAT(ports.ports, ElementsAre("LAN LINK1 DEV1", "LAN LINK2 ", "LAN LINK1 ", "COM GPS DEV2"));
}
