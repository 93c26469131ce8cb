#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fake_transceiver.h"

// The transceivers of a simulated vessel as the display's configuration
// names them, and the configuration elements that name them.
namespace s_core::s_sim {

enum class e_sim_kind {
  sounder, // a hull transceiver with a low and a high frequency channel
  trawl,   // a trawl sonar looking up and down from the head rope
};

struct s_sim_transceiver {
  std::wstring id; // the display's device id
  e_sim_kind kind = e_sim_kind::sounder;
  std::string address;       // address it listens on and answers from
  uint16_t port = 0;         // it listens on
  uint16_t display_port = 0; // the display listens on
  // On a private LAN (searchable): the broadcast address it also listens
  // on, and the LAN's network; it answers whoever sent the frame. Empty: it
  // sits on loopback and answers 127.0.0.1.
  std::string broadcast;
  std::string lan_network;
  unsigned lan_prefix = 0;
  s_test::s_fake_identity identity;
  // Steinhart-Hart coefficients of its own water thermistor; all 0: none.
  double sha = 0, shb = 0, shc = 0;
};

// Transceiver i is "KTRB<i+1>" with the serial number serial_base + i, at
// addresses[i], listening on first_port + 2i and answering to
// first_port + 2i + 1; on a LAN (standard_ports), where each has an address
// of its own, all listen on first_port and answer to first_port + 1, as
// hardware does. Kinds and addresses have one entry per transceiver.
std::vector<s_sim_transceiver> sim_transceivers(const std::vector<e_sim_kind>& kinds,
                                                const std::vector<std::string>& addresses,
                                                uint16_t first_port, uint32_t serial_base = 1001,
                                                bool standard_ports = false);

// The display's side of the simulator, as elements of its configuration:
// a `links_group` of LAN links (one per transceiver, sending to it only and
// taking only what comes from its address where the transceivers share a
// port, and one listening for the ship's NMEA sentences on nmea_port unless
// that is 0)
// and the `device_group`s of the sounder devices and the NMEA device.
std::string links_configuration(const std::vector<s_sim_transceiver>& transceivers, uint16_t nmea_port);
std::string devices_configuration(const std::vector<s_sim_transceiver>& transceivers, uint16_t nmea_port);

} // namespace s_core::s_sim
