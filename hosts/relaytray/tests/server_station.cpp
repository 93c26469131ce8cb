// A sharing server station for the relay program's test, as a process of its
// own so that the test can kill it as a display program is killed: the
// build's fleetcast.dev in the server's role on the test's group and ports,
// the application's answer to a state request, and a depth sentence shared
// once a second. Ticked in real time, as the display program's housekeeping
// ticks. It says "serving" on its output once the server runs, and runs
// until it is killed. Inside the private network namespace only.
//   relaytray_server_station <group port> <sessions port>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"
#include "storage/s_storage_packets.h"
#include "tests/support/config_nodes.h"
#include "tests/support/device_modules.h"
#include "tests/support/nmea_sentence.h"
#include "tests/support/private_network.h"

using namespace s_core;
using s_test::element;

namespace {

// The display program's answer to a client's state request.
class s_state_answer final : public s_proto::i_listener_event_packet {
public:
  explicit s_state_answer(s_proto::i_storage_packets* store) : m_store(store) {}
  void on_packet(s_proto::i_packet*) override {
    s_data::s_server_state_struct state;
    state.mode = 2;
    state.gate = 1;
    m_store->put_data(s_proto::packet_type::sss1, state, 0);
  }

private:
  s_proto::i_storage_packets* const m_store;
};

void share_depth(s_proto::i_storage_packets* store) {
  store->put_data(s_proto::packet_type::nma1,
                  s_test::nmea_message(L"SD", L"DBT", s_test::nmea_sentence("SDDBT,,f,031.20,M,,F")), 0);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !s_test::inside_private_network()) {
    std::fprintf(stderr,
                 "usage: relaytray_server_station <group port> <sessions port>, inside tools/netns-run\n");
    return 2;
  }
  const std::wstring group_port(argv[1], argv[1] + std::strlen(argv[1]));
  const std::wstring sessions_port(argv[2], argv[2] + std::strlen(argv[2]));
  s_proto::i_storage_packets* store = s_proto::create_storage_packets();
  s_test::s_device_modules modules;
  s_devices::i_device* server = modules.create(
      element(L"device", {{L"id", L"SRV1"}},
              {element(L"role", {{L"server", L"1"}, {L"forced_start_server", L"1"}}),
               element(L"remote", {{L"port", sessions_port}}),
               element(L"packs", {{L"group_ip", L"239.255.43.215"}, {L"group_port", group_port}},
                       {element(L"packet", {{L"id", L"NMA"}})})}),
      L"devices/fleetcast.dev");
  if (!store || !server) {
    std::fprintf(stderr, "relaytray_server_station: the sharing device cannot be made\n");
    return 1;
  }
  s_state_answer answer(store);
  server->set_storage(store);
  store->add_listener(s_proto::packet_type::ssr1.code, &answer, 0xFFFFFFFFu);
  server->set_param(L"begin_work", nullptr);
  server->tick(6000); // nobody else announces: it takes the server role
  std::printf("serving\n");
  std::fflush(stdout);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    server->tick(1000);
    share_depth(store);
  }
}
