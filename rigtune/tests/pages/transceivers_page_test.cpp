// The Transievers page and its service dialogs: the list's texts, what the
// buttons allow in each state, the settings panel, the thermistor choice
// and fit, the service commands' one-second wait, and a search.
#include <gmock/gmock.h>

#include "devices/pingnode/transceiver_type.h"
#include "rigtune/core/steinhart_hart.h"
#include "rigtune/pages/transceiver_dialogs.h"
#include "rigtune/pages/transceivers_page.h"
#include "rigtune/tests/pages/page_fixture.h"
#include "shared/i_packet.h"
#include "shared/i_wirehub.h"
#include "shared/packet_types.h"
#include "tests/support/fake_transceiver.h"
#include "tests/support/poll_until.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// DEV1 (both bands, installed) as the configuration holds it.
const char* const transceivers_xml = R"(<configuration><links><links_group module="links/ipwire.lci">
  <link id="LINK1" port="33554559" param="enable_listen:1;enable_send:1;dst:127.0.0.2;proto:udp;port_listen:40501;port_send:40500;"/>
</links_group></links><devices><device_group module="devices/pingnode.dev">
  <device id="DEV1"><link id="LINK1"/><config sn="1001" type="196"/>
    <termosensor sensor_type="2" sha="0.001124975" shb="0.000234800" shc="0.000000085"/>
    <info ver="515" crc="48879" ip1="127" ip2="0" ip3="0" ip4="2" mac1="2" mac2="0" mac3="94" mac4="16" mac5="32" mac6="0"/>
    <hf_freq freq="200000" transducer_type=""/><lf_freq freq="50000" trawl_type="0" transducer_type=""/>
  </device>
</device_group></devices></configuration>)";

class transceivers_page : public page_fixture {
protected:
  using page = s_transceivers_page;

  void SetUp() override {
    ASSERT_TRUE(start(transceivers_xml)) << m_log.text();
    m_page = std::make_unique<page>(*m_core, m_runner);
  }
  void TearDown() override {
    m_page.reset();
    page_fixture::TearDown();
  }

  // A transceiver answering a search, as the core hears of it.
  void found(uint32_t serial, uint8_t type_code, uint8_t last_octet) {
    s_transceiver_entry entry;
    entry.type_name = L"KTRBn";
    entry.ip = {127, 0, 0, last_octet};
    entry.version = 0x0110;
    entry.checksum = 0x0A0B;
    entry.online = 1;
    s_data::s_cfg_sounder_struct config;
    config.serial_number = serial;
    s_devices::s_ktrb_network::decode_type_code(config, type_code);
    const std::wstring dst = L"127.0.0." + std::to_wstring(last_octet);
    m_core->on_transceiver_found(
        entry, config, L"links/ipwire.lci",
        {L"", L"0",
         L"enable_listen:1;enable_send:1;dst:" + dst + L";proto:udp;port_listen:40501;port_send:40500;"});
    m_view->run_posted();
  }
  // The same, installed, and selected in the list.
  void found_installed(uint32_t serial, uint8_t type_code, uint8_t last_octet) {
    found(serial, type_code, last_octet);
    m_core->set_transceiver_state(L"DEV2", state_installed);
    m_core->notify_transceiver_observers();
    m_view->run_posted();
    m_view->choose(page::id_list, row_of(L"DEV2"));
  }
  int row_of(const std::wstring& id) {
    const auto& rows = (*m_view)[page::id_list].rows;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][0] == id)
        return int(i);
    ADD_FAILURE() << "no row";
    return -1;
  }
  const s_transceiver_record record(const std::wstring& id) {
    struct s_find final : i_trns_enumerator_listener {
      void on_transceiver(s_transceiver_record& r) override {
        if (r.config.source_id == id)
          found = r;
      }
      void on_changed() override {}
      std::wstring id;
      s_transceiver_record found;
    } find;
    find.id = id;
    m_core->enum_transceivers(&find);
    return find.found;
  }
  bool waiting() const { return m_view->timer_period != 0; }

  std::unique_ptr<page> m_page;
};

TEST_F(transceivers_page, rows_show_what_each_transceiver_reports) {
  s_fake_view& view = open(*m_page);
  EXPECT_THAT(view[page::id_list].headings, ElementsAre(L"ID", L"Device", L"Serial \u2116", L"Port", L"Type",
                                                        L"Status", L"Version", L"CRC"));
  found(0x04030201, 66, 3);
  // Serial bytes lowest first, two digits at least; version major.minor;
  // the check sum high byte first.
  EXPECT_THAT(view[page::id_list].rows,
              ElementsAre(ElementsAre(L"DEV1", L"KTRBn", L"233030000", L"LINK1", L"0xC4", L"Installed (Off)",
                                      L"2.03", L"0xBEEF"),
                          ElementsAre(L"DEV2", L"KTRBn", L"01020304", L"LINK2", L"0x42", L"Free (On)",
                                      L"1.16", L"0x0A0B")));
  EXPECT_FALSE(view[page::id_install].enabled);
  EXPECT_FALSE(view[page::id_uninstall].enabled);
  EXPECT_FALSE(view[page::id_settings].shown);
}

// What the buttons allow in each state; the thermistor model may always
// be chosen, the service commands need an installed transceiver that
// answered the last search.
TEST_F(transceivers_page, buttons_follow_the_state) {
  struct s_case {
    const char* what;
    int32_t state;
    bool online;
    bool install, uninstall, service;
  };
  const s_case cases[] = {
      {"free", state_free, true, true, false, false},
      {"installed", state_installed, true, false, true, true},
      {"installed, off", state_installed, false, false, true, false},
      {"busy", state_busy, true, false, false, false},
  };
  s_fake_view& view = open(*m_page);
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    m_core->drop_uninstalled_transceivers();
    m_core->remove_transceiver(L"DEV1");
    view.run_posted();
    found(77, 207, 4);
    const std::wstring id = view[page::id_list].rows.at(0)[0];
    m_core->set_transceiver_state(id, c.state);
    if (!c.online)
      m_core->drop_uninstalled_transceivers(); // keeps installed ones, offline
    m_core->notify_transceiver_observers();
    view.run_posted();
    view.choose(page::id_list, 0);
    EXPECT_TRUE(view[page::id_settings].shown);
    EXPECT_EQ(view[page::id_install].enabled, c.install);
    EXPECT_EQ(view[page::id_uninstall].enabled, c.uninstall);
    for (int button : {page::id_change_ip, page::id_calibrate, page::id_lf_change, page::id_hf_change})
      EXPECT_EQ(view[button].enabled, c.service) << button;
    EXPECT_TRUE(view[page::id_choose_thermistor].enabled);
    EXPECT_EQ(view[page::id_ip].text, L"127.0.0.4");
  }
}

// A band that is absent shows nothing; a fixed one its frequency without
// its Change button.
TEST_F(transceivers_page, bands_show_by_their_kind) {
  s_fake_view& view = open(*m_page);
  found_installed(66, 66, 3);
  EXPECT_EQ(view[page::id_hf_frequency].text, L"");
  EXPECT_FALSE(view[page::id_hf_change].enabled);
  EXPECT_EQ(view[page::id_lf_frequency].text, L"50000");
  EXPECT_FALSE(view[page::id_lf_change].enabled);
  for (int id : {page::id_hf_transducer, page::id_lf_transducer, page::id_hf_transducer_change,
                 page::id_lf_transducer_change})
    EXPECT_FALSE(view[id].enabled);
}

TEST_F(transceivers_page, install_and_uninstall_change_the_record) {
  s_fake_view& view = open(*m_page);
  found(66, 66, 3);
  view.choose(page::id_list, row_of(L"DEV2"));
  view.click(page::id_install);
  EXPECT_EQ(record(L"DEV2").installed, state_installed);
  EXPECT_EQ(view[page::id_list].rows[size_t(row_of(L"DEV2"))][5], L"Installed (On)");
  EXPECT_TRUE(view[page::id_uninstall].enabled);
  view.click(page::id_uninstall);
  EXPECT_EQ(record(L"DEV2").installed, state_free);
  EXPECT_EQ(view[page::id_list].rows[size_t(row_of(L"DEV2"))][5], L"Free (On)");
}

// A search reports neither the thermistor nor the trawl type: the page says
// which transceivers lack them until the installer chooses the thermistor
// (the trawl type comes to the display program at its connection). What the
// file gave is known.
TEST_F(transceivers_page, what_a_search_leaves_unknown_is_said_until_chosen) {
  s_fake_view& view = open(*m_page);
  EXPECT_FALSE(view[page::id_notice].shown);
  found(77, 196, 3); // DEV2, a sounder
  found(78, 66, 4);  // DEV3, a trawl sonar
  ASSERT_TRUE(view[page::id_notice].shown);
  EXPECT_EQ(view[page::id_notice].text,
            L"DEV2: thermistor not known\n"
            L"DEV3: thermistor and trawl type not known\n"
            L"A search does not report the thermistor: choose it (NONE when there is none) before saving.\n"
            L"Nor the trawl type: the display program reads it from the transceiver when it connects.");
  for (const wchar_t* device : {L"DEV2", L"DEV3"}) {
    view.choose(page::id_list, row_of(device));
    m_runner.expect(s_choose_thermistor_dialog::template_id, s_fake_runner::press_ok);
    view.click(page::id_choose_thermistor);
  }
  EXPECT_EQ(view[page::id_notice].text,
            L"DEV3: trawl type not known\n"
            L"Nor the trawl type: the display program reads it from the transceiver when it connects.");
  // A configuration reply tells the trawl type; nothing is left to say.
  s_data::s_cfg_sounder_struct reply;
  reply.serial_number = 78;
  reply.type_code = 66;
  reply.trawl_type = 4;
  std::unique_ptr<s_proto::i_packet, void (*)(s_proto::i_packet*)> packet(
      s_proto::create_packet(s_proto::packet_type::cfs1.code, 0, &reply, uint16_t(sizeof reply)),
      [](s_proto::i_packet* p) { p->release(); });
  m_core->on_packet(packet.get());
  view.run_posted();
  EXPECT_FALSE(view[page::id_notice].shown);
  EXPECT_EQ(record(L"DEV3").config.trawl_type, 4u);
}

TEST_F(transceivers_page, the_thermistor_model_is_written_back_on_ok) {
  s_fake_view& view = open(*m_page);
  view.choose(page::id_list, 0);
  using dialog = s_choose_thermistor_dialog;
  // Cancel keeps the record; a model of the table brings its coefficients.
  m_runner.expect(dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    EXPECT_THAT(d[dialog::id_model].items,
                ElementsAre(L"NONE", L"VX-TR05K", L"VX-TR10K", L"NRD K-420", L"USER TYPE"));
    EXPECT_EQ(d.selected_item(dialog::id_model), L"VX-TR10K");
    EXPECT_EQ(d[dialog::id_sha].text, L"0.001124975");
    EXPECT_FALSE(d[dialog::id_calculate].enabled);
    d.choose(dialog::id_model, 1);
    EXPECT_EQ(d[dialog::id_shb].text, L"0.000236894");
    return false;
  });
  view.click(page::id_choose_thermistor);
  EXPECT_EQ(record(L"DEV1").config.sensor_type, 2u);

  // The user's own thermistor: zero until calculated.
  m_runner.expect(dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    d.choose(dialog::id_model, 4);
    EXPECT_EQ(d[dialog::id_sha].text, L"0.000000000");
    for (int id : dialog::temperature_ids)
      EXPECT_TRUE(d[id].enabled);
    const wchar_t* points[3][2] = {{L"0", L"32650"}, {L"25", L"10000"}, {L"50", L"3603"}};
    for (size_t i = 0; i < 3; ++i) {
      d.type(dialog::temperature_ids[i], points[i][0]);
      d.type(dialog::resistance_ids[i], points[i][1]);
    }
    d.click(dialog::id_calculate);
    EXPECT_EQ(d[dialog::id_sha].text, L"0.001125257");
    EXPECT_EQ(d[dialog::id_shb].text, L"0.000234720");
    EXPECT_EQ(d[dialog::id_shc].text, L"0.000000086");
    return d.ok();
  });
  view.click(page::id_choose_thermistor);
  const s_data::s_cfg_sounder_struct config = record(L"DEV1").config;
  EXPECT_EQ(config.sensor_type, user_thermistor_type);
  EXPECT_NEAR(config.sha, 0.001125257, 1e-9);
  EXPECT_NEAR(config.shc, 0.000000086, 1e-9);
  // The page's copy follows: the next opening shows the new model.
  m_runner.expect(dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    EXPECT_EQ(d.selected_item(dialog::id_model), L"USER TYPE");
    EXPECT_TRUE(d[dialog::id_calculate].enabled);
    return false;
  });
  view.click(page::id_choose_thermistor);
}

TEST(choose_thermistor_dialog, calculate_refuses_points_it_cannot_fit) {
  using dialog = s_choose_thermistor_dialog;
  struct s_case {
    const wchar_t* t[3];
    const wchar_t* r[3];
    const wchar_t* message;
  };
  const s_case cases[] = {
      {{L"-10.01", L"25", L"50"},
       {L"32650", L"10000", L"3603"},
       L"Value 'T1' Temp is incorrect\nMust be from -10C to 50C."},
      {{L"0", L"25", L"50.5"},
       {L"32650", L"10000", L"3603"},
       L"Value 'T3' Temp is incorrect\nMust be from -10C to 50C."},
      {{L"0", L"25", L"50"},
       {L"32650", L"900000.5", L"3603"},
       L"Value 'R2' Resistor is incorrect\nMust be from 1 Ohm to 900000 Ohm."},
      {{L"0", L"25", L"50"}, {L"3603", L"10000", L"3603"}, L"Please choose different value of resistors"},
      {{L"0", L"warm", L"50"}, {L"32650", L"10000", L"3603"}, L"Please enter a number."},
  };
  for (const s_case& c : cases) {
    dialog logic(user_thermistor_type, 1, 2, 3);
    s_fake_view d(&logic);
    logic.open(d);
    for (size_t i = 0; i < 3; ++i) {
      d.type(dialog::temperature_ids[i], c.t[i]);
      d.type(dialog::resistance_ids[i], c.r[i]);
    }
    d.click(dialog::id_calculate);
    EXPECT_THAT(d.messages_text(), ElementsAre(c.message));
    EXPECT_EQ(logic.a(), 1);
    EXPECT_EQ(logic.c(), 3);
  }
  // The range ends themselves fit.
  dialog logic(user_thermistor_type, 0, 0, 0);
  s_fake_view d(&logic);
  logic.open(d);
  const wchar_t* t[3] = {L"-10", L"20", L"50"};
  const wchar_t* r[3] = {L"900000", L"5000", L"1"};
  for (size_t i = 0; i < 3; ++i) {
    d.type(dialog::temperature_ids[i], t[i]);
    d.type(dialog::resistance_ids[i], r[i]);
  }
  d.click(dialog::id_calculate);
  EXPECT_TRUE(d.messages.empty());
  EXPECT_NE(logic.a(), 0);
}

// Change IP's OK once the address is moved onto a private network of a
// ship's LAN (10.x.x.x): the loopback addresses the suite's transceivers
// answer on are no address to move one to.
bool ok_on_the_ship_lan(s_fake_view& dialog, i_dialog_logic&) {
  dialog.type(s_change_ip_dialog::edit_ids[0], L"10");
  return dialog.ok();
}

TEST(service_dialogs, values_stay_in_their_ranges) {
  struct s_case {
    const char* what;
    std::function<std::unique_ptr<i_dialog_logic>()> make;
    int edit;
    const wchar_t* typed;
    bool accepted;
  };
  const auto ip = [] { return std::make_unique<s_change_ip_dialog>(t_octets{192, 168, 0, 5}); };
  const auto frequency = [] { return std::make_unique<s_change_frequency_dialog>(200000); };
  const auto calibrate = [] { return std::make_unique<s_calibrate_dialog>(); };
  const s_case cases[] = {
      {"octet 1 256", ip, 1071, L"256", false},
      {"octet 1 10", ip, 1071, L"10", true},
      {"octet 4 0", ip, 1076, L"0", false},
      {"octet 4 255", ip, 1076, L"255", true},
      {"octet 2 256", ip, 1074, L"256", false},
      {"99 Hz", frequency, 1089, L"99", false},
      {"100 Hz", frequency, 1089, L"100", true},
      {"300000 Hz", frequency, 1089, L"300000", true},
      {"300001 Hz", frequency, 1089, L"300001", false},
      {"delta -32768", calibrate, 1092, L"-32768", true},
      {"delta 32768", calibrate, 1092, L"32768", false},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto logic = c.make();
    s_fake_view d(logic.get());
    logic->open(d);
    d.type(c.edit, c.typed);
    EXPECT_EQ(d.ok(), c.accepted);
    EXPECT_EQ(d.messages.empty(), c.accepted);
  }
  // The spin buttons write into their edits; OK takes the four octets.
  s_change_ip_dialog change(t_octets{192, 168, 0, 5});
  s_fake_view d(&change);
  change.open(d);
  EXPECT_EQ(d[1071].text, L"192");
  EXPECT_EQ(d[1073].low, 1);
  EXPECT_EQ(d[1073].high, 223);
  d[1072].value = 9;
  d.click(1072);
  EXPECT_EQ(d[1076].text, L"9");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(change.octets(), (t_octets{192, 168, 0, 9}));
  // The delta edit is usable only while the box is down.
  s_calibrate_dialog calibration;
  s_fake_view c(&calibration);
  calibration.open(c);
  EXPECT_FALSE(c[1092].enabled);
  c.tick(1090, true);
  EXPECT_TRUE(c[1092].enabled);
  c.type(1092, L"-15");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(calibration.delta(), -15);
  EXPECT_EQ(calibration.delta_flag(), 1);
}

// A command that cannot be sent says so; one that is sent holds the whole
// sheet for one timer period.
TEST_F(transceivers_page, service_commands_wait_one_second_for_replies) {
  s_fake_view& view = open(*m_page);
  found_installed(88, 207, 4);
  m_runner.expect(s_change_frequency_dialog::template_id, [](s_fake_view& d, i_dialog_logic&) {
    EXPECT_EQ(d[1089].text, L"200000");
    d.type(1089, L"120000");
    return d.ok();
  });
  view.click(page::id_hf_change);
  EXPECT_TRUE(waiting());
  EXPECT_EQ(view.timer_period, 1000);
  EXPECT_FALSE(view.owner_enabled);
  for (int id : {page::id_refresh, page::id_install, page::id_uninstall, page::id_list, page::id_interface,
                 page::id_change_ip, page::id_calibrate, page::id_lf_change, page::id_hf_change})
    EXPECT_FALSE(view[id].enabled) << id;
  view.fire_timer();
  EXPECT_FALSE(waiting());
  EXPECT_TRUE(view.owner_enabled);
  EXPECT_TRUE(view[page::id_refresh].enabled);
  EXPECT_TRUE(view[page::id_list].enabled);
  EXPECT_EQ(m_core->config()->tuner_count(), 0u);
  // Nothing answers at 127.0.0.4 within the wait: a late answer would not
  // be heard, so the installer is sent to search again.
  EXPECT_THAT(
      view.messages_text(),
      ElementsAre(L"Changing Hi Frequency: no answer came within 1 s.\nThe transceiver may have "
                  L"answered late and changed all the same: search again (Refresh) to see what it has "
                  L"now."));
  view.messages.clear();

  // Without its port the command cannot go out.
  view.choose(page::id_list, row_of(L"DEV2"));
  m_core->remove_port(record(L"DEV2").entry.link_id);
  m_runner.expect(s_change_ip_dialog::template_id, ok_on_the_ship_lan);
  view.click(page::id_change_ip);
  EXPECT_FALSE(waiting());
  EXPECT_THAT(view.messages_text(), ElementsAre(L"Changing IP adress not successful.\nPlease see log file."));
}

// Change IP never moves a transceiver onto another listed transceiver's
// address, nor onto this PC's own, a network or a broadcast address (the
// suite's namespace has loopback alone, 127.0.0.1/8): each is said, and the
// dialog stays until an address no device has is typed.
TEST_F(transceivers_page, change_ip_refuses_addresses_that_are_taken) {
  s_fake_view& view = open(*m_page);
  found_installed(88, 207, 4);
  struct s_case {
    std::array<const wchar_t*, 4> octets;
    std::wstring said; // empty: taken
  };
  const auto loopback = [](const wchar_t* address) {
    return std::wstring(address) + L" is a loopback address (127.0.0.0/8): every PC takes it for itself, and "
                                   L"the transceiver could be reached from none.";
  };
  const s_case cases[] = {
      {{L"127", L"0", L"0", L"2"}, L"127.0.0.2 is the address of DEV1: two transceivers cannot share one."},
      {{L"127", L"0", L"0", L"1"}, loopback(L"127.0.0.1")},
      {{L"127", L"0", L"0", L"5"}, loopback(L"127.0.0.5")},
      {{L"127", L"255", L"255", L"255"}, loopback(L"127.255.255.255")},
      {{L"255", L"255", L"255", L"255"}, L"255.255.255.255 is the broadcast address of every network."},
      {{L"0", L"0", L"0", L"9"}, L"0.0.0.9 is in 0.0.0.0/8, which names no host."},
      {{L"224", L"1", L"2", L"3"},
       L"224.1.2.3 is a multicast address (224.0.0.0/4): it names a group of receivers, not a transceiver."},
      {{L"240", L"1", L"2", L"3"}, L"240.1.2.3 is a reserved address (240.0.0.0/4): no host may have it."},
      {{L"10", L"0", L"0", L"4"}, L""},
  };
  m_runner.expect(s_change_ip_dialog::template_id, [&](s_fake_view& d, i_dialog_logic&) {
    EXPECT_EQ(d[1076].text, L"4");
    for (const s_case& c : cases) {
      SCOPED_TRACE(s_platform::to_utf8(c.said));
      d.messages.clear();
      for (size_t i = 0; i < 4; ++i)
        d.type(s_change_ip_dialog::edit_ids[i], c.octets[i]);
      const bool taken = d.ok();
      EXPECT_EQ(taken, c.said.empty());
      if (!taken) {
        EXPECT_THAT(d.messages_text(),
                    ElementsAre(c.said + L"\nChoose an address that no device on the LAN has."));
        EXPECT_EQ(d.focused, s_change_ip_dialog::edit_ids[0]);
      }
    }
    return true;
  });
  view.click(page::id_change_ip);
  EXPECT_TRUE(waiting()) << "the address it has was sent";
  view.fire_timer();
}

// An address on none of this PC's networks (the suite's namespace has
// loopback alone) is asked about first: No keeps the dialog and sends
// nothing; Yes sends it.
TEST_F(transceivers_page, change_ip_off_the_pcs_networks_is_asked_first) {
  s_fake_view& view = open(*m_page);
  found_installed(88, 207, 4);
  m_runner.expect(s_change_ip_dialog::template_id, [&](s_fake_view& d, i_dialog_logic&) {
    d.answers = {false, true};
    d.type(s_change_ip_dialog::edit_ids[0], L"10");
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(d.messages.size(), 1u);
    if (d.messages.empty())
      return false;
    EXPECT_THAT(s_platform::to_utf8(d.messages[0].text),
                HasSubstr("10.0.0.4 is on none of this PC's networks ("));
    EXPECT_THAT(s_platform::to_utf8(d.messages[0].text),
                HasSubstr("): once moved there, the transceiver cannot be reached from this PC"));
    EXPECT_EQ(d.messages[0].caption, L"Change IP");
    EXPECT_EQ(d.focused, s_change_ip_dialog::edit_ids[0]);
    EXPECT_TRUE(d.ok());
    return true;
  });
  view.click(page::id_change_ip);
  EXPECT_TRUE(waiting()) << "sent once Yes was answered";
  view.fire_timer();
}

// The sheet is told when a wait is over; a save would write otherwise than
// the file holds not after a Change IP nobody answered, but after a search
// whose reply moved the file's transceiver (and its port) elsewhere.
TEST_F(transceivers_page, a_wait_over_tells_the_sheet_what_a_save_would_write) {
  int told = 0;
  m_page->on_modified([&] { ++told; });
  s_fake_view& view = open(*m_page);
  m_core->find_transceiver_by_sn(1001)->entry.online = 1;
  m_core->notify_transceiver_observers();
  view.run_posted();
  view.choose(page::id_list, row_of(L"DEV1"));
  m_runner.expect(s_change_ip_dialog::template_id, ok_on_the_ship_lan);
  view.click(page::id_change_ip);
  ASSERT_TRUE(waiting());
  view.fire_timer(); // nothing answers at 127.0.0.2
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(m_core->differs_from_saved());

  found(1001, 196, 9);
  view.fire_timer();
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(m_core->differs_from_saved());
  EXPECT_EQ(record(L"DEV1").entry.link_id, L"LINK1");
}

// A search that cannot start leaves the installed transceivers, offline;
// one that does start finds the transceiver and waits one period.
TEST_F(transceivers_page, refresh_searches_on_the_chosen_interface) {
  s_fake_config config;
  config.address = "127.0.0.5";
  config.broadcast_address = "127.255.255.255";
  config.listen_port = 40500;
  config.pc_port = 40501;
  config.identity.serial = 4242;
  s_fake_transceiver fake(config);
  ASSERT_TRUE(fake.start());

  s_fake_view& view = open(*m_page);
  found(99, 207, 9);
  // No interface, and (inside the suite's namespace only) one whose
  // broadcast address no datagram can reach: the page says nothing went out.
  std::vector<std::wstring> unsent = {L""};
  if (only_loopback_is_up())
    unsent.push_back(L"10.255.255.255");
  for (const std::wstring& address : unsent) {
    view.messages.clear();
    view.set_items(page::id_interface, address.empty() ? std::vector<std::wstring>{} : std::vector{address});
    view.choose(page::id_interface, address.empty() ? -1 : 0);
    view.click(page::id_refresh);
    view.run_posted();
    EXPECT_FALSE(waiting());
    EXPECT_THAT(view.messages_text(),
                ElementsAre(address.empty()
                                ? L"Searching transceivers not successful: no network interface to "
                                  L"search on.\nPlease see log file."
                                : L"Searching transceivers not successful: nothing was sent on '" + address +
                                      L"'.\nPlease see log file."));
    EXPECT_THAT(view[page::id_list].rows, ElementsAre(testing::Contains(L"Installed (Off)")));
  }

  view.set_items(page::id_interface, {L"127.255.255.255"});
  view.choose(page::id_interface, 0);
  view.click(page::id_refresh);
  EXPECT_TRUE(waiting());
  // The reply comes on the store's thread; the page rebuilds on its own.
  ASSERT_TRUE(poll_until([&] {
    view.run_posted();
    return view[page::id_list].rows.size() == 2;
  })) << m_log.text();
  EXPECT_EQ(view[page::id_list].rows[1][5], L"Free (On)");
  EXPECT_EQ(view[page::id_list].selection, -1);
  EXPECT_FALSE(view[page::id_install].enabled);
  view.fire_timer();
  EXPECT_FALSE(m_core->links()->has_link(search_link_id));
}

} // namespace
