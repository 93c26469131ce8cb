// From the sounder's depth to a chart plotter: the converter module turns a
// "DPH1" into a DBT sentence, the NMEA module writes it to its serial port at
// the output period. Both modules as the programs load them, a real packet
// store between them, the serial link on a pseudo-terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devices/nmea/tests/nmea_module.h"
#include "devices/nmea/tests/nmea_test_data.h"
#include "devices/nmea/tests/serial_on_pty.h"
#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"
#include "storage/s_storage_packets.h"
#include "tests/support/config_nodes.h"
#include "tests/support/packet_watch.h"

using namespace s_core;
using s_core::s_test::element;
using s_core::s_test::sensor;

namespace {

struct s_releaser {
  void operator()(i_ref* p) const { p->release(); }
};
template <class T> using ref_ptr = std::unique_ptr<T, s_releaser>;

std::string text_of(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(end_to_end, depth_reaches_the_serial_port_as_dbt_at_the_output_period) {
  s_test::s_packet_watch watch; // outlives the store
  s_serial_on_pty serial;
  ASSERT_TRUE(serial.pty.ok());
  ref_ptr<s_proto::i_storage_packets> store{s_proto::create_storage_packets()};
  ASSERT_NE(store, nullptr);
  s_nmea_module modules;
  const ref_ptr<s_devices::i_device> nmea{
      modules.create(element(L"device", {{L"id", L"NMEA1"}},
                             {element(L"link", {{L"id", L"GPS"}}), element(L"out_period", {{L"ms", L"500"}}),
                              element(L"nmea_out", {}, {sensor(L"Sounder Depth", {L"DBT"})})}))};
  const ref_ptr<s_devices::i_device> recaster{modules.create(
      element(L"device", {{L"id", L"REC1"}},
              {element(L"packs", {{L"to", L"nmea"}}, {element(L"packet", {{L"id", L"DPH"}})})}),
      L"devices/recaster.dev")};
  ASSERT_NE(nmea, nullptr);
  ASSERT_NE(recaster, nullptr);
  nmea->bind_links(&serial.hub);
  nmea->set_storage(store.get());
  recaster->set_storage(store.get());
  store->add_listener(fourcc("SSS1"), &watch, 0xffffffffu);
  store->add_listener(fourcc("NMA1"), &watch, 0xffffffffu);

  // The application's state opens the port.
  s_data::s_server_state_struct state;
  state.mode = 2;
  state.last_byte = 0;
  store->put_data(fourcc("SSS1"), &state, sizeof state, 0);
  ASSERT_TRUE(watch.wait_for(1));
  ASSERT_TRUE(serial.link->is_open());

  s_data::s_depth_struct depth;
  depth.formatter = L"DBT";
  depth.talker = L"SD";
  depth.depth = 7.5;
  depth.digits_before = 3;
  depth.digits_after = 2;
  store->put_data(fourcc("DPH1"), &depth, sizeof depth, 0);
  ASSERT_TRUE(watch.wait_for(2));

  const std::string dbt = sentence("SDDBT,,f,007.50,M,,F");
  nmea->tick(250); // half the period: nothing yet
  EXPECT_EQ(text_of(serial.pty.receive(1, 200)), "");
  nmea->tick(250);
  EXPECT_EQ(text_of(serial.pty.receive(dbt.size())), dbt);
  nmea->tick(500); // nothing new: nothing repeated
  EXPECT_EQ(text_of(serial.pty.receive(1, 200)), "");

  store->remove_listener(fourcc("SSS1"), &watch);
  store->remove_listener(fourcc("NMA1"), &watch);
}
