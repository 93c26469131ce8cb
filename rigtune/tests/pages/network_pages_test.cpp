// The Network and Merovax pages: what their controls store on apply, the
// refused ports and addresses, and the mailslot ports of the bridge
// connection.
#include <gmock/gmock.h>

#include <array>

#include "rigtune/pages/network_pages.h"
#include "rigtune/tests/pages/page_fixture.h"
#include "shared/i_link.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

// One enabled sharing device: server="1" shows as the backup box ticked and
// forced_start_server="0" as the forced box clear. 43213 and 43215 are the stored ports that every
// refused apply must leave in place, and the out-of-range test finds and rewrites these exact
// texts.
const char* const sharing_xml = R"(<configuration><devices>
  <device_group module="devices/fleetcast.dev">
    <device id="NET1" enabled="1">
      <role server="1" forced_start_server="0"/><remote port="43213"/>
      <packs group_ip="239.1.2.3" group_port="43215"><packet id="POS"/></packs>
    </device>
  </device_group>
</devices></configuration>)";

// Each test starts a core from sharing_xml and builds the Network page on that core's ridivi
// record, which the assertions then read back.
class network_page : public page_fixture {
protected:
  using page = s_network_page;

  void SetUp() override {
    // An ASSERT in SetUp ends the test before the page is built; the core's log text explains why
    // the start failed.
    ASSERT_TRUE(start(sharing_xml)) << m_log.text();
    m_page = std::make_unique<page>(m_core->ridivi());
  }
  // The page was built on the core's record, so it is destroyed before the base teardown runs.
  void TearDown() override {
    m_page.reset();
    page_fixture::TearDown();
  }

  std::unique_ptr<page> m_page;
};

TEST_F(network_page, opens_with_the_sharing_record) {
  s_fake_view& view = open(*m_page);
  EXPECT_TRUE(view[page::id_enabled].checked);
  EXPECT_TRUE(view[page::id_backup].checked);
  EXPECT_FALSE(view[page::id_forced].checked);
  EXPECT_EQ(view[page::id_remote_port].text, L"43213");
  EXPECT_EQ(view[page::id_group_port].text, L"43215");
  EXPECT_EQ(view[page::id_group_address].address, (t_octets{239, 1, 2, 3}));
  // These controls are enabled only because the sharing box is ticked; the switched-off test
  // checks the opposite.
  for (int id :
       {page::id_backup, page::id_forced, page::id_group_address, page::id_remote_port, page::id_group_port})
    EXPECT_TRUE(view[id].enabled) << id;
}

// Both limits are inclusive: 29999 and 50001 are refused, while 30000 and 50000 are stored. Text
// with letters is refused like a number out of range.
TEST_F(network_page, ports_lie_from_30000_to_50000) {
  struct s_case {
    const wchar_t* remote;
    const wchar_t* group;
    const wchar_t* message; // null: stored
  };
  // Each refusal names the field's box, what it holds and the range.
  const s_case cases[] = {
      {L"29999", L"40000",
       L"Remote settings, Port: '29999' is no port number here.\nPort number must be between: 30000 - 50000"},
      {L"40000", L"50001",
       L"Data listeners settings, Port: '50001' is no port number here.\nPort number must be between: 30000 "
       L"- "
       L"50000"},
      {L"port", L"40000",
       L"Remote settings, Port: 'port' is no port number here.\nPort number must be between: 30000 - 50000"},
      {L"40000", L"43213x",
       L"Data listeners settings, Port: '43213x' is no port number here.\nPort number must be between: 30000 "
       L"- 50000"},
      {L"30000", L"50000", nullptr},
  };
  s_fake_view& view = open(*m_page);
  for (const s_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.remote << " " << c.group);
    // Cleared on each pass, so each case sees only its own messages.
    view.messages.clear();
    view.type(page::id_remote_port, c.remote);
    view.type(page::id_group_port, c.group);
    // apply returns true only when it stored the values.
    EXPECT_EQ(m_page->apply(), c.message == nullptr);
    if (c.message) {
      EXPECT_THAT(view.messages_text(), ElementsAre(c.message));
      // Apply is all or nothing. In the second case the remote port 40000 is acceptable, yet the
      // record still holds the file's 43213, because the group port failed.
      EXPECT_EQ(m_core->ridivi().server_port, 43213);
      EXPECT_EQ(m_core->ridivi().group_port, 43215);
    }
  }
  // Only the last case stored anything, so the record holds exactly the two limits.
  EXPECT_EQ(m_core->ridivi().server_port, 30000);
  EXPECT_EQ(m_core->ridivi().group_port, 50000);

  // Staged without a word: each acceptable value, and whether all were.
  view.messages.clear();
  view.type(page::id_remote_port, L"31000");
  view.type(page::id_group_port, L"port");
  // stage keeps each acceptable value and reports false if any failed. Here 31000 is stored while
  // the group port stays at 50000.
  EXPECT_FALSE(m_page->stage());
  EXPECT_EQ(m_core->ridivi().server_port, 31000);
  EXPECT_EQ(m_core->ridivi().group_port, 50000);
  view.type(page::id_group_port, L"32000");
  EXPECT_TRUE(m_page->stage());
  EXPECT_EQ(m_core->ridivi().group_port, 32000);
  // Staging never raises a message, unlike apply.
  EXPECT_TRUE(view.messages.empty());
}

// A port in the file that no port can be is shown as written and refused
// until put right, never cut to 16 bits (99999 would read as 34463).
TEST_F(network_page, a_port_out_of_range_in_the_file_is_shown_as_written) {
  // The page goes before the core it refers to is released; then a new core starts from the edited
  // file.
  m_page.reset();
  safe_release(m_core);
  std::string xml = sharing_xml;
  xml.replace(xml.find("43213"), 5, "99999");
  xml.replace(xml.find("43215"), 5, "70000");
  ASSERT_TRUE(start(xml)) << m_log.text();
  m_page = std::make_unique<page>(m_core->ridivi());
  s_fake_view& view = open(*m_page);
  EXPECT_EQ(view[page::id_remote_port].text, L"99999");
  EXPECT_EQ(view[page::id_group_port].text, L"70000");
  // The group port 70000 is out of range as well, but only the remote port's refusal is shown.
  EXPECT_FALSE(m_page->apply());
  EXPECT_THAT(
      view.messages_text(),
      ElementsAre(L"Remote settings, Port: '99999' is no port number here.\nPort number must be between: "
                  L"30000 - 50000"));
  // The refused apply leaves the file's value in the record unchanged.
  EXPECT_EQ(m_core->ridivi().server_port, 99999);
}

// A blank or too large octet of the group is refused, never guessed.
TEST_F(network_page, the_group_takes_only_octets_from_0_to_255) {
  s_fake_view& view = open(*m_page);
  // The first case has two faults, 999 and a blank second field; only the first field is named.
  const std::pair<std::array<std::wstring, 4>, const wchar_t*> cases[] = {
      {{L"999", L"", L"1", L"200"},
       L"The first field of the address holds 999, more than 255: every field takes a number from 0 to 255."},
      {{L"239", L"1", L"1", L""},
       L"The fourth field of the address is blank: every field takes a number from 0 to 255."}};
  for (const auto& [typed, said] : cases) {
    view.messages.clear();
    view.type_address(page::id_group_address, typed);
    EXPECT_FALSE(m_page->apply());
    EXPECT_THAT(view.messages_text(), ElementsAre(said));
    // The refusal moves the focus to the address control.
    EXPECT_EQ(view.focused, page::id_group_address);
    EXPECT_EQ(m_core->ridivi().group_address, L"239.1.2.3");
  }
}

// Only multicast groups: a refused first octet becomes 225 and takes the caret.
TEST_F(network_page, the_group_is_a_multicast_address) {
  struct s_case {
    t_octets typed;
    bool stored;
    t_octets shown;
  };
  const s_case cases[] = {
      {{224, 0, 0, 1}, false, {225, 0, 0, 1}},
      {{240, 9, 8, 7}, false, {225, 9, 8, 7}},
      {{225, 0, 0, 0}, true, {225, 0, 0, 0}},
      {{239, 255, 255, 255}, true, {239, 255, 255, 255}},
  };
  s_fake_view& view = open(*m_page);
  for (const s_case& c : cases) {
    view.messages.clear();
    // Focus is reset first, so a later check that focus is on the address proves apply moved it
    // there.
    view.focused = 0;
    const std::wstring before = m_core->ridivi().group_address;
    view.set_address_by_user(page::id_group_address, c.typed);
    EXPECT_EQ(m_page->apply(), c.stored);
    EXPECT_EQ(view[page::id_group_address].address, c.shown);
    if (c.stored) {
      // A stored group is written as dotted decimal text built from the four octets.
      EXPECT_EQ(m_core->ridivi().group_address,
                s_platform::from_utf8(std::to_string(c.typed[0]) + "." + std::to_string(c.typed[1]) + "." +
                                      std::to_string(c.typed[2]) + "." + std::to_string(c.typed[3])));
    } else {
      EXPECT_THAT(view.messages_text(),
                  ElementsAre(L"Multicast IP adress must be in range: '225.0.0.0 - 239.255.255.255'"));
      EXPECT_EQ(view.focused, page::id_group_address);
      EXPECT_EQ(m_core->ridivi().group_address, before);
    }
  }
}

// Switched off, the settings are greyed out, yet apply stores them.
TEST_F(network_page, settings_are_stored_while_sharing_is_off) {
  s_fake_view& view = open(*m_page);
  // Unticking the box greys out the same five controls that the opening test found enabled.
  view.tick(page::id_enabled, false);
  for (int id :
       {page::id_backup, page::id_forced, page::id_group_address, page::id_remote_port, page::id_group_port})
    EXPECT_FALSE(view[id].enabled) << id;
  // apply reads the controls' state even while they are disabled.
  view[page::id_forced].checked = true;
  view[page::id_remote_port].text = L"44444";
  ASSERT_TRUE(m_page->apply());
  const s_ridivi_record& record = m_core->ridivi();
  // Every field is stored, including enabled as 0. The server flag keeps the file's 1, and the
  // address is unchanged.
  EXPECT_EQ(record.enabled, 0);
  EXPECT_EQ(record.server, 1);
  EXPECT_EQ(record.forced_start, 1);
  EXPECT_EQ(record.server_port, 44444);
  EXPECT_EQ(record.group_address, L"239.1.2.3");
}

// With no view ever opened, apply succeeds and leaves the record untouched.
TEST_F(network_page, a_page_never_opened_stores_nothing) {
  const uint16_t port = m_core->ridivi().server_port;
  EXPECT_TRUE(m_page->apply());
  EXPECT_EQ(m_core->ridivi().server_port, port);
}

// The Merovax page works on an empty configuration, with the core and its kosval record.
class merovax_page : public page_fixture {
protected:
  using page = s_merovax_page;

  void SetUp() override {
    ASSERT_TRUE(start("<configuration/>")) << m_log.text();
    m_page = std::make_unique<page>(*m_core, m_core->kosval());
  }
  void TearDown() override {
    m_page.reset();
    page_fixture::TearDown();
  }

  std::unique_ptr<page> m_page;
};

// Ticking makes the two mailslot ports at once; clearing removes them.
TEST_F(merovax_page, the_box_makes_and_removes_the_mailslot_ports) {
  s_fake_view& view = open(*m_page);
  EXPECT_EQ(view[page::id_main_port].text, L"FREE");
  // Before the box is ticked the main port shows FREE and the blocks are greyed out.
  EXPECT_FALSE(view[page::id_nav_block].enabled);
  // Two rounds show that ticking again after clearing makes a fresh pair of ports.
  for (int round = 0; round < 2; ++round) {
    view.tick(page::id_enabled, true);
    const std::wstring main = view[page::id_main_port].text, plugin = view[page::id_plugin_port].text;
    // port() finds the link by the id shown in the box. The main port carries the full parameters
    // and the plugin port the compact ones, and KSV1 is the user of both.
    EXPECT_EQ(port(main), std::make_pair(s_link_entry{main, L"kvrrxsdfull", L"tx:kosvalrxsdfull;"},
                                         std::wstring(L"KSV1")));
    EXPECT_EQ(port(plugin), std::make_pair(s_link_entry{plugin, L"kvrrxsdcomp", L"tx:kosvalrxsdcomp;"},
                                           std::wstring(L"KSV1")));
    for (int id : {page::id_nav_block, page::id_trn_block, page::id_main_port, page::id_plugin_port})
      EXPECT_TRUE(view[id].enabled) << id;
    view.tick(page::id_enabled, false);
    // Clearing the box removes both links from the link controller at once.
    EXPECT_FALSE(m_core->links()->has_link(main.c_str()));
    EXPECT_FALSE(m_core->links()->has_link(plugin.c_str()));
    // The ids stay shown until the box is ticked again.
    EXPECT_EQ(view[page::id_main_port].text, main);
    EXPECT_FALSE(view[page::id_trn_block].enabled);
  }
  // Ticking changes only the ports: enabled and external_link_id in the record stay as they were
  // until apply.
  EXPECT_EQ(m_core->kosval().enabled, 0);
  EXPECT_EQ(m_core->kosval().external_link_id, L"FREE"); // not stored before apply
  // Unticked here, so apply stores navblock 0, while trnblock, left alone, stays 1.
  view.tick(page::id_nav_block, false);
  ASSERT_TRUE(m_page->apply());
  const s_kosval_record& record = m_core->kosval();
  EXPECT_EQ(record.enabled, 0);
  EXPECT_EQ(record.navblock, 0);
  EXPECT_EQ(record.trnblock, 1);
  // The record takes the ids still shown, even though their ports were removed when the box was
  // cleared.
  EXPECT_EQ(record.external_link_id, view[page::id_main_port].text);
  EXPECT_EQ(record.builtin_link_id, view[page::id_plugin_port].text);
}

} // namespace
