// The NMEA page: the tree of devices, groups and sentences, the buttons of
// each selection, adding and removing groups, the sentences of a group, a
// device's port and output period, and the port monitor's port list.
#include <gmock/gmock.h>

#include "rigtune/pages/nmea_dialogs.h"
#include "rigtune/pages/nmea_page.h"
#include "rigtune/pages/port_monitor.h"
#include "rigtune/tests/pages/page_fixture.h"
#include "shared/i_link.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// DEV3 on LINK1 with groups (one that the catalogue does not know), DEV4
// without a port, DEV5 on LINK10 sending every 100 ms; LINK11 free.
const char* const nmea_xml = R"(<configuration><links><links_group module="links/tapwire.lci">
  <link id="LINK1" port="41" param="VIRT1;"/><link id="LINK10" port="42" param="VIRT2;"/>
  <link id="LINK11" port="43" param="VIRT3;"/>
</links_group></links><devices><device_group module="devices/nmea.dev">
  <device id="DEV3"><link id="LINK1"/><out_period ms="1000"/>
    <nmea_in><sensor id="Coordinates"><GGA/><RMC/></sensor></nmea_in>
    <nmea_out><sensor id="Depth"><DBT/></sensor></nmea_out>
  </device>
  <device id="DEV4"><out_period ms="333"/></device>
  <device id="DEV5"><link id="LINK10"/><out_period ms="100"/></device>
</device_group></devices></configuration>)";

// The NMEA fixture starts a core from nmea_xml and builds the page with the fake runner, so each
// dialog the page opens runs the handler that a test armed with m_runner.expect.
class nmea_page : public page_fixture {
protected:
  using page = s_nmea_page;

  void SetUp() override {
    ASSERT_TRUE(start(nmea_xml)) << m_log.text();
    // LINK11 has no device in the file. After this call it is the free port that the device dialog
    // later offers to DEV4, next to FREE.
    m_core->free_port(L"LINK11");
    m_page = std::make_unique<page>(*m_core, m_runner);
  }
  void TearDown() override {
    m_page.reset();
    page_fixture::TearDown();
  }

public:
  // The tree is a flat vector in which each node names its parent by index; -1 marks a top-level
  // node.
  std::vector<s_tree_node>& tree() { return (*m_view)[page::id_tree].tree; }
  // The node with this text below the node `parent` (-1: top level).
  int node(const std::wstring& text, int parent = -1) {
    // The first node matching both text and parent wins. If a parent lookup has already failed,
    // the -1 makes the search fall back to top level; for example set() of a missing device looks
    // for a top-level "IN", finds none, and returns -1.
    for (size_t i = 0; i < tree().size(); ++i)
      if (tree()[i].text == text && tree()[i].parent == parent)
        return int(i);
    return -1;
  }
  // Devices are matched by their full shown text, such as "DEV3 (LINK1)". set() finds IN or OUT
  // below a device, and group() finds a group below that set.
  int device(const std::wstring& text) { return node(text); }
  int set(const std::wstring& device_text, const wchar_t* in_out) {
    return node(in_out, device(device_text));
  }
  int group(const std::wstring& device_text, const wchar_t* in_out, const std::wstring& name) {
    return node(name, set(device_text, in_out));
  }
  // Texts of the children of a node.
  std::vector<std::wstring> children(int parent) {
    // Children come back in tree order, which is the order the assertions compare.
    std::vector<std::wstring> out;
    for (const s_tree_node& n : tree())
      if (n.parent == parent)
        out.push_back(n.text);
    return out;
  }

protected:
  // Choosing -1 clears the selection, as in the "nothing" case.
  void select(int node) { m_view->choose(page::id_tree, node); }
  // A catalogue row is found by its first column, the group name. A missing name fails the test
  // but does not stop it.
  void catalogue(const std::wstring& name) {
    auto& rows = (*m_view)[page::id_catalogue].rows;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][0] == name)
        return m_view->choose(page::id_catalogue, int(i));
    ADD_FAILURE() << "no catalogue group";
  }
  s_nmea_device_record device_record(const std::wstring& id) {
    // Each call reads a fresh copy from the core. A missing device fails the expectation and
    // returns a default record.
    s_nmea_device_record record;
    EXPECT_TRUE(m_core->get_nmea_device(id, record));
    return record;
  }
  // The user of a link: a device id, FREE, or empty when there is no such port.
  std::wstring user_of(const std::wstring& link_id) { return port(link_id).second; }

  std::unique_ptr<page> m_page;
};

TEST_F(nmea_page, the_tree_shows_devices_with_their_groups) {
  s_fake_view& view = open(*m_page);
  // Each device is shown as its id followed by its port in brackets; DEV4 has no link, so it shows
  // FREE.
  EXPECT_THAT(children(-1), ElementsAre(L"DEV3 (LINK1)", L"DEV4 (FREE)", L"DEV5 (LINK10)"));
  EXPECT_THAT(children(device(L"DEV3 (LINK1)")), ElementsAre(L"IN", L"OUT"));
  EXPECT_THAT(children(set(L"DEV3 (LINK1)", L"IN")), ElementsAre(L"Coordinates"));
  EXPECT_THAT(children(group(L"DEV3 (LINK1)", L"IN", L"Coordinates")), ElementsAre(L"GGA", L"RMC"));
  EXPECT_THAT(children(set(L"DEV3 (LINK1)", L"OUT")), ElementsAre(L"Depth"));
  // Shown open down to the groups.
  EXPECT_TRUE(tree()[size_t(device(L"DEV3 (LINK1)"))].expanded);
  EXPECT_TRUE(tree()[size_t(set(L"DEV3 (LINK1)", L"IN"))].expanded);
  EXPECT_FALSE(tree()[size_t(group(L"DEV3 (LINK1)", L"IN", L"Coordinates"))].expanded);

  EXPECT_THAT(view[page::id_catalogue].headings, ElementsAre(L"Group", L"Sentences"));
  const auto& rows = view[page::id_catalogue].rows;
  ASSERT_FALSE(rows.empty());
  // Each catalogue row pairs a group with its sentences, every one followed by "; ".
  EXPECT_THAT(rows[0], ElementsAre(L"Time", L"RMC; GNS; GGA; GLL; ZDA; "));
}

TEST_F(nmea_page, buttons_follow_the_selection) {
  struct s_case {
    const char* what;
    // A lambda, because node indices exist only after the page is opened.
    std::function<int(nmea_page&)> node; // -1: none
    bool catalogue_row;
    bool add, del, edit, in, out;
  };
  const auto dev3 = [](nmea_page& t) { return t.device(L"DEV3 (LINK1)"); };
  const auto in = [](nmea_page& t) { return t.set(L"DEV3 (LINK1)", L"IN"); };
  const auto coordinates = [](nmea_page& t) { return t.group(L"DEV3 (LINK1)", L"IN", L"Coordinates"); };
  const auto gga = [&](nmea_page& t) { return t.node(L"GGA", coordinates(t)); };
  const s_case cases[] = {
      {"nothing", [](nmea_page&) { return -1; }, true, true, false, false, false, false},
      {"device", dev3, true, true, true, true, false, false},
      {"IN", in, false, false, false, false, false, false},
      {"IN with a catalogue row", in, true, false, false, false, true, false},
      {"group", coordinates, false, false, false, true, false, true},
      {"sentence with a catalogue row", gga, true, false, false, true, true, true},
  };
  s_fake_view& view = open(*m_page);
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The catalogue row is chosen before the tree node, because the add-group button depends on
    // both.
    view.choose(page::id_catalogue, c.catalogue_row ? 0 : -1);
    select(c.node(*this));
    EXPECT_EQ(view[page::id_add].enabled, c.add);
    EXPECT_EQ(view[page::id_delete].enabled, c.del);
    // Test is enabled exactly when Delete is, so both use the del column.
    EXPECT_EQ(view[page::id_test].enabled, c.del);
    EXPECT_EQ(view[page::id_edit].enabled, c.edit);
    EXPECT_EQ(view[page::id_add_group].enabled, c.in);
    EXPECT_EQ(view[page::id_remove_group].enabled, c.out);
  }
}

// "<" adds the catalogue's group with all its sentences; output-only
// groups never go in, and no group goes in twice.
TEST_F(nmea_page, groups_are_added_to_in_or_out) {
  struct s_case {
    const wchar_t* group;
    const wchar_t* set;
    const wchar_t* warning; // null: added
  };
  // The cases run in order on one device, each seeing the earlier additions. Sounder Depth is
  // refused for IN, added to OUT, then refused there as a duplicate. Time goes into both OUT and
  // IN, and Coordinates is already in IN.
  const s_case cases[] = {
      {L"Sounder Depth", L"IN", L"This group can be choosed only for OUT.\nPlease select other group"},
      {L"Sounder Depth", L"OUT", nullptr},
      {L"Sounder Depth", L"OUT", L"This group has already been added.\nPlease select other group"},
      {L"Time", L"OUT", nullptr},
      {L"Time", L"IN", nullptr},
      {L"Coordinates", L"IN", L"This group has already been added.\nPlease select other group"},
  };
  s_fake_view& view = open(*m_page);
  for (const s_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.set);
    view.messages.clear();
    catalogue(c.group);
    select(set(L"DEV3 (LINK1)", c.set));
    const auto before = device_record(L"DEV3");
    view.click(page::id_add_group);
    if (c.warning) {
      EXPECT_THAT(view.messages_text(), ElementsAre(c.warning));
      // Refusals are shown with the caption Warning.
      EXPECT_EQ(view.messages[0].caption, L"Warning");
      EXPECT_EQ(device_record(L"DEV3").inputs.size(), before.inputs.size());
      EXPECT_EQ(device_record(L"DEV3").outputs.size(), before.outputs.size());
    } else {
      EXPECT_TRUE(view.messages.empty());
      EXPECT_NE(group(L"DEV3 (LINK1)", c.set, c.group), -1);
      // A successful addition clears the selection.
      EXPECT_EQ(page::kind_none, m_page->selected_kind());
    }
  }
  const auto dev3 = device_record(L"DEV3");
  // An added group takes all of its catalogue sentences, in catalogue order.
  EXPECT_THAT(dev3.outputs.find(L"Time")->names, ElementsAre(L"RMC", L"GNS", L"GGA", L"GLL", L"ZDA"));
  EXPECT_EQ(dev3.outputs.find(L"Sounder Depth")->output, 1);
  // Time is added after Coordinates in the IN set.
  EXPECT_THAT(children(set(L"DEV3 (LINK1)", L"IN")), ElementsAre(L"Coordinates", L"Time"));
}

// A sentence acts for its group: ">" removes the whole group, Edit chooses
// the group's sentences.
TEST_F(nmea_page, a_sentence_stands_for_its_group) {
  s_fake_view& view = open(*m_page);
  select(node(L"RMC", group(L"DEV3 (LINK1)", L"IN", L"Coordinates")));
  // The sentence dialog lists the group's catalogue sentences, ticking those the device holds
  // (GGA, RMC). The handler clears RMC, ticks GLL and confirms, leaving GGA and GLL.
  m_runner.expect(s_choose_sentences_dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    EXPECT_THAT(d[1142].items, ElementsAre(L"RMC", L"GNS", L"GGA", L"GLL"));
    EXPECT_THAT(d[1142].item_checks, ElementsAre(true, false, true, false));
    d.check_item(1142, 0, false);
    d.check_item(1142, 3, true);
    return d.ok();
  });
  view.click(page::id_edit);
  EXPECT_THAT(device_record(L"DEV3").inputs.find(L"Coordinates")->names, ElementsAre(L"GGA", L"GLL"));
  EXPECT_THAT(children(group(L"DEV3 (LINK1)", L"IN", L"Coordinates")), ElementsAre(L"GGA", L"GLL"));
  // After the edit both the record and the tree change, and the selection is cleared.
  EXPECT_EQ(m_page->selected_kind(), page::kind_none);

  select(node(L"GLL", group(L"DEV3 (LINK1)", L"IN", L"Coordinates")));
  // Removing while a sentence is selected drops its whole group, which empties IN here.
  view.click(page::id_remove_group);
  EXPECT_EQ(device_record(L"DEV3").inputs.size(), 0u);
  EXPECT_TRUE(children(set(L"DEV3 (LINK1)", L"IN")).empty());
}

TEST_F(nmea_page, a_group_the_catalogue_lacks_is_not_edited) {
  s_fake_view& view = open(*m_page);
  select(group(L"DEV3 (LINK1)", L"OUT", L"Depth"));
  // Depth is not in the catalogue, so Edit only logs the error. No dialog is armed for it.
  view.click(page::id_edit);
  EXPECT_THAT(m_log.text(), HasSubstr("Cannot find NMEA group: 'Depth' in all NMEA groups"));
}

// The period list shows the device's period, one the file holds that the
// list lacks (333, 0) in its place, and OK keeps it; the port list offers
// the free ports and the device's own, chosen exactly.
TEST_F(nmea_page, device_options_choose_the_port_and_period) {
  s_fake_view& view = open(*m_page);
  struct s_case {
    const wchar_t* device;
    uint16_t period; // the device's, before the dialog
    std::vector<std::wstring> offered;
    const wchar_t* port;
  };
  // The fixed periods run from 1000 down to 100. A period the list lacks is inserted in descending
  // order: 333 between 500 and 200, 0 at the end, 65535 at the front.
  const s_case cases[] = {
      {L"DEV5 (LINK10)", 100, {L"1000", L"500", L"200", L"100"}, L"LINK10"},
      {L"DEV4 (FREE)", 333, {L"1000", L"500", L"333", L"200", L"100"}, L"FREE"},
      {L"DEV4 (FREE)", 0, {L"1000", L"500", L"200", L"100", L"0"}, L"FREE"},
      {L"DEV4 (FREE)", 65535, {L"65535", L"1000", L"500", L"200", L"100"}, L"FREE"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.period);
    // The first four characters of the shown text are the device id, for example "DEV4 (FREE)"
    // gives "DEV4".
    const std::wstring id = std::wstring(c.device).substr(0, 4);
    s_nmea_device_record record = device_record(id);
    record.out_period_ms = c.period;
    ASSERT_TRUE(m_core->update_nmea_device(record));
    // The core's observers are notified, and the posted refresh is run, so the tree shows the
    // changed record before a node is selected.
    m_core->notify_nmea_observers();
    view.run_posted();
    select(device(c.device));
    // Captures the case by reference. The handler runs during the click below, while c is still
    // alive.
    m_runner.expect(s_nmea_device_dialog::template_id, [&](s_fake_view& d, i_dialog_logic&) {
      EXPECT_EQ(d[1140].items, c.offered);
      EXPECT_EQ(d.selected_item(1140), std::to_wstring(c.period));
      EXPECT_EQ(d.selected_item(1139), c.port);
      return d.ok();
    });
    view.click(page::id_edit);
    // OK without changes keeps the device's period as it was, even one outside the fixed list.
    EXPECT_EQ(device_record(id).out_period_ms, c.period);
  }
  // DEV4 takes the free LINK11 and stays selected; DEV5 lets LINK10 go.
  select(device(L"DEV4 (FREE)"));
  m_runner.expect(s_nmea_device_dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    // DEV4 is offered FREE plus the free LINK11.
    EXPECT_THAT(d[1139].items, ElementsAre(L"FREE", L"LINK11"));
    d.choose(1139, std::wstring(L"LINK11"));
    d.choose(1140, std::wstring(L"200"));
    return d.ok();
  });
  view.click(page::id_edit);
  EXPECT_EQ(device_record(L"DEV4").link_id, L"LINK11");
  EXPECT_EQ(device_record(L"DEV4").out_period_ms, 200);
  EXPECT_EQ(user_of(L"LINK11"), L"DEV4");
  // The device's shown text follows its new port, and the selection stays on it.
  EXPECT_THAT(children(-1), ElementsAre(L"DEV3 (LINK1)", L"DEV4 (LINK11)", L"DEV5 (LINK10)"));
  EXPECT_EQ(m_page->selected_kind(), page::kind_device);
  EXPECT_EQ(view[page::id_tree].selection, device(L"DEV4 (LINK11)"));

  select(device(L"DEV5 (LINK10)"));
  m_runner.expect(s_nmea_device_dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    // DEV5 is offered FREE and its own LINK10, but not LINK11, which DEV4 now uses.
    EXPECT_THAT(d[1139].items, ElementsAre(L"FREE", L"LINK10"));
    d.choose(1139, std::wstring(L"FREE"));
    return d.ok();
  });
  view.click(page::id_edit);
  // Choosing FREE gives the port back, so its user becomes FREE.
  EXPECT_EQ(user_of(L"LINK10"), L"FREE");
  EXPECT_EQ(device_record(L"DEV5").link_id, L"FREE");
}

TEST_F(nmea_page, devices_are_added_and_deleted) {
  s_fake_view& view = open(*m_page);
  // A new device is added with no port and a period of 1000; the posted refresh must run before it
  // appears in the tree.
  view.click(page::id_add);
  view.run_posted();
  EXPECT_NE(device(L"DEV1 (FREE)"), -1);
  EXPECT_EQ(device_record(L"DEV1").out_period_ms, 1000);
  select(device(L"DEV3 (LINK1)"));
  view.click(page::id_delete);
  view.run_posted();
  EXPECT_EQ(device(L"DEV3 (LINK1)"), -1);
  // Deleting a device frees its port and clears the selection.
  EXPECT_EQ(user_of(L"LINK1"), L"FREE");
  EXPECT_EQ(m_page->selected_kind(), page::kind_none);
}

// The monitor lists the ports of the NMEA devices, the chosen device's
// first; devices without a port are not offered.
TEST_F(nmea_page, test_opens_the_monitor_on_the_devices_port) {
  s_fake_view& view = open(*m_page);
  select(device(L"DEV5 (LINK10)"));
  m_runner.expect(s_port_monitor_dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    // Only LINK1 and LINK10 are listed, because DEV4 has no port; the selected device's LINK10 is
    // the one chosen.
    EXPECT_THAT(d[1138].items, ElementsAre(L"LINK1", L"LINK10"));
    EXPECT_EQ(d.selected_item(1138), L"LINK10");
    EXPECT_TRUE(d[1128].enabled);
    return true;
  });
  view.click(page::id_test);

  // Devices are removed through the core, and the posted refresh updates the page.
  m_core->remove_nmea_device(L"DEV3");
  m_core->remove_nmea_device(L"DEV5");
  view.run_posted();
  select(device(L"DEV4 (FREE)"));
  m_runner.expect(s_port_monitor_dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    // With no device holding a port, the list shows a placeholder, and both it and the start
    // control are disabled.
    EXPECT_THAT(d[1138].items, ElementsAre(L"Not available Ports"));
    EXPECT_FALSE(d[1128].enabled);
    EXPECT_FALSE(d[1138].enabled);
    return true;
  });
  view.click(page::id_test);
}

} // namespace
