// The six single device records: their defaults, how network sharing and the
// bridge system are read, and what a save writes for each.
#include <gmock/gmock.h>

#include "devices/fleetcast/ridivi_config.h"
#include "rigtune/core/default_records.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "tests/support/config_nodes.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

// What a fresh installation's first save holds, as the defaults give it.
const char* const fresh_configuration = R"(<configuration><devices>
  <device_group module="devices/echodeck.dev">
    <device id="PLY1"><samples ext="kvr" name="ECHO_T" sampled="100"/></device>
  </device_group>
  <device_group module="devices/recorder.dev">
    <device id="REC1">
      <samples ext="kvr" name="ECHO_T" can_use_limit="1">
        <sample id="100" idx_tbl="1" use_em_table="1"><packet id="SC" packed="1"/><packet id="TC" packed="1"/></sample>
        <sample id="10" idx_tbl="1" idx_time="1"><packet id="POS"/></sample>
        <sample id="0"><packet id="TME"/><packet id="DAT"/><packet id="SPD"/><packet id="HDG"/><packet id="MES"/>
          <packet id="TPW"/><packet id="TFI"/><packet id="TDS"/></sample>
        <sample id="-1"><packet id="CFS"/></sample>
      </samples>
      <samples ext="kvn" name="NAV_T" enable_manual="1">
        <sample id="20"><packet id="TME"/></sample>
        <sample id="0"><packet id="DAT"/><packet id="POS"/><packet id="SPD"/><packet id="HDG"/><packet id="DPH"/></sample>
      </samples>
    </device>
  </device_group>
  <device_group module="devices/time.dev"><device id="TME1"/></device_group>
  <device_group module="devices/recaster.dev">
    <device id="CNV1"><packs to="nmea"><packet id="DPH"/><packet id="TPW"/><packet id="TFI"/><packet id="TDS"/></packs></device>
  </device_group>
</devices></configuration>)";

s_device_entry device(std::vector<s_config_prop> props, std::vector<s_config_node> children) {
  return {L"", element(L"device", std::move(props), std::move(children))};
}

} // namespace

class default_records : public rigtune_fixture {};

// Without configuration.xml the utility starts, and its first save writes
// the four plain records with their defaults and nothing else.
TEST_F(default_records, a_fresh_installation_saves_the_defaults) {
  ASSERT_TRUE(start()) << m_log.text();
  EXPECT_TRUE(m_messages.warnings.empty()); // no file is no damaged file
  // A fresh installation is no fault either.
  EXPECT_EQ(m_log.count_lines("| INFO  |\tNo configuration file '"), 1u) << m_log.text();
  EXPECT_EQ(m_log.count_lines("ERROR"), 0u) << m_log.text();
  ASSERT_TRUE(m_core->save_configuration()) << m_log.text();
  m_folder.write("expected.xml", fresh_configuration);
  EXPECT_EQ(saved_tree(), tree_text(read_configuration(m_folder, "expected.xml")));
  EXPECT_FALSE(std::filesystem::exists(m_folder.path("configuration.xml.bak")));
}

TEST(default_records_read, network_sharing) {
  s_ridivi_record record;
  fill_ridivi_defaults(record);
  EXPECT_EQ(record.packs.size(), 13u);
  EXPECT_EQ(record.packs.back(), (s_ridivi_pack{L"NMA", 1}));
  // A station made by the utility meets one whose file names no port or group.
  const s_devices::s_ridivi_config by_hand;
  EXPECT_EQ(record.server_port, by_hand.server_port);
  EXPECT_EQ(record.group_port, by_hand.group_port);
  EXPECT_EQ(record.group_address, std::wstring(by_hand.group_address.begin(), by_hand.group_address.end()));

  // No "enabled" attribute: enabled. Only "1" makes a pack server-only.
  read_ridivi_record(device({{L"id", L"NET7"}},
                            {element(L"role", {{L"server", L"2"}, {L"forced_start_server", L"0"}}),
                             element(L"remote", {{L"port", L"5000"}}),
                             element(L"packs", {{L"group_ip", L"239.1.2.3"}, {L"group_port", L"6000"}},
                                     {element(L"packet", {{L"id", L"POS"}, {L"only_server", L"yes"}}),
                                      element(L"packet", {{L"id", L""}}), element(L"other", {{L"id", L"X"}}),
                                      element(L"packet", {{L"id", L"NMA"}, {L"only_server", L"1"}})}),
                             element(L"extra")}),
                     record);
  EXPECT_EQ(record.enabled, 1);
  EXPECT_EQ(record.server, 1);
  EXPECT_EQ(record.forced_start, 0);
  EXPECT_EQ(record.server_port, 5000);
  EXPECT_EQ(record.group_port, 6000);
  EXPECT_EQ(record.group_address, L"239.1.2.3");
  EXPECT_THAT(record.packs, ElementsAre(s_ridivi_pack{L"POS", 0}, s_ridivi_pack{L"NMA", 1}));

  read_ridivi_record(device({{L"enabled", L"0"}}, {}), record);
  EXPECT_EQ(record.enabled, 0);
}

TEST(default_records_read, bridge_system) {
  s_kosval_record record;
  fill_kosval_defaults(record);
  EXPECT_EQ(record.navblock, 1);
  EXPECT_EQ(record.trnblock, 1);
  read_kosval_record(
      device({}, {element(L"link", {{L"id", L"SLOT1"}}),
                  element(L"link", {{L"id", L"SLOT2"}, {L"inbuild", L"1"}}), element(L"navblock")}),
      record);
  EXPECT_EQ(record.enabled, 1);
  EXPECT_EQ(record.external_link_id, L"SLOT1");
  EXPECT_EQ(record.builtin_link_id, L"SLOT2");
  EXPECT_EQ(record.navblock, 1);
  EXPECT_EQ(record.trnblock, 0);
}

// What the configuration says replaces the defaults; the ids stay the core's;
// sharing and the bridge system are written only while enabled, and the
// bridge system's ports only then.
TEST_F(default_records, configured_records_are_written_back_under_their_ids) {
  ASSERT_TRUE(start(R"(<configuration>
  <links><links_group module="links/postwire.lci">
    <link id="LINK1" port="kvr_nav_in" param="tx:kvr_nav_out;"/><link id="LINK2" port="kvr_own" param="tx:kvr_peer;"/>
  </links_group></links>
  <devices>
    <device_group module="devices/recorder.dev"><device id="REC9"><limits size="20"><keep days="3"/></limits></device></device_group>
    <device_group module="devices/fleetcast.dev"><device id="X"><remote port="5000"/></device></device_group>
    <device_group module="devices/kosval.dev"><device id="Y" enabled="1">
      <link id="LINK1"/><link id="LINK2" inbuild="1"/><trnblock/>
    </device></device_group>
  </devices></configuration>)"))
      << m_log.text();
  EXPECT_EQ(m_core->recorder().device_id, L"REC1");
  ASSERT_TRUE(m_core->save_configuration());
  // As the writers build them, attributes in their order (the file keeps
  // them in the XML library's order, which no reader relies on).
  const std::string saved = tree_text(m_core->config()->data());
  const auto between = [&](const char* from, const char* to) {
    const size_t a = saved.find(from), b = saved.find(to, a);
    return a == std::string::npos ? std::string() : saved.substr(a, b - a);
  };
  EXPECT_EQ(between("device_group devices/recorder.dev", "device_group devices/time"),
            "device_group devices/recorder.dev\n  device id=\"REC1\"\n    limits size=\"20\"\n      keep "
            "days=\"3\"\n");
  EXPECT_EQ(between("device_group devices/fleetcast.dev", "device_group devices/kosval"),
            "device_group devices/fleetcast.dev\n"
            "  device id=\"NET1\" enabled=\"1\"\n"
            "    role server=\"0\" forced_start_server=\"0\"\n"
            "    remote port=\"5000\"\n"
            "    packs group_ip=\"239.255.43.215\" group_port=\"43215\"\n");
  EXPECT_EQ(between("device_group devices/kosval.dev", "device_group devices/recaster"),
            "device_group devices/kosval.dev\n"
            "  device id=\"KSV1\" enabled=\"1\"\n"
            "    link id=\"LINK1\"\n"
            "    link id=\"LINK2\" inbuild=\"1\"\n"
            "    trnblock\n");
  EXPECT_NE(saved.find("links_group links/postwire.lci\n  link id=\"LINK1\""), std::string::npos) << saved;

  m_core->ridivi().enabled = 0;
  m_core->kosval().enabled = 0;
  ASSERT_TRUE(m_core->save_configuration());
  const std::string after = tree_text(m_core->config()->data());
  EXPECT_EQ(after.find("fleetcast"), std::string::npos) << after;
  EXPECT_EQ(after.find("kosval"), std::string::npos) << after;
  EXPECT_EQ(after.find("links_group"), std::string::npos) << after; // no saved device uses them now
}
