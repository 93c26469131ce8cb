#pragma once
// Configurations for the relay's tests: proxy_configuration.xml written into
// a folder of the test's own below the build's program folder, from which
// the relay loads the real modules.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shared/i_ref.h"
#include "tests/support/program_folder.h"

namespace relaytray_test {

struct s_releaser {
  void operator()(s_core::i_ref* p) const { p->release(); }
};
template <class T> using ref_ptr = std::unique_ptr<T, s_releaser>;

// The ports the stations of the tests meet on.
inline constexpr int group_port = 45215;
inline constexpr int server_port = 45213;
inline constexpr const char* group_address = "239.255.43.215";

// A sharing device as the relay's configuration holds it: a client station
// that takes NMEA sentences and positions from the group.
inline std::string sharing_group(const std::string& module = "devices/fleetcast.dev",
                                 const std::string& id = "NET1") {
  return "  <device_group module=\"" + module + "\">\n    <device id=\"" + id +
         "\">\n      <role server=\"0\" forced_start_server=\"0\"/>\n      <remote port=\"" +
         std::to_string(server_port) + "\"/>\n      <packs group_ip=\"" + group_address + "\" group_port=\"" +
         std::to_string(group_port) +
         "\">\n        <packet id=\"NMA\"/>\n        <packet id=\"POS\"/>\n      </packs>\n    </device>\n"
         "  </device_group>\n";
}

// The sharing device that needs no network (tests/standin_ridivi_module.cpp);
// when its client starts it passes on `bad_sentences` NMEA sentences with a
// wrong checksum, as a server might share them.
inline std::string standin_sharing_group(const std::string& id = "NET1", int bad_sentences = 0) {
  std::string group = sharing_group("devices/relaytray/standin_ridivi.dev", id);
  if (bad_sentences)
    group.replace(group.find("\">\n      <role"), 2,
                  "\" test_bad_sentences=\"" + std::to_string(bad_sentences) + "\">");
  return group;
}

// An NMEA device on the serial link "GPS": positions in from GGA, depths out
// as DBT once a second.
inline std::string nmea_group(const std::string& id = "NMEA1") {
  return "  <device_group module=\"devices/nmea.dev\">\n    <device id=\"" + id +
         "\">\n      <link id=\"GPS\"/>\n      <out_period ms=\"1000\"/>\n"
         "      <nmea_in><sensor id=\"Coordinates\"><GGA/></sensor></nmea_in>\n"
         "      <nmea_out><sensor id=\"Sounder Depth\"><DBT/></sensor></nmea_out>\n    </device>\n"
         "  </device_group>\n";
}

inline std::string serial_links() {
  return "  <links_group module=\"links/comwire.lci\">\n    <link id=\"GPS\" port=\"7\" "
         "param=\"speed:4800;\"/>\n"
         "  </links_group>\n";
}

inline std::string configuration_xml(const std::string& links, const std::string& devices) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n<links>\n" + links +
         "</links>\n<devices>\n" + devices + "</devices>\n</configuration>\n";
}

// The test's program folder with its proxy_configuration.xml.
class s_relay_folder : public s_core::s_test::s_program_folder {
public:
  s_relay_folder() : s_program_folder("relaytray-tests") {}
  void write_configuration(const std::string& xml) const { write("proxy_configuration.xml", xml); }
  std::wstring configuration() const { return file_name("proxy_configuration.xml"); }
  std::wstring configuration_path() const { return base() + configuration(); }
};

} // namespace relaytray_test
