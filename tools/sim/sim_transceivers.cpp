#include "tools/sim/sim_transceivers.h"

#include <arpa/inet.h>

#include <cstdio>

#include "platform/utf16.h"

namespace s_core::s_sim {
namespace {

std::string id_text(const s_sim_transceiver& t) {
  return s_platform::to_utf8(t.id);
}

// A link's sender filter: the source address as the signed number whose
// little-endian bytes are the address's bytes in network order. Where each
// transceiver answers to a port of its own, "0" takes every sender.
// A link's sender filter for a source address: its value with the first
// octet lowest, as a signed number.
std::string filter_of(const std::string& address) {
  in_addr a{};
  if (::inet_pton(AF_INET, address.c_str(), &a) != 1)
    return "0";
  const auto* b = reinterpret_cast<const uint8_t*>(&a.s_addr);
  return std::to_string(
      int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24));
}

std::string sender_filter(const s_sim_transceiver& t, bool shared_port) {
  return shared_port ? filter_of(t.address) : "0";
}

} // namespace

std::vector<s_sim_transceiver> sim_transceivers(const std::vector<e_sim_kind>& kinds,
                                                const std::vector<std::string>& addresses,
                                                uint16_t first_port, uint32_t serial_base,
                                                bool standard_ports) {
  std::vector<s_sim_transceiver> out;
  for (size_t i = 0; i < kinds.size() && i < addresses.size(); ++i) {
    s_sim_transceiver t;
    t.id = L"KTRB" + std::to_wstring(i + 1);
    t.kind = kinds[i];
    t.address = addresses[i];
    t.port = uint16_t(standard_ports ? first_port : first_port + 2 * i);
    t.display_port = uint16_t(t.port + 1);
    s_test::s_fake_identity& id = t.identity;
    id.serial = uint32_t(serial_base + i);
    id.mac[5] = uint8_t(0x30 + i);
    if (t.kind == e_sim_kind::sounder) {
      id.type_code = 196; // both channels
      id.lf_freq = 38000;
      id.hf_freq = 200000;
      // A 10 kOhm NTC thermistor in the water.
      t.sha = 0.001128;
      t.shb = 0.0002341;
      t.shc = 0.000000087;
    } else {
      id.type_code = 66; // one channel, a trawl sonar
      id.trawl_word = 4; // transducers up and down
      id.lf_freq = 120000;
      id.hf_freq = 0;
    }
    out.push_back(t);
  }
  return out;
}

std::string links_configuration(const std::vector<s_sim_transceiver>& transceivers, uint16_t nmea_port) {
  std::string text = "    <links_group module=\"links/ipwire.lci\">\n";
  const bool shared_port =
      transceivers.size() > 1 && transceivers[0].display_port == transceivers[1].display_port;
  for (const s_sim_transceiver& t : transceivers)
    text += "      <link id=\"" + id_text(t) + "_LAN\" port=\"" + sender_filter(t, shared_port) +
            "\" param=\"enable_listen:1;enable_send:1;dst:" + t.address +
            ";proto:udp;port_listen:" + std::to_string(t.display_port) +
            ";port_send:" + std::to_string(t.port) + ";\"/>\n";
  // The NMEA link only listens, to the simulator's address alone; its
  // destination is set all the same, since the link's own default is a
  // broadcast address.
  if (nmea_port != 0)
    text += "      <link id=\"NMEA_LAN\" port=\"" + filter_of("127.0.0.1") +
            "\" "
            "param=\"enable_listen:1;enable_send:0;dst:127.0.0.1;proto:udp;"
            "port_listen:" +
            std::to_string(nmea_port) + ";\"/>\n";
  return text + "    </links_group>\n";
}

std::string devices_configuration(const std::vector<s_sim_transceiver>& transceivers, uint16_t nmea_port) {
  std::string text = "    <device_group module=\"devices/pingnode.dev\">\n";
  for (const s_sim_transceiver& t : transceivers) {
    const s_test::s_fake_identity& id = t.identity;
    text += "      <device id=\"" + id_text(t) + "\">\n        <link id=\"" + id_text(t) + "_LAN\"/>\n" +
            "        <config sn=\"" + std::to_string(id.serial) + "\" type=\"" +
            std::to_string(id.type_code) + "\"/>\n";
    if (t.sha != 0) {
      char coefficients[128];
      std::snprintf(coefficients, sizeof coefficients, "sha=\"%.9g\" shb=\"%.9g\" shc=\"%.9g\"", t.sha, t.shb,
                    t.shc);
      text += "        <termosensor sensor_type=\"1\" " + std::string(coefficients) + "/>\n";
    }
    if (id.hf_freq != 0)
      text += "        <hf_freq freq=\"" + std::to_string(id.hf_freq) + "\"/>\n";
    text += "        <lf_freq freq=\"" + std::to_string(id.lf_freq) + "\" trawl_type=\"" +
            std::to_string(id.trawl_word) + "\"/>\n" + "        <info ver=\"" + std::to_string(id.version) +
            "\" crc=\"" + std::to_string(id.crc) + "\"/>\n      </device>\n";
  }
  text += "    </device_group>\n";
  if (nmea_port != 0)
    text += R"(    <device_group module="devices/nmea.dev">
      <device id="NMEA1">
        <link id="NMEA_LAN"/>
        <nmea_in>
          <sensor id="Coordinates"><RMC/></sensor>
          <sensor id="Date"><RMC/><ZDA/></sensor>
          <sensor id="Time"><RMC/><ZDA/></sensor>
          <sensor id="Speed"><VTG/></sensor>
          <sensor id="Heading"><VTG/></sensor>
          <sensor id="Tmp. Water"><MTW/></sensor>
        </nmea_in>
      </device>
    </device_group>
)";
  return text;
}

} // namespace s_core::s_sim
