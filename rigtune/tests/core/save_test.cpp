// Writing configuration.xml back: what the user did not change stays as it
// was, groups the utility does not edit are kept, a file that could not be
// read is kept aside, and a failed save is reported.
#include <gmock/gmock.h>
#include <rapidcheck.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "platform/utf16.h"
#include "rigtune/core/module_tables.h"
#include "rigtune/tests/core/permissions_apply.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/i_wirehub.h"
#include "tests/support/few_cases_property.h"
#include "tests/support/size_limit.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using s_core::s_platform::to_utf8;
using testing::HasSubstr;
using testing::Not;

namespace {

struct s_set_period final : i_nmeas_enumerator_listener {
  void on_nmea_device(s_nmea_device_record& record) override {
    if (record.device_id == L"DEV4")
      record.out_period_ms = 250;
  }
  void on_changed() override {}
};

mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class save : public rigtune_fixture {
protected:
  void installers_ports();
};

// Every kind of device and link, including a tape player on a USB converter
// that the utility does not edit: after a load, three changes and a save,
// the element tree differs only by those changes.
TEST_F(save, round_trip_changes_only_what_the_user_changed) {
  const std::string original = every_kind_text();
  ASSERT_TRUE(start(original)) << m_log.text();
  m_core->set_thermistor(L"DEV2", 4, 0.001125257, 0.00023472, 8.6e-8);
  m_core->ridivi().group_port = 43300;
  s_set_period period;
  m_core->enum_nmea_devices(&period);
  ASSERT_TRUE(m_core->save_configuration()) << m_log.text();

  std::string expected =
      replaced(original, R"(sensor_type="0" sha="0.000000000" shb="0.000000000" shc="0.000000000")",
               R"(sensor_type="4" sha="0.001125257" shb="0.000234720" shc="0.000000086")");
  expected = replaced(expected, R"(group_port="43215")", R"(group_port="43300")");
  expected = replaced(expected, R"(<out_period ms="500"/>)", R"(<out_period ms="250"/>)");
  m_folder.write("expected.xml", expected);
  EXPECT_EQ(saved_tree(), tree_text(read_configuration(m_folder, "expected.xml")));
  EXPECT_TRUE(m_messages.errors.empty());
  EXPECT_TRUE(m_messages.warnings.empty());
}

// A port no saved device uses leaves the file but stays in the list.
TEST_F(save, ports_no_device_uses_are_not_written) {
  ASSERT_TRUE(start(R"(<configuration><links><links_group module="links/ipwire.lci">
      <link id="LINK1" port="0" param="a"/><link id="LINK2" port="0" param="b"/></links_group></links>
    <devices><device_group module="devices/pingnode.dev">
      <device id="DEV1"><link id="LINK2"/><config sn="5" type="196"/></device>
    </device_group></devices></configuration>)"))
      << m_log.text();
  ASSERT_TRUE(m_core->save_configuration());
  const s_config_data saved = read_configuration(m_folder);
  ASSERT_EQ(saved.links_groups.size(), 1u);
  ASSERT_EQ(saved.links_groups[0].links.size(), 1u);
  EXPECT_EQ(saved.links_groups[0].links[0].id, L"LINK2");
  EXPECT_TRUE(m_core->links()->has_link(L"LINK1"));
}

// A file that cannot be read starts an empty model, is not lost to the
// first save, and the user hears of it.
TEST_F(save, an_unreadable_file_is_copied_aside_before_it_is_saved_over) {
  const std::string damaged =
      "<configuration><devices><device_group module=\"devices/pingnode.dev\"><device id=\"DEV1\">";
  m_folder.write("configuration.xml", damaged);
  std::filesystem::permissions(m_folder.path("configuration.xml"), std::filesystem::perms(0640));
  ASSERT_TRUE(start()) << m_log.text();
  ASSERT_EQ(m_messages.warnings.size(), 1u);
  EXPECT_THAT(s_platform::to_utf8(m_messages.warnings[0]), HasSubstr("configuration.xml.bak"));
  EXPECT_EQ(m_core->find_transceiver_by_sn(0), nullptr);
  EXPECT_EQ(m_folder.read("configuration.xml"), damaged); // nothing written on its own

  ASSERT_TRUE(m_core->save_configuration()) << m_log.text();
  EXPECT_EQ(m_folder.read("configuration.xml.bak"), damaged);
  EXPECT_EQ(mode_of(m_folder.path("configuration.xml.bak")), 0640u);
  EXPECT_NE(saved_tree().find("devices/recorder.dev"), std::string::npos);
  // Only the first save over it copies it.
  std::filesystem::remove(m_folder.path("configuration.xml.bak"));
  ASSERT_TRUE(m_core->save_configuration());
  EXPECT_FALSE(std::filesystem::exists(m_folder.path("configuration.xml.bak")));
  EXPECT_TRUE(m_messages.errors.empty());
}

// A file edited by hand that a save would not write back as it is (values
// the utility cannot take, elements it does not know) is said at the start,
// line by line, and copied aside, whole, before the first save over it. A
// file that lacks a group loses nothing: the save adds the defaults.
TEST_F(save, what_a_save_would_lose_is_said_and_the_file_kept) {
  const std::string original = every_kind_text();
  struct s_case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<std::string> said; // empty: nothing to say, nothing kept
  };
  const s_case cases[] = {
      {"wrong types",
       {{R"(<config sn="1001" type="196"/>)", R"(<config sn="eleven" type="196"/>)"},
        {R"(<out_period ms="500"/>)", R"(<out_period ms="soon"/>)"}},
       {"device 'DEV1' / config: 'sn' = 'eleven' is written as '0'",
        "out_period: 'ms' = 'soon' is written as '1000'"}},
      {"huge numbers",
       {{R"(<config sn="1001" type="196"/>)", R"(<config sn="99999999999999999999" type="196"/>)"}},
       {"config: 'sn' = '99999999999999999999' is written as '"}},
      // An octet out of range refused, never wrapped; a link's port out of
      // range is kept as written (the display program refuses the link
      // and names it, the port dialog refuses it at OK).
      {"a link's port and a transceiver's octet out of range",
       {{"dst:127.0.0.2;proto:udp;port_listen:40501;", "dst:127.0.0.2;proto:udp;port_listen:99999;"},
        {R"(ip4="2" mac1)", R"(ip4="300" mac1)"}},
       {"device 'DEV1' / info: 'ip4' = '300' is written as '0'"}},
      {"unknown elements",
       {{R"(<sound/>)", R"(<sound/><backlight level="7"/>)"},
        {R"(<config sn="1001" type="196"/>)", R"(<config sn="1001" type="196" gain="3"/><heater/>)"}},
       {"main / backlight is left out", "config: 'gain' = '3' is left out",
        "device 'DEV1' / heater is left out"}},
      {"a missing device group",
       {{R"(<device_group module="devices/echodeck.dev">)", R"(<device_group module="devices/none.dev">)"}},
       {}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = original;
    for (const auto& [from, to] : c.edits)
      text = replaced(text, from, to);
    m_messages = {};
    safe_release(m_core);
    std::filesystem::remove(m_folder.path("configuration.xml.bak"));
    ASSERT_TRUE(start(text)) << m_log.text();
    if (c.said.empty()) {
      EXPECT_TRUE(m_messages.warnings.empty()) << s_platform::to_utf8(m_messages.warnings.front());
    } else {
      ASSERT_EQ(m_messages.warnings.size(), 1u);
      const std::string warning = s_platform::to_utf8(m_messages.warnings[0]);
      for (const std::string& line : c.said)
        EXPECT_THAT(warning, HasSubstr(line));
      EXPECT_THAT(warning, Not(HasSubstr("'param' = ")));
      EXPECT_THAT(warning, HasSubstr("configuration.xml.bak"));
    }
    EXPECT_EQ(m_folder.read("configuration.xml"), text); // nothing written on its own
    ASSERT_TRUE(m_core->save_configuration()) << m_log.text();
    EXPECT_EQ(std::filesystem::exists(m_folder.path("configuration.xml.bak")), !c.said.empty());
    if (!c.said.empty()) {
      EXPECT_EQ(m_folder.read("configuration.xml.bak"), text);
    }
  }
  // The file the utility wrote itself is read and written back as it is.
  m_messages = {};
  safe_release(m_core);
  std::filesystem::remove(m_folder.path("configuration.xml.bak"));
  ASSERT_TRUE(start()) << m_log.text();
  EXPECT_TRUE(m_messages.warnings.empty());
}

// When the unreadable file cannot be copied, it is not saved over.
TEST_F(save, no_save_over_a_file_that_cannot_be_kept) {
  std::filesystem::create_directory(m_folder.path("configuration.xml"));
  ASSERT_TRUE(start()) << m_log.text();
  EXPECT_EQ(m_messages.warnings.size(), 1u);
  EXPECT_FALSE(m_core->save_configuration());
  ASSERT_EQ(m_messages.errors.size(), 1u);
  EXPECT_THAT(s_platform::to_utf8(m_messages.errors[0]), HasSubstr("The configuration is not saved"));
  EXPECT_TRUE(std::filesystem::is_directory(m_folder.path("configuration.xml")));
  EXPECT_FALSE(std::filesystem::exists(m_folder.path("configuration.xml.bak")));
}

// The box names what stopped the write: a disk that took no more bytes
// (here a file size limit, which fails the write as a full disk would).
TEST_F(save, a_refused_write_names_its_reason) {
  ASSERT_TRUE(start("<configuration/>")) << m_log.text();
  const std::string before = m_folder.read("configuration.xml");
  {
    s_size_limit full(64);
    EXPECT_FALSE(m_core->save_configuration());
  }
  ASSERT_EQ(m_messages.errors.size(), 1u);
  EXPECT_THAT(s_platform::to_utf8(m_messages.errors[0]),
              HasSubstr("configuration.xml' (write: File too large).\nThe file was left as it was"));
  EXPECT_EQ(m_folder.read("configuration.xml"), before);
}

TEST_F(save, a_failed_write_is_reported_and_the_file_stays) {
  ASSERT_TRUE(start("<configuration/>")) << m_log.text();
  // The file can no longer be replaced.
  std::filesystem::remove(m_folder.path("configuration.xml"));
  std::filesystem::create_directories(m_folder.path("configuration.xml/kept"));
  EXPECT_FALSE(m_core->save_configuration());
  ASSERT_EQ(m_messages.errors.size(), 1u);
  EXPECT_THAT(s_platform::to_utf8(m_messages.errors[0]), HasSubstr("Cannot save the configuration to"));
  EXPECT_TRUE(std::filesystem::exists(m_folder.path("configuration.xml/kept")));

  std::filesystem::remove_all(m_folder.path("configuration.xml"));
  EXPECT_TRUE(m_core->save_configuration());
  EXPECT_EQ(m_messages.errors.size(), 1u);
}

// A configuration the installer made read-only is not replaced by a file
// written beside it: the save is refused, naming why, the file keeps its
// text and its mode, and the work is saved once the file may be written.
TEST_F(save, a_read_only_file_is_not_replaced) {
  ASSERT_TRUE(start("<configuration/>")) << m_log.text();
  const std::string before = m_folder.read("configuration.xml");
  namespace fs = std::filesystem;
  fs::permissions(m_folder.path("configuration.xml"), fs::perms(0444));
  bool saved = true;
  {
    const s_permissions_apply as_an_account;
    saved = m_core->save_configuration();
  }
  EXPECT_FALSE(saved);
  ASSERT_EQ(m_messages.errors.size(), 1u);
  EXPECT_THAT(
      s_platform::to_utf8(m_messages.errors[0]),
      HasSubstr("configuration.xml' (the file cannot be written: it is read-only, mode 0444).\nThe file "
                "was left as it was"));
  EXPECT_EQ(m_folder.read("configuration.xml"), before);
  EXPECT_EQ(mode_of(m_folder.path("configuration.xml")), 0444u);

  fs::permissions(m_folder.path("configuration.xml"), fs::perms(0644));
  {
    const s_permissions_apply as_an_account;
    EXPECT_TRUE(m_core->save_configuration());
  }
  EXPECT_NE(m_folder.read("configuration.xml"), before);
}

namespace {

// The ports in the core's list, and who uses them.
struct s_port_list final : i_links_enumerator_listener {
  void on_port_record(s_port_record& record) override {
    if (record.link && record.link->get_entry())
      ports.emplace_back(record.link->get_entry()->id, record.user);
  }
  std::vector<std::pair<std::wstring, std::wstring>> ports; // id, user
};

// The NMEA devices' ids and ports.
struct s_device_list final : i_nmeas_enumerator_listener {
  void on_nmea_device(s_nmea_device_record& record) override { devices.push_back(record); }
  void on_changed() override {}
  std::vector<s_nmea_device_record> devices;
};

} // namespace

// The installer's day from a fresh installation: LAN ports added, given to
// new NMEA devices, the devices removed, free ports removed, and saves
// answered Yes or No when they ask. Whatever the order, a port the file
// does not hold is unsaved work (Apply offered, Cancel asks) unless a save
// named it and the installer let it go; a save the installer stops writes
// nothing.
// (A case starts the core afresh: a few cases keep the suite quick.)
TEST_F(save, a_port_no_device_uses_is_never_lost_unsaid) {
  check_few_cases("ports no device uses", 12, [this] { installers_ports(); });
}

void save::installers_ports() {
  safe_release(m_core);
  std::filesystem::remove(m_folder.path("configuration.xml"));
  m_messages = {};
  RC_ASSERT(start());
  std::set<std::wstring> let_go; // ports a save named, answered Yes
  int listen_port = 40600;
  const auto actions = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 5), rc::gen::inRange(0, 8)));
  for (const auto& [kind, pick] : actions) {
    s_port_list list;
    m_core->enum_ports(&list);
    std::vector<std::wstring> free;
    for (const auto& [id, user] : list.ports)
      if (user.empty() || user == L"FREE")
        free.push_back(id);
    s_device_list devices;
    m_core->enum_nmea_devices(&devices);
    if (kind == 0) {
      s_link_entry entry{L"", L"16777343",
                         L"enable_listen:1;enable_send:1;dst:127.0.0.1;proto:udp;port_listen:" +
                             std::to_wstring(listen_port) + L";port_send:40500;"};
      ++listen_port;
      RC_ASSERT(m_core->create_port(entry, link_module_path(L"LAN")));
      RC_LOG() << "Ports: Add, LAN " << to_utf8(entry.id) << "\n";
    } else if (kind == 1 && !free.empty()) {
      RC_ASSERT(m_core->create_nmea_device());
      s_device_list now;
      m_core->enum_nmea_devices(&now);
      s_nmea_device_record device = now.devices.back();
      device.link_id = free[size_t(pick) % free.size()];
      RC_ASSERT(m_core->update_nmea_device(device));
      m_core->set_port_user(device.link_id, device.device_id);
      RC_LOG() << "Sensors: Add " << to_utf8(device.device_id) << " on " << to_utf8(device.link_id) << "\n";
    } else if (kind == 2 && !devices.devices.empty()) {
      const std::wstring id = devices.devices[size_t(pick) % devices.devices.size()].device_id;
      m_core->remove_nmea_device(id);
      RC_LOG() << "Sensors: Remove " << to_utf8(id) << "\n";
    } else if (kind == 3 && !free.empty()) {
      const std::wstring id = free[size_t(pick) % free.size()];
      m_core->remove_port(id);
      let_go.erase(id); // ids come back for new ports
      RC_LOG() << "Ports: Remove " << to_utf8(id) << "\n";
    } else if (kind == 4) {
      m_messages.answer = pick % 2 == 0;
      const size_t asked = m_messages.questions.size();
      const bool had_file = std::filesystem::exists(m_folder.path("configuration.xml"));
      const std::string before = had_file ? m_folder.read("configuration.xml") : std::string();
      const bool saved = m_core->save_configuration();
      RC_LOG() << "Apply"
               << (m_messages.questions.size() > asked ? (m_messages.answer ? ", Yes" : ", No") : "")
               << (saved ? ": saved" : ": not saved") << "\n";
      RC_ASSERT(m_messages.errors.empty());
      if (!saved) {
        // Stopped by the installer: nothing written, the work still there.
        RC_ASSERT(m_messages.questions.size() > asked);
        RC_ASSERT(std::filesystem::exists(m_folder.path("configuration.xml")) == had_file);
        if (had_file)
          RC_ASSERT(m_folder.read("configuration.xml") == before);
        RC_ASSERT(m_core->differs_from_saved());
      }
      for (size_t q = asked; saved && q < m_messages.questions.size(); ++q)
        for (const auto& [id, user] : list.ports)
          if (m_messages.questions[q].find(L"'" + id + L"'") != std::wstring::npos)
            let_go.insert(id);
    }
    // Every port the list holds is in the file, or was let go when named,
    // or the sheet offers the work as unsaved.
    s_port_list after;
    m_core->enum_ports(&after);
    std::set<std::wstring> in_file;
    if (std::filesystem::exists(m_folder.path("configuration.xml")))
      for (const s_links_group& group : read_configuration(m_folder).links_groups)
        for (const s_link_entry& link : group.links)
          in_file.insert(link.id);
    for (const auto& [id, user] : after.ports)
      if (!in_file.count(id) && !let_go.count(id)) {
        RC_LOG() << to_utf8(id) << " is neither saved nor let go\n";
        RC_ASSERT(m_core->differs_from_saved());
      }
  }
}
