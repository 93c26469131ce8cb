// The configurator core's lists: ids, ports, transceivers, NMEA devices and
// the observers that pages add and remove.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "rigtune/core/module_tables.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/fourcc.h"
#include "shared/i_link.h"
#include "shared/i_wirehub.h"
#include "shared/s_nmea_group.h"
#include "shared/s_variant.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// A configuration with one transceiver on LINK1 and one NMEA device on LINK3.
const char* const two_devices = R"(<configuration>
  <links><links_group module="links/ipwire.lci">
    <link id="LINK1" port="0" param=""/><link id="LINK2" port="0" param=""/><link id="LINK3" port="0" param=""/>
  </links_group></links>
  <devices>
    <device_group module="devices/pingnode.dev"><device id="DEV1"><link id="LINK1"/><config sn="7" type="196"/></device></device_group>
    <device_group module="devices/nmea.dev"><device id="DEV3"><link id="LINK3"/></device></device_group>
    <device_group module="devices/archdeck.dev"><device id="DEV2"/></device_group>
  </devices></configuration>)";

struct s_ports final : i_links_enumerator_listener {
  void on_port_record(s_port_record& port) override {
    seen.push_back(s_platform::to_utf8(port.link->get_entry()->id + L":" + port.user));
  }
  std::vector<std::string> seen;
};

struct s_counting_observer : i_trns_enumerator_listener, i_nmeas_enumerator_listener, i_links_event_listener {
  void on_transceiver(s_transceiver_record&) override {}
  void on_nmea_device(s_nmea_device_record&) override {}
  void on_changed() override { ++changes; }
  int changes = 0;
};

} // namespace

class main_tuner : public rigtune_fixture {
protected:
  std::vector<std::string> ports() {
    s_ports p;
    m_core->enum_ports(&p);
    return p.seen;
  }
};

// An id the file gives twice would be written back twice, and the display
// program would start one device for two: every holder after the first
// (the tape player's DEV2 and the transceiver come first) gets a new id, its
// port follows it, the user is told, and the save writes distinct ids.
TEST_F(main_tuner, a_device_id_given_twice_is_renumbered) {
  std::string xml = two_devices;
  xml.replace(xml.find(R"(<device id="DEV3">)"), 18,
              R"(<device id="DEV1"><link id="LINK2"/></device><device id="DEV2">)");
  ASSERT_TRUE(start(xml)) << m_log.text();
  EXPECT_THAT(ports(), testing::ElementsAre("LINK1:DEV1", "LINK2:DEV3", "LINK3:DEV4"));
  ASSERT_EQ(m_messages.warnings.size(), 1u);
  EXPECT_THAT(s_platform::to_utf8(m_messages.warnings[0]),
              testing::AllOf(HasSubstr("'DEV1': the NMEA device is now 'DEV3'"),
                             HasSubstr("'DEV2': the NMEA device is now 'DEV4'")));
  EXPECT_EQ(m_log.count_lines("|WARNING|\tDevice id 'DEV1' is used twice"), 1u);
  ASSERT_TRUE(m_core->save_configuration());
  const s_config_data saved = read_configuration(m_folder);
  std::vector<std::wstring> ids;
  for (const s_device_group& group : saved.device_groups)
    for (const s_device_entry& device : group.devices)
      ids.push_back(device.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_THAT(ids, testing::IsSupersetOf({L"DEV1", L"DEV2", L"DEV3", L"DEV4"}));
}

// New ids avoid every id in use, also those of groups the utility keeps
// without editing them (DEV2 of the tape player).
TEST_F(main_tuner, new_ids_are_the_first_free_ones) {
  ASSERT_TRUE(start(two_devices)) << m_log.text();
  std::wstring id;
  ASSERT_TRUE(m_core->generate_device_id(id));
  EXPECT_EQ(id, L"DEV4");
  ASSERT_TRUE(m_core->generate_link_id(id));
  EXPECT_EQ(id, L"LINK4");
  for (const wchar_t* fixed : {L"PLY1", L"REC1", L"NET1", L"KSV1", L"CNV1"})
    EXPECT_TRUE(m_core->is_device_id_used(fixed));
}

TEST_F(main_tuner, nmea_device_ids_run_out_after_999) {
  ASSERT_TRUE(start()) << m_log.text();
  s_counting_observer observer;
  m_core->add_nmea_observer(&observer);
  for (int i = 0; i < 999; ++i)
    ASSERT_TRUE(m_core->create_nmea_device());
  EXPECT_FALSE(m_core->create_nmea_device());
  EXPECT_EQ(m_log.count_lines("|-ERROR-|\tCannot generate new Device ID"), 1u);
  EXPECT_EQ(observer.changes, 999);
  std::wstring id;
  EXPECT_FALSE(m_core->generate_device_id(id));
  m_core->remove_nmea_observer(&observer);
}

// Removing an NMEA device only releases its port; removing a transceiver
// removes its port and the link. The Ports page hears of both.
TEST_F(main_tuner, removing_devices_frees_or_removes_their_ports) {
  ASSERT_TRUE(start(two_devices)) << m_log.text();
  EXPECT_THAT(ports(), ElementsAre("LINK1:DEV1", "LINK2:", "LINK3:DEV3"));
  s_counting_observer port_observer;
  m_core->set_port_observer(&port_observer);

  m_core->remove_nmea_device(L"DEV3");
  EXPECT_THAT(ports(), ElementsAre("LINK1:DEV1", "LINK2:", "LINK3:FREE"));
  EXPECT_EQ(port_observer.changes, 1);
  m_core->remove_transceiver(L"DEV1");
  EXPECT_THAT(ports(), ElementsAre("LINK2:", "LINK3:FREE"));
  EXPECT_FALSE(m_core->links()->has_link(L"LINK1"));
  EXPECT_EQ(port_observer.changes, 2);
  m_core->remove_transceiver(L"DEV1"); // gone: nothing
  m_core->set_port_observer(nullptr);
}

TEST_F(main_tuner, created_ports_get_new_ids_and_the_kinds_module) {
  ASSERT_TRUE(start(two_devices)) << m_log.text();
  s_link_entry mailslot{L"", L"kvr_in", L"tx:kvr_out;"};
  ASSERT_TRUE(m_core->create_port(mailslot, L"links/postwire.lci"));
  EXPECT_EQ(mailslot.id, L"LINK4");
  m_core->set_port_user(L"LINK4", L"KSV1");
  EXPECT_THAT(ports(), ElementsAre("LINK1:DEV1", "LINK2:", "LINK3:DEV3", "LINK4:KSV1"));
  s_io::i_link* link = m_core->links()->get_link(L"LINK4");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->get_entry()->param, L"tx:kvr_out;");
  link->release();
  s_link_entry nowhere{L"", L"1", L""};
  EXPECT_FALSE(m_core->create_port(nowhere, L"links/absent.lci"));
}

// Pages hold ids, not records: they reconfigure a port and edit a copy of
// an NMEA device by id, and an id that is gone changes nothing.
TEST_F(main_tuner, pages_edit_ports_and_nmea_devices_by_id) {
  ASSERT_TRUE(start(two_devices)) << m_log.text();
  s_counting_observer port_observer;
  m_core->set_port_observer(&port_observer);
  EXPECT_TRUE(m_core->configure_port({L"LINK2", L"5", L"speed:9600;"}));
  EXPECT_EQ(port_observer.changes, 1);
  s_io::i_link* link = m_core->links()->get_link(L"LINK2");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(*link->get_entry(), (s_link_entry{L"LINK2", L"5", L"speed:9600;"}));
  link->release();
  EXPECT_FALSE(m_core->configure_port({L"LINK9", L"5", L""}));
  m_core->set_port_observer(nullptr);

  s_nmea_device_record device;
  ASSERT_TRUE(m_core->get_nmea_device(L"DEV3", device));
  device.out_period_ms = 200;
  device.inputs.set({L"Time", {L"ZDA"}, 0});
  ASSERT_TRUE(m_core->update_nmea_device(device));
  s_nmea_device_record again;
  ASSERT_TRUE(m_core->get_nmea_device(L"DEV3", again));
  EXPECT_EQ(again.out_period_ms, 200);
  ASSERT_NE(again.inputs.find(L"Time"), nullptr);
  EXPECT_THAT(again.inputs.find(L"Time")->names, ElementsAre(L"ZDA"));
  m_core->remove_nmea_device(L"DEV3");
  EXPECT_FALSE(m_core->update_nmea_device(device));
  EXPECT_FALSE(m_core->get_nmea_device(L"DEV3", again));
}

// A search starts by dropping what was only found; installed transceivers
// stay, offline until they answer again.
TEST_F(main_tuner, drop_uninstalled_keeps_installed_transceivers_offline) {
  ASSERT_TRUE(start(two_devices)) << m_log.text();
  s_transceiver_entry found;
  found.online = 1;
  found.link_id = L"LINK2";
  s_data::s_cfg_sounder_struct config;
  config.source_id = L"DEV5";
  config.serial_number = 99;
  m_core->add_transceiver(found, config, state_free);
  m_core->find_transceiver_by_sn(7)->entry.online = 1;

  s_counting_observer observer;
  m_core->add_transceiver_observer(&observer);
  m_core->drop_uninstalled_transceivers();
  EXPECT_EQ(observer.changes, 1);
  EXPECT_EQ(m_core->find_transceiver_by_sn(99), nullptr);
  ASSERT_NE(m_core->find_transceiver_by_sn(7), nullptr);
  EXPECT_EQ(m_core->find_transceiver_by_sn(7)->entry.online, 0);
  EXPECT_THAT(ports(), ElementsAre("LINK1:DEV1", "LINK3:DEV3"));
  m_core->remove_transceiver_observer(&observer);
}

// Search replies come in any order: the file's transceiver keeps its id,
// and the new ones get ids, ports and places by serial number, each port
// with its own transceiver's texts, whichever answered first.
TEST_F(main_tuner, found_transceivers_are_numbered_by_serial_number) {
  ASSERT_TRUE(start(two_devices)) << m_log.text();
  const auto found = [&](uint32_t serial, const std::wstring& address) {
    s_transceiver_entry entry;
    entry.online = 1;
    s_data::s_cfg_sounder_struct config;
    config.serial_number = serial;
    m_core->on_transceiver_found(entry, config, link_module_path(L"LAN"),
                                 {L"", address, L"enable_listen:1;dst:" + address + L";"});
  };
  struct s_rows final : i_trns_enumerator_listener {
    void on_transceiver(s_transceiver_record& r) override {
      seen.push_back(s_platform::to_utf8(r.config.source_id + L":" + std::to_wstring(r.config.serial_number) +
                                         L":" + r.entry.link_id));
    }
    void on_changed() override {}
    std::vector<std::string> seen;
  };
  found(30, L"127.0.0.30");
  found(7, L"127.0.0.7"); // the file's
  found(20, L"127.0.0.20");
  found(10, L"127.0.0.10");
  s_rows rows;
  m_core->enum_transceivers(&rows);
  // DEV2 is the tape player's, LINK2 a free port of the file.
  EXPECT_THAT(rows.seen, ElementsAre("DEV1:7:LINK1", "DEV4:10:LINK4", "DEV5:20:LINK5", "DEV6:30:LINK6"));
  EXPECT_THAT(ports(),
              ElementsAre("LINK1:DEV1", "LINK2:", "LINK3:DEV3", "LINK4:DEV4", "LINK5:DEV5", "LINK6:DEV6"));
  for (const auto& [id, address] :
       {std::pair{L"LINK4", L"127.0.0.10"}, {L"LINK5", L"127.0.0.20"}, {L"LINK6", L"127.0.0.30"}}) {
    s_io::i_link* link = m_core->links()->get_link(id);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->get_entry()->port, address);
    EXPECT_EQ(link->get_entry()->param, std::wstring(L"enable_listen:1;dst:") + address + L";");
    link->release();
  }
}

// A page that goes removes itself; an observer may remove itself while it
// is being told.
TEST_F(main_tuner, removed_observers_are_not_called) {
  ASSERT_TRUE(start()) << m_log.text();
  struct s_leaving : s_counting_observer {
    s_main_tuner* core = nullptr;
    void on_changed() override {
      ++changes;
      core->remove_transceiver_observer(this);
    }
  } leaving;
  leaving.core = m_core;
  s_counting_observer staying, gone;
  m_core->add_transceiver_observer(&leaving);
  m_core->add_transceiver_observer(&gone);
  m_core->add_transceiver_observer(&staying);
  m_core->remove_transceiver_observer(&gone);
  m_core->notify_transceiver_observers();
  m_core->notify_transceiver_observers();
  EXPECT_EQ(leaving.changes, 1);
  EXPECT_EQ(gone.changes, 0);
  EXPECT_EQ(staying.changes, 2);
  m_core->remove_transceiver_observer(&staying);
}

// Removing an observer waits for a call to it on another thread, so the page
// can go right after.
TEST_F(main_tuner, removing_an_observer_waits_for_its_call_in_progress) {
  ASSERT_TRUE(start()) << m_log.text();
  struct s_slow : s_counting_observer {
    std::atomic<bool> entered{false}, left{false};
    void on_changed() override {
      entered = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      left = true;
    }
  } slow;
  m_core->add_nmea_observer(&slow);
  std::thread notifier([&] { m_core->notify_nmea_observers(); });
  while (!slow.entered)
    std::this_thread::yield();
  m_core->remove_nmea_observer(&slow);
  EXPECT_TRUE(slow.left);
  notifier.join();
}

// The NMEA settings list the groups the NMEA module offers.
TEST_F(main_tuner, nmea_groups_come_from_the_nmea_module) {
  ASSERT_TRUE(start()) << m_log.text();
  s_variant value;
  ASSERT_TRUE(m_core->config()->get_nmea_groups(&value));
  const void* block = value.blob(sizeof(void*));
  ASSERT_NE(block, nullptr);
  s_nmea::nmea_group_table groups;
  std::memcpy(&groups, block, sizeof groups);
  ASSERT_NE(groups[0], nullptr);
  EXPECT_STRNE(groups[0]->name, L"");
}

// Through i_main the core hands out what it has with a reference, as the
// display's controller does, and has none of the display's services.
TEST_F(main_tuner, seen_as_the_main_controller) {
  ASSERT_TRUE(start()) << m_log.text();
  i_main* main = m_core;
  i_config* config = main->get_config();
  EXPECT_EQ(config, m_core->config());
  EXPECT_EQ(config->ref_count(), 2);
  config->release();
  EXPECT_EQ(main->get_renderer(), nullptr);
  EXPECT_EQ(main->get_theme_mgr(), nullptr);
  EXPECT_EQ(main->get_language(), nullptr);
  EXPECT_FALSE(main->init_renderer(nullptr));
  // Nothing is removed, and the caller is told so.
  s_result result;
  EXPECT_EQ(main->remove_file(&result, m_folder.file_name("configuration.xml").c_str()), -1);
  EXPECT_EQ(result.code, fourcc("DFMO"));
}
