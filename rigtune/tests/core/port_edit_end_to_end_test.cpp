// From the utility to the display: a transceiver's LAN port edited in the
// port dialog and saved by the utility's core, then the file loaded by the
// display program's main controller, whose sounder device must still reach
// the transceiver (a fake one on loopback, inside the suite's namespace).
#include <gmock/gmock.h>

#include <functional>

#include "main/main.h"
#include "rigtune/pages/port_dialogs.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/i_device.h"
#include "shared/i_device_enum.h"
#include "shared/s_variant.h"
#include "tests/support/fake_dialog_view.h"
#include "tests/support/fake_transceiver.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::HasSubstr;

namespace {

// The transceiver at 127.0.0.2 listens on 40500 and answers to 40501, as the
// search wrote its port.
const char* const installed_xml = R"(<configuration>
  <main><language module="language\english.lng"/></main>
  <theme module="themes\carbon.thm"><settings change_syscolors="0"/></theme>
  <links><links_group module="links/ipwire.lci">
    <link id="LINK1" port="33554559" param="enable_listen:1;enable_send:1;dst:127.0.0.2;proto:udp;port_listen:40501;port_send:40500;"/>
  </links_group></links>
  <devices><device_group module="devices/pingnode.dev">
    <device id="DEV1"><link id="LINK1"/><config sn="1001" type="196"/></device>
  </device_group></devices></configuration>)";

// The sounder device the controller made, held while the test uses it.
struct s_sounder final : s_devices::i_device_enum {
  ~s_sounder() { safe_release(device); }
  void on_device(const wchar_t*, const wchar_t* id, s_devices::i_device* found, int) override {
    if (std::wstring(id) == L"DEV1" && !device) {
      found->add_ref();
      device = found;
    }
  }
  s_devices::i_device* device = nullptr;
};

class port_edit_end_to_end : public rigtune_fixture {
protected:
  void SetUp() override {
    s_fake_config config;
    config.address = "127.0.0.2";
    config.listen_port = 40500;
    config.pc_port = 40501;
    config.identity.serial = 1001;
    m_fake = std::make_unique<s_fake_transceiver>(config);
    ASSERT_TRUE(m_fake->start());
    ASSERT_TRUE(start(installed_xml)) << m_log.text();
  }

  // The installer's Ports -> LINK1 -> Edit, the dialog worked by `act`, OK,
  // then the sheet's save.
  void edit_and_save(const std::function<void(s_fake_view&)>& act) {
    s_link_entry entry;
    {
      s_io::i_link* link = m_core->links()->get_link(L"LINK1");
      ASSERT_NE(link, nullptr);
      entry = *link->get_entry();
      link->release();
    }
    s_lan_port_dialog dialog(*m_core, {L"LAN", L"DEV1", entry.id, entry.port, entry.param});
    s_fake_view view(&dialog);
    dialog.open(view);
    act(view);
    ASSERT_TRUE(view.ok()) << s_platform::to_utf8(view.messages_text().empty() ? L""
                                                                               : view.messages_text()[0]);
    ASSERT_TRUE(m_core->save_configuration()) << m_log.text();
    safe_release(m_core);
  }

  // The display program's start on what was saved, and the operator's
  // connect: true once the transceiver heard the sounder device.
  bool display_reaches_the_transceiver() {
    i_main* main = create_main_object();
    bool heard = false;
    if (main->init(m_folder.base().c_str(), m_folder.file_name("configuration.xml").c_str(), false) &&
        main->init_modules()) {
      s_sounder sounder;
      main->enum_devices(nullptr, &sounder, 5);
      EXPECT_NE(sounder.device, nullptr) << m_log.text();
      s_variant connect;
      connect.set_bool(true);
      if (sounder.device && sounder.device->set_param(L"set_can_connect", &connect))
        heard = m_fake->wait_until([](const s_fake_heard& h) { return h.connects > 0; });
    } else {
      ADD_FAILURE() << m_log.text();
    }
    main->release();
    return heard;
  }

  std::unique_ptr<s_fake_transceiver> m_fake;
};

} // namespace

// OK with nothing touched: the link keeps its send port, and the display
// program still reaches the transceiver.
TEST_F(port_edit_end_to_end, an_untouched_edit_keeps_the_transceiver_reachable) {
  edit_and_save([](s_fake_view&) {});
  EXPECT_THAT(m_folder.read("configuration.xml"), HasSubstr("port_listen:40501;port_send:40500;"));
  EXPECT_TRUE(display_reaches_the_transceiver()) << m_log.text();
}

// A new listen port is where the display listens; the transceiver is still
// sent to on its own port.
TEST_F(port_edit_end_to_end, a_new_listen_port_keeps_the_send_port) {
  edit_and_save([](s_fake_view& view) { view.type(s_lan_port_dialog::id_port, L"40601"); });
  EXPECT_THAT(m_folder.read("configuration.xml"), HasSubstr("port_listen:40601;port_send:40500;"));
  EXPECT_TRUE(display_reaches_the_transceiver()) << m_log.text();
}
