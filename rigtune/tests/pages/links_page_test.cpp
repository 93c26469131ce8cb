// The Ports page and the four port dialogs: rows of the ports devices use,
// what each dialog writes as port field and parameter text, the refusals,
// and deleting.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <array>
#include <functional>
#include <thread>

#include "rigtune/pages/links_page.h"
#include "rigtune/tests/pages/page_fixture.h"
#include "shared/i_link.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

// LAN ports to a transceiver at 192.168.1.10 (it listens on 40500 and
// answers to 40501) and to 10.0.0.200, serial ports 3 (claimed) and
// 5 (claimed by nobody), a mailslot port whose parameters lack "tx:" and a
// virtual port 40.
const char* const ports_xml = R"(<configuration><links>
  <links_group module="links/ipwire.lci">
    <link id="LINK1" port="167880896" param="enable_broadcast:0;enable_listen:1;enable_send:1;dst:192.168.1.10;proto:udp;port_listen:40501;port_send:40500;"/>
    <link id="LINK2" port="-939524086" param="enable_listen:1;enable_send:1;dst:10.0.0.200;proto:udp;port_listen:3000;port_send:3000;"/>
  </links_group>
  <links_group module="links/comwire.lci">
    <link id="GPS" port="3" param="speed:9600;databits:7;stopbits:2;parity:3;dtr:0;rts:1;"/>
    <link id="LINK4" port="5" param="speed:4800;"/>
  </links_group>
  <links_group module="links/postwire.lci"><link id="LINK7" port="kvr_in" param="kvr_out"/></links_group>
  <links_group module="links/tapwire.lci"><link id="LINK5" port="40" param="VIRT0;"/></links_group>
</links><devices>
  <device_group module="devices/pingnode.dev"><device id="DEV1"><link id="LINK1"/><config sn="7" type="196"/></device></device_group>
  <device_group module="devices/nmea.dev">
    <device id="DEV3"><link id="GPS"/></device><device id="DEV4"><link id="LINK7"/></device>
    <device id="DEV5"><link id="LINK5"/></device><device id="DEV6"><link id="LINK2"/></device>
  </device_group>
</devices></configuration>)";

class links_page : public page_fixture {
protected:
  using page = s_links_page;

  void SetUp() override {
    ASSERT_TRUE(start(ports_xml)) << m_log.text();
    m_page = std::make_unique<page>(*m_core, m_runner);
  }
  void TearDown() override {
    m_page.reset();
    page_fixture::TearDown();
  }

  s_fake_view& open_page() { return open(*m_page); }
  std::vector<t_row>& rows() { return (*m_view)[page::id_list].rows; }
  // The row of a link id; fails the test when there is none.
  int row_of(const std::wstring& link_id) {
    for (size_t i = 0; i < rows().size(); ++i)
      if (rows()[i][0] == link_id)
        return int(i);
    ADD_FAILURE() << "no row " << std::string(link_id.begin(), link_id.end());
    return -1;
  }
  s_link_entry entry(const std::wstring& link_id) {
    s_io::i_link* link = m_core->links()->get_link(link_id.c_str());
    if (!link)
      return {};
    const s_link_entry out = *link->get_entry();
    link->release();
    return out;
  }
  // Adds a port of this kind through the dialogs; the script fills the
  // properties dialog and presses OK.
  void add(const std::wstring& kind, int dialog, s_fake_runner::t_script script) {
    m_runner.expect(144, [kind](s_fake_view& view, i_dialog_logic&) {
      EXPECT_THAT(view[1150].items, ElementsAre(L"COM", L"LAN", L"MSL", L"VMP"));
      EXPECT_EQ(view.selected_item(1150), L"COM");
      view.choose(1150, kind);
      return view.ok();
    });
    m_runner.expect(dialog, std::move(script));
    m_view->click(page::id_add);
    m_view->run_posted();
  }
  void edit(const std::wstring& link_id, int dialog, s_fake_runner::t_script script) {
    m_view->run_posted();
    m_view->choose(page::id_list, row_of(link_id));
    m_runner.expect(dialog, std::move(script));
    m_view->click(page::id_edit);
    m_view->run_posted();
  }

  std::unique_ptr<page> m_page;
};

TEST_F(links_page, rows_are_the_ports_devices_use) {
  s_fake_view& view = open_page();
  EXPECT_THAT(view[page::id_list].headings, ElementsAre(L"ID", L"Device", L"Type", L"Port", L"Params"));
  // LINK4 was never claimed: it is not shown (and is not saved).
  EXPECT_THAT(rows(),
              ElementsAre(ElementsAre(L"LINK1", L"DEV1", L"LAN", L"192.168.1.10", entry(L"LINK1").param),
                          ElementsAre(L"LINK2", L"DEV6", L"LAN", L"10.0.0.200", entry(L"LINK2").param),
                          ElementsAre(L"GPS", L"DEV3", L"COM", L"3", entry(L"GPS").param),
                          ElementsAre(L"LINK7", L"DEV4", L"MSL", L"kvr_in", L"kvr_out"),
                          ElementsAre(L"LINK5", L"DEV5", L"VMP", L"40", L"VIRT0;")));
  EXPECT_FALSE(view[page::id_edit].enabled);
  EXPECT_FALSE(view[page::id_delete].enabled);
  view.choose(page::id_list, 2);
  EXPECT_TRUE(view[page::id_edit].enabled);
  EXPECT_TRUE(view[page::id_delete].enabled);
}

TEST_F(links_page, lan_ports_take_udp_ports_from_1025_to_63999) {
  struct s_case {
    const wchar_t* port;
    bool accepted;
  };
  open_page();
  for (const s_case& c :
       {s_case{L"1024", false}, s_case{L"64000", false}, s_case{L"", false}, s_case{L"-2000", false},
        s_case{L"2000abc", false}, s_case{L"1025", true}, s_case{L"63999", true}}) {
    SCOPED_TRACE(testing::Message() << c.port);
    const size_t before = rows().size();
    add(L"LAN", 146, [&](s_fake_view& view, i_dialog_logic&) {
      EXPECT_EQ(view[1152].address, (t_octets{127, 0, 0, 1}));
      EXPECT_EQ(view.selected_item(1151), L"udp");
      EXPECT_EQ(view[1154].text, L"46578");
      view.set_address_by_user(1152, {192, 168, 1, 10});
      view.type(1154, c.port);
      const bool ended = view.ok();
      EXPECT_EQ(view.messages_text(),
                ended ? std::vector<std::wstring>{}
                      : std::vector<std::wstring>{L"Port number must be between: 1025 - 63999"});
      return ended;
    });
    ASSERT_EQ(rows().size(), before + (c.accepted ? 1 : 0));
    if (c.accepted) {
      const t_row& row = rows().back();
      EXPECT_EQ(row[1], L"FREE");
      EXPECT_EQ(row[3], L"192.168.1.10");
      EXPECT_EQ(entry(row[0]).port, L"167880896");
      EXPECT_EQ(entry(row[0]).param,
                L"enable_listen:1;enable_send:1;dst:192.168.1.10;proto:udp;port_listen:" +
                    std::wstring(c.port) + L";port_send:" + c.port + L";");
    }
  }
  // New ports take the first free ids.
  EXPECT_EQ(rows()[rows().size() - 2][0], L"LINK3");
  EXPECT_EQ(rows().back()[0], L"LINK6");
}

// A LAN port's address is also the one sender it takes: 0.0.0.0 would let a
// stranger on the ship's LAN put his ship data on the screen.
TEST_F(links_page, a_lan_port_never_takes_0_0_0_0_as_its_source) {
  const std::wstring refusal =
      L"0.0.0.0 names no sender: the port takes the datagrams of the address it is "
      L"given alone. Enter the address of the source (the GPS's or the bridge system's).";
  open_page();
  const size_t before = rows().size();
  add(L"LAN", 146, [&](s_fake_view& view, i_dialog_logic&) {
    view.set_address_by_user(1152, {0, 0, 0, 0});
    EXPECT_FALSE(view.ok());
    EXPECT_EQ(view.messages_text(), std::vector<std::wstring>{refusal});
    view.set_address_by_user(1152, {10, 0, 0, 7});
    return view.ok();
  });
  ASSERT_EQ(rows().size(), before + 1);
  EXPECT_EQ(entry(rows().back()[0]).port, L"117440522");
}

// An existing port opens with what it holds, keeps its id and user, and
// changes only what the installer changed: a transceiver answers from
// another port than it listens on, and OK with nothing touched must not cut
// it off.
TEST_F(links_page, editing_a_lan_port_changes_only_what_the_installer_changed) {
  struct s_case {
    const char* what;
    const wchar_t* link_id;
    std::function<void(s_fake_view&)> act;
    s_link_entry after;
  };
  const std::wstring link1 = entry(L"LINK1").param, link2 = entry(L"LINK2").param;
  const s_case cases[] = {
      {"nothing touched", L"LINK1", [](s_fake_view&) {}, entry(L"LINK1")},
      {"address",
       L"LINK1",
       [](s_fake_view& view) {
         view.set_address_by_user(1152, {192, 168, 1, 200});
       },
       {L"LINK1", L"-939415360",
        L"enable_broadcast:0;enable_listen:1;enable_send:1;dst:192.168.1.200;proto:udp;port_listen:40501;"
        L"port_send:40500;"}},
      {"listen port",
       L"LINK1",
       [](s_fake_view& view) { view.type(1154, L"40601"); },
       {L"LINK1", L"167880896",
        L"enable_broadcast:0;enable_listen:1;enable_send:1;dst:192.168.1.10;proto:udp;port_listen:40601;"
        L"port_send:40500;"}},
      // Where both were one port, the send port follows.
      {"the one port",
       L"LINK2",
       [](s_fake_view& view) { view.type(1154, L"3100"); },
       {L"LINK2", L"-939524086",
        L"enable_listen:1;enable_send:1;dst:10.0.0.200;proto:udp;port_listen:3100;port_send:3100;"}},
  };
  open_page();
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_core->configure_port({L"LINK1", L"167880896", link1}));
    ASSERT_TRUE(m_core->configure_port({L"LINK2", L"-939524086", link2}));
    edit(c.link_id, 146, [&](s_fake_view& view, i_dialog_logic&) {
      if (std::wstring(c.link_id) == L"LINK1") {
        EXPECT_EQ(view[1152].address, (t_octets{192, 168, 1, 10}));
        EXPECT_EQ(view.selected_item(1151), L"udp");
        EXPECT_EQ(view[1154].text, L"40501");
      }
      c.act(view);
      return view.ok();
    });
    EXPECT_EQ(entry(c.link_id), c.after);
    EXPECT_EQ(rows()[size_t(row_of(L"LINK1"))][1], L"DEV1");
  }
}

// A link the display program cannot open is shown as the file holds it
// (no link carries TCP, so the dialog offers udp alone) and refused at OK,
// naming what keeps it from opening, until it is made one the display
// opens: udp chosen, a key given twice written once by the edit of its field.
TEST_F(links_page, a_lan_port_the_display_cannot_open_is_shown_and_refused_at_ok) {
  struct s_case {
    const char* what;
    const wchar_t* param;
    const wchar_t* refused;
    std::function<void(s_fake_view&)> mend;
    const wchar_t* mended;
  };
  const s_case cases[] = {
      {"tcp", L"enable_listen:1;enable_send:1;dst:192.168.1.10;proto:tcp;port_listen:40501;port_send:40500;",
       L"proto:tcp", [](s_fake_view& view) { view.choose(1151, std::wstring(L"udp")); },
       L"enable_listen:1;enable_send:1;dst:192.168.1.10;proto:udp;port_listen:40501;port_send:40500;"},
      {"unknown protocol", L"enable_listen:1;dst:192.168.1.10;proto:xyz;port_listen:40501;", L"proto:xyz",
       [](s_fake_view& view) { view.choose(1151, std::wstring(L"udp")); },
       L"enable_listen:1;dst:192.168.1.10;proto:udp;port_listen:40501;"},
      {"listen port twice",
       L"enable_listen:1;dst:192.168.1.10;proto:udp;port_listen:40501;port_listen:40601;",
       L"port_listen:40501;port_listen:40601", [](s_fake_view& view) { view.type(1154, L"40601"); },
       L"enable_listen:1;dst:192.168.1.10;proto:udp;port_listen:40601;"},
      {"send port 0", L"enable_send:1;dst:192.168.1.10;proto:udp;port_listen:40501;port_send:0;",
       L"port_send:0", nullptr, nullptr},
  };
  open_page();
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_core->configure_port({L"LINK1", L"167880896", c.param}));
    edit(L"LINK1", 146, [&](s_fake_view& view, i_dialog_logic&) {
      const std::wstring proto = std::wstring(c.param).find(L"proto:xyz") != std::wstring::npos   ? L"xyz"
                                 : std::wstring(c.param).find(L"proto:tcp") != std::wstring::npos ? L"tcp"
                                                                                                  : L"udp";
      EXPECT_EQ(view.selected_item(1151), proto);
      EXPECT_EQ(view[1151].items.front(), L"udp");
      EXPECT_FALSE(view.ok());
      EXPECT_THAT(view.messages_text(),
                  ElementsAre(testing::HasSubstr(L"'" + std::wstring(c.refused) + L"'")));
      if (!c.mend)
        return false;
      c.mend(view);
      return view.ok();
    });
    EXPECT_EQ(entry(L"LINK1").param, c.mended ? c.mended : c.param);
  }
}

// Keys the dialog does not show stay; those it shows but the link lacked are
// written as shown, so the link does what the installer saw.
TEST_F(links_page, an_edit_keeps_unknown_keys_and_fills_missing_ones) {
  open_page();
  ASSERT_TRUE(m_core->configure_port({L"LINK2", L"-939524086", L"enable_send:1;dst:10.0.0.200;ttl:4;"}));
  edit(L"LINK2", 146, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_EQ(view[1154].text, L"46578");
    return view.ok();
  });
  EXPECT_EQ(entry(L"LINK2").param, L"enable_send:1;dst:10.0.0.200;ttl:4;proto:udp;port_listen:46578;");

  // A serial port's speed that the list does not offer stays as written.
  ASSERT_TRUE(m_core->configure_port({L"GPS", L"3", L"speed:31250;databits:8;flow:1;"}));
  edit(L"GPS", 145, [](s_fake_view& view, i_dialog_logic&) {
    view.tick(1148, true); // RTS
    return view.ok();
  });
  EXPECT_EQ(entry(L"GPS").param, L"speed:31250;databits:8;flow:1;stopbits:0;parity:0;dtr:1;rts:1;");
}

// A blank, signed or too large octet is refused, naming its field, never
// guessed.
TEST_F(links_page, the_address_takes_only_octets_from_0_to_255) {
  open_page();
  const s_link_entry before = entry(L"LINK1");
  edit(L"LINK1", 146, [](s_fake_view& view, i_dialog_logic&) {
    struct s_case {
      std::array<std::wstring, 4> typed;
      const wchar_t* said;
    };
    const s_case cases[] = {
        {{L"999", L"", L"1", L"200"},
         L"The first field of the address holds 999, more than 255: every field takes a number from 0 to "
         L"255."},
        {{L"192", L"168", L"", L"7"},
         L"The third field of the address is blank: every field takes a number from 0 to 255."},
        {{L"192", L"168", L"1", L"256"},
         L"The fourth field of the address holds 256, more than 255: every field takes a number from 0 to "
         L"255."},
        {{L"192", L"+90", L"1", L"2"},
         L"The second field of the address holds '+90', which is no octet: every "
         L"field takes a number from 0 to 255."},
    };
    for (const s_case& c : cases) {
      view.messages.clear();
      view.type_address(1152, c.typed);
      EXPECT_FALSE(view.ok());
      EXPECT_THAT(view.messages_text(), ElementsAre(c.said));
      EXPECT_EQ(view.focused, 1152);
    }
    return false;
  });
  EXPECT_EQ(entry(L"LINK1"), before);
}

// The port list offers the serial ports present that no other port holds,
// and the edited port's own.
TEST_F(links_page, serial_ports_offer_the_free_ports_and_keep_their_settings) {
  open_page();
  add(L"COM", 145, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_THAT(view[1143].items, ElementsAre(L"COM100"));
    EXPECT_EQ(view.selected_item(1143), L"COM100");
    EXPECT_THAT(view[1144].items, ElementsAre(L"50", L"75", L"150", L"300", L"600", L"1200", L"1800", L"2400",
                                              L"4800", L"9600", L"19200", L"38400", L"57600", L"115200"));
    EXPECT_EQ(view.selected_item(1144), L"4800");
    EXPECT_EQ(view.selected_item(1149), L"8");
    EXPECT_THAT(view[1145].items, ElementsAre(L"None", L"Odd", L"Even", L"Space", L"Mark"));
    EXPECT_EQ(view.selected_item(1145), L"None");
    EXPECT_EQ(view.selected_item(1146), L"1");
    EXPECT_TRUE(view[1147].checked);  // DTR
    EXPECT_FALSE(view[1148].checked); // RTS
    return view.ok();
  });
  EXPECT_EQ(
      entry(rows().back()[0]),
      (s_link_entry{rows().back()[0], L"100", L"speed:4800;databits:8;stopbits:0;parity:0;dtr:1;rts:0;"}));

  edit(L"GPS", 145, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_THAT(view[1143].items, ElementsAre(L"COM3"));
    EXPECT_EQ(view.selected_item(1143), L"COM3");
    EXPECT_EQ(view.selected_item(1144), L"9600");
    EXPECT_EQ(view.selected_item(1149), L"7");
    EXPECT_EQ(view.selected_item(1145), L"Mark");
    EXPECT_EQ(view.selected_item(1146), L"2");
    EXPECT_FALSE(view[1147].checked);
    EXPECT_TRUE(view[1148].checked);
    view.choose(1145, std::wstring(L"Space"));
    view.choose(1146, std::wstring(L"1.5"));
    return view.ok();
  });
  EXPECT_EQ(entry(L"GPS").param, L"speed:9600;databits:7;stopbits:1;parity:4;dtr:0;rts:1;");
}

TEST_F(links_page, a_new_serial_port_needs_a_free_port) {
  open_page();
  add(L"COM", 145, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_EQ(view[1143].items.size(), 1u);
    return view.ok();
  });
  add(L"COM", 145, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_TRUE(view[1143].items.empty());
    EXPECT_FALSE(view[1].enabled);
    EXPECT_FALSE(view.ok());
    return false;
  });
}

TEST_F(links_page, mailslot_names_must_be_usable_slot_names) {
  open_page();
  // Without "tx:" the whole parameter text is the write name.
  edit(L"LINK7", 7016, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_EQ(view[1173].text, L"kvr_in");
    EXPECT_EQ(view[1174].text, L"kvr_out");
    struct s_case {
      const wchar_t* read;
      const wchar_t* write;
      const wchar_t* message;
      int focus;
    };
    const s_case refused[] = {
        {L"", L"out", L"Name of 'read' mailslot is not correct", 1173},
        {L"\\\\.\\mailslot\\in", L"out", L"Name of 'read' mailslot is not correct", 1173},
        {L"in", L"no spaces", L"Name of 'write' mailslot is not correct", 1174},
        {L"in", L"../out", L"Name of 'write' mailslot is not correct", 1174},
    };
    for (const s_case& c : refused) {
      view.messages.clear();
      view.type(1173, c.read);
      view.type(1174, c.write);
      EXPECT_FALSE(view.ok());
      EXPECT_THAT(view.messages_text(), ElementsAre(c.message));
      EXPECT_EQ(view.focused, c.focus);
    }
    view.type(1173, L"kvr_nav_in");
    view.type(1174, L"kvr_nav_out");
    return view.ok();
  });
  EXPECT_EQ(entry(L"LINK7"), (s_link_entry{L"LINK7", L"kvr_nav_in", L"tx:kvr_nav_out;"}));
  // A Windows slot path is shown as the default name.
  ASSERT_TRUE(m_core->configure_port({L"LINK7", L"kvr_in", L"\\\\.\\mailslot\\out"}));
  edit(L"LINK7", 7016, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_EQ(view[1174].text, L"Tx_name");
    return false;
  });
  add(L"MSL", 7016, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_EQ(view[1173].text, L"Rx_name");
    EXPECT_EQ(view[1174].text, L"Tx_name");
    return view.ok();
  });
  EXPECT_EQ(entry(rows().back()[0]).param, L"tx:Tx_name;");
}

TEST_F(links_page, virtual_ports_are_41_to_49) {
  open_page();
  // Port 40 selects nothing, and OK keeps it.
  edit(L"LINK5", 7017, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_THAT(view[1180].items, ElementsAre(L"41", L"42", L"43", L"44", L"45", L"46", L"47", L"48", L"49"));
    EXPECT_EQ(view[1180].selection, -1);
    EXPECT_EQ(view[1181].text, L"VIRT0");
    return view.ok();
  });
  EXPECT_EQ(entry(L"LINK5"), (s_link_entry{L"LINK5", L"40", L"VIRT0;"}));
  add(L"VMP", 7017, [](s_fake_view& view, i_dialog_logic&) {
    EXPECT_EQ(view.selected_item(1180), L"41");
    EXPECT_EQ(view[1181].text, L"VIRT1");
    view.choose(1180, std::wstring(L"45"));
    EXPECT_EQ(view[1181].text, L"VIRT5");
    return view.ok();
  });
  EXPECT_EQ(entry(rows().back()[0]).port, L"45");
  EXPECT_EQ(entry(rows().back()[0]).param, L"VIRT5;");
}

TEST_F(links_page, only_free_ports_can_be_deleted) {
  s_fake_view& view = open_page();
  view.choose(page::id_list, row_of(L"GPS"));
  view.click(page::id_delete);
  EXPECT_THAT(view.messages_text(),
              ElementsAre(L"You must disconnect device from port,\nthen you can delete port"));
  EXPECT_EQ(view.messages[0].caption, L"Warning");
  EXPECT_TRUE(m_core->links()->has_link(L"GPS"));

  m_core->remove_nmea_device(L"DEV3");
  view.run_posted();
  EXPECT_EQ(rows()[size_t(row_of(L"GPS"))][1], L"FREE");
  view.choose(page::id_list, row_of(L"GPS"));
  view.click(page::id_delete);
  view.run_posted();
  EXPECT_FALSE(m_core->links()->has_link(L"GPS"));
  EXPECT_EQ(rows().size(), 4u);
  EXPECT_FALSE(view[page::id_edit].enabled);
  EXPECT_FALSE(view[page::id_delete].enabled);
}

// Changes made on another thread reach the page as a posted rebuild.
TEST_F(links_page, the_core_only_posts_a_rebuild) {
  s_fake_view& view = open_page();
  std::thread other([&] { m_core->set_port_user(L"LINK4", L"DEV9"); });
  other.join();
  EXPECT_EQ(rows().size(), 5u);
  EXPECT_GE(view.posted_count(), 1u);
  view.run_posted();
  EXPECT_EQ(rows().size(), 6u);
}

} // namespace

namespace {

// Pairs a hand edit leaves in a LAN link's text: the link's keys with usable
// and unusable values, a key that is not the link's, and any key again.
rc::Gen<std::wstring> lan_link_text() {
  const auto pair = rc::gen::oneOf(
      rc::gen::map(rc::gen::element<std::wstring>(L"192.168.1.10", L"10.0.0.2", L"999.1.1.1", L"", L"ship"),
                   [](const std::wstring& v) { return L"dst:" + v; }),
      rc::gen::map(rc::gen::element<std::wstring>(L"udp", L"tcp", L"xyz", L"UDP"),
                   [](const std::wstring& v) { return L"proto:" + v; }),
      rc::gen::map(rc::gen::pair(rc::gen::element<std::wstring>(L"port_listen", L"port_send"),
                                 rc::gen::element<std::wstring>(L"40501", L"1025", L"63999", L"0", L"70000",
                                                                L"-1", L"abc", L"")),
                   [](const auto& kv) { return kv.first + L":" + kv.second; }),
      rc::gen::map(
          rc::gen::pair(rc::gen::element<std::wstring>(L"enable_listen", L"enable_send", L"enable_broadcast"),
                        rc::gen::element<std::wstring>(L"0", L"1", L"yes")),
          [](const auto& kv) { return kv.first + L":" + kv.second; }),
      rc::gen::just(std::wstring(L"ttl:4")));
  return rc::gen::map(rc::gen::container<std::vector<std::wstring>>(pair),
                      [](const std::vector<std::wstring>& pairs) {
                        std::wstring text;
                        for (const std::wstring& p : pairs)
                          text += p + L";";
                        return text;
                      });
}

// The first value a text gives a key; `fallback` without one.
std::wstring first_value(const std::wstring& text, const std::wstring& key, const std::wstring& fallback) {
  std::wstring value;
  return find_link_param(text, key, value) ? value : fallback;
}

} // namespace

// Whatever a LAN link's text holds, the display program and the utility read
// it alike: the link the display would open is refused by the port dialog's
// OK exactly when the display leaves it out, the dialog shows the protocol
// and listen port the file holds, and what OK keeps is a link the display
// opens, as written when the dialog had nothing to fill in.
RC_GTEST_FIXTURE_PROP(links_page, both_programs_read_a_lan_link_alike_or_both_refuse_it, ()) {
  const std::wstring text = *lan_link_text();
  RC_ASSERT(m_core->configure_port({L"LINK1", L"167880896", text}));
  s_io::i_link* link = m_core->links()->get_link(L"LINK1");
  RC_ASSERT(link != nullptr);
  const std::wstring refused_by_display = link->unreadable_param();
  link->release();

  open_page();
  std::wstring protocol, port;
  bool accepted = false;
  std::vector<std::wstring> said;
  edit(L"LINK1", 146, [&](s_fake_view& view, i_dialog_logic&) {
    protocol = view.selected_item(1151);
    port = view[1154].text;
    accepted = view.ok();
    said = view.messages_text();
    return accepted;
  });

  RC_ASSERT(protocol == first_value(text, L"proto", L"udp"));
  RC_ASSERT(port == first_value(text, L"port_listen", L"46578"));
  RC_ASSERT(accepted == refused_by_display.empty());
  if (!accepted) {
    RC_ASSERT(said.size() == 1u);
    RC_ASSERT(said[0].find(L"'" + refused_by_display + L"'") != std::wstring::npos ||
              said[0] == L"Port number must be between: 1025 - 63999");
    RC_ASSERT(entry(L"LINK1").param == text);
    return;
  }
  s_io::i_link* kept = m_core->links()->get_link(L"LINK1");
  RC_ASSERT(kept != nullptr);
  const std::wstring refused_after = kept->unreadable_param();
  kept->release();
  RC_ASSERT(refused_after.empty());
  std::wstring ignored;
  if (find_link_param(text, L"dst", ignored) && find_link_param(text, L"proto", ignored) &&
      find_link_param(text, L"port_listen", ignored))
    RC_ASSERT(entry(L"LINK1").param == text);
}
