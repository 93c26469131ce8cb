// Numbers of the configuration that are out of range read alike by the
// display program and by the utility. The NMEA device's output period is
// refused with a WARNING and the default used, never cut to 16 bits, and the
// utility lists it among what a save writes otherwise; the sheet then differs
// from the file until a save writes it. A LAN link's port out of range keeps
// the display program from opening the link, which it leaves out naming the
// port; the utility keeps it as the file holds it (its port dialog refuses it
// at OK).
#include <gmock/gmock.h>

#include "devices/nmea/nmea_settings.h"
#include "links/ipwire/lan_params.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/i_link.h"
#include "shared/i_wirehub.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::HasSubstr;

namespace {

class out_of_range : public rigtune_fixture {};

TEST_F(out_of_range, numbers_are_refused_alike_by_both_programs) {
  struct s_case {
    const char* listen;
    const char* send;
    const char* period;
    const wchar_t* refused; // the port the display program names, "" when it opens the link
    uint16_t read_period;
    size_t warnings;
  };
  const s_case cases[] = {
      {"40501", "40500", "500", L"", 500, 0},
      {"0", "65535", "65535", L"port_listen:0", 65535, 0},
      {"99999", "65536", "99999999999", L"port_listen:99999", 1000, 1},
      {"-1", "40500", "soon", L"port_listen:-1", 1000, 1},
      {"40501", "99999999999999", "", L"port_send:99999999999999", 1000, 1},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(std::string(c.listen) + " " + c.send + " " + c.period);
    rigtune_fixture::TearDown();
    m_messages = {};
    const size_t warned = m_log.count_lines("|WARNING|\t");
    const std::string param =
        std::string("enable_listen:1;enable_send:1;dst:127.0.0.2;proto:udp;port_listen:") + c.listen +
        ";port_send:" + c.send + ";";
    const std::string xml = R"(<configuration>
  <links><links_group module="links/ipwire.lci"><link id="LINK1" port="0" param=")" +
                            param + R"("/></links_group></links>
  <devices><device_group module="devices/nmea.dev"><device id="DEV3"><link id="LINK1"/>
    <out_period ms=")" + c.period +
                            R"("/></device></device_group></devices></configuration>)";

    // The display program's readers.
    const s_config_data data = [&] {
      m_folder.write("configuration.xml", xml);
      return read_configuration(m_folder);
    }();
    ASSERT_EQ(data.device_groups.size(), 1u);
    const s_nmea::s_nmea_settings nmea = s_nmea::read_nmea_settings(data.device_groups[0].devices[0].node);
    EXPECT_EQ(nmea.out_period_ms, c.read_period);
    const std::wstring wide_param = s_platform::from_utf8(param);
    EXPECT_EQ(s_io::unreadable_lan_param(wide_param), c.refused);
    EXPECT_EQ(m_log.count_lines("|WARNING|\t") - warned, c.warnings) << m_log.text();

    // The utility's, on the same file.
    const size_t refused = m_log.count_lines("|WARNING|\tNMEA device");
    ASSERT_TRUE(start()) << m_log.text();
    s_io::i_link* link = m_core->links()->get_link(L"LINK1");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->get_entry()->param, wide_param);
    link->release();
    s_nmea_device_record device;
    ASSERT_TRUE(m_core->get_nmea_device(L"DEV3", device));
    EXPECT_EQ(device.out_period_ms, c.read_period);
    EXPECT_EQ(m_log.count_lines("|WARNING|\tNMEA device") - refused, c.warnings) << m_log.text();
    // The sheet differs from such a file from the start (Apply is offered)
    // until a save writes it.
    EXPECT_EQ(m_core->differs_from_saved(), c.warnings > 0);
    // Said at start-up among what a save writes otherwise.
    if (c.warnings == 0) {
      EXPECT_TRUE(m_messages.warnings.empty());
      continue;
    }
    ASSERT_EQ(m_messages.warnings.size(), 1u);
    const std::string said = s_platform::to_utf8(m_messages.warnings[0]);
    EXPECT_THAT(said, HasSubstr(std::string("out_period: 'ms' = '") + c.period + "'"));
    EXPECT_THAT(said, testing::Not(HasSubstr("'param' key 'port_")));
    ASSERT_TRUE(m_core->save_configuration());
    EXPECT_FALSE(m_core->differs_from_saved());
  }
}

} // namespace
