// The simulator as the display program meets it: the configuration it
// prints, loaded by the controllers with the real sounder, NMEA and link
// modules, against its transceivers and ship data on loopback (inside the
// suite's own network namespace). Each transceiver is taken for the one
// configured (no refused connect), pings at the ranges it is given, and the
// ship's fix arrives as position and speed.
#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "config/s_config.h"
#include "platform/utf16.h"
#include "shared/fourcc.h"
#include "shared/i_device.h"
#include "shared/i_packet.h"
#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"
#include "shared/s_variant.h"
#include "storage/s_storage_packets.h"
#include "tests/support/log_capture.h"
#include "tests/support/program_folder.h"
#include "tests/support/scene_lines.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/ship_data.h"
#include "tools/sim/sim_journal.h"
#include "tools/sim/sim_transceivers.h"
#include "tools/sim/sim_unit.h"
#include "tools/sim/tests/thinned_count.h"
#include "unitmaster/unitmaster.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_sim;
using namespace std::chrono_literals;
namespace types = s_proto::packet_type;

namespace {

// Without standard ports the transceivers listen on 41500 and 41502 and answer on 41501 and 41503;
// the NMEA port lies clear of them.
constexpr uint16_t first_port = 41500, nmea_port = 41600;

// What the store delivers, as the application would see it.
class s_delivered final : public s_proto::i_listener_event_packet {
public:
  // Runs on the store's delivery thread; each packet is sorted into its vector under the lock, and
  // every packet, matched or not, wakes the waiters so their predicates are checked again.
  void on_packet(s_proto::i_packet* p) override {
    std::lock_guard<std::mutex> lock(m_lock);
    const uint32_t type = p->get_type();
    // The mask drops the type's low byte, so every type that differs from the sounder or trawl
    // code only there is collected.
    if (type == fourcc("CFS1"))
      reports.push_back(static_cast<const s_data::s_cfg_sounder_struct*>(p->get_data())->source_id);
    else if ((type & 0xFFFFFF00u) == fourcc('S', 'C', '1', 0))
      sounder.push_back(*static_cast<const s_data::s_sounder_struct*>(p->get_data()));
    else if ((type & 0xFFFFFF00u) == fourcc('T', 'C', '1', 0))
      trawl.push_back(*static_cast<const s_data::s_trawl_struct*>(p->get_data()));
    else if (type == types::pos1.code)
      positions.push_back(*static_cast<const s_data::s_position_struct*>(p->get_data()));
    else if (type == types::spd1.code)
      speeds.push_back(*static_cast<const s_data::s_speed_struct*>(p->get_data()));
    m_changed.notify_all();
  }
  // The predicate runs under the lock, so it reads the vectors consistently; returns false when
  // `timeout` passes with the predicate still false.
  template <class P> bool wait(P done, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return done(*this); });
  }

  std::vector<std::wstring> reports;
  std::vector<s_data::s_sounder_struct> sounder;
  std::vector<s_data::s_trawl_struct> trawl;
  std::vector<s_data::s_position_struct> positions;
  std::vector<s_data::s_speed_struct> speeds;

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
};

class sim_devices : public testing::Test {
protected:
  void SetUp() override {
    // Two loopback addresses, so each link can take only what comes from its own transceiver.
    m_transceivers =
        sim_transceivers({e_sim_kind::sounder, e_sim_kind::trawl}, {"127.0.0.1", "127.0.0.2"}, first_port);
    // The display loads exactly the links and devices the simulator prints, wrapped in a minimal
    // configuration document.
    m_folder.write("configuration.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n  <links>\n" +
                       links_configuration(m_transceivers, nmea_port) + "  </links>\n  <devices>\n" +
                       devices_configuration(m_transceivers, nmea_port) + "  </devices>\n</configuration>\n");
    // Opened before any unit starts, since each unit journals every ping it makes.
    ASSERT_TRUE(m_journal.open(m_folder.path("journal.txt").string()));
    // One start for all units, so their clocks into the sea agree.
    const auto start = s_sim_unit::t_clock::now();
    for (const auto& t : m_transceivers) {
      m_units.push_back(std::make_unique<s_sim_unit>(t, m_sea, 1, start, m_journal));
      // Fails the setup when a unit cannot bind its address and port.
      ASSERT_TRUE(m_units.back()->start());
    }

    // The display side is built in dependency order: configuration, links, devices bound to the
    // links, then the store the devices write to.
    m_config = new s_config(m_folder.base().c_str());
    ASSERT_TRUE(m_config->load_configuration(m_folder.file_name("configuration.xml").c_str()))
        << m_log.text();
    ASSERT_NE(m_links = s_io::create_wirehub(), nullptr);
    ASSERT_TRUE(m_config->initialize_io(m_links));
    ASSERT_NE(m_units_master = s_devices::create_unitmaster(), nullptr);
    ASSERT_TRUE(m_config->initialize_devices(m_units_master)) << m_log.text();
    m_units_master->bind_links(m_links);
    ASSERT_NE(m_store = s_proto::create_storage_packets(), nullptr);
    m_store->add_listener(0, &m_delivered, 0);
    // Ids as `sim_transceivers` names them (KTRB<i+1>) plus the NMEA device; `m_devices` keeps
    // this order, so index 0 is the sounder and 1 the trawl sonar.
    for (const wchar_t* id : {L"KTRB1", L"KTRB2", L"NMEA1"}) {
      s_devices::i_device* device = m_units_master->get_device(id);
      ASSERT_NE(device, nullptr) << s_platform::to_utf8(id);
      device->set_storage(m_store);
      m_devices.push_back(device);
    }
  }

  // The listener is removed first so nothing is delivered while the display side is released; the
  // units are cleared last, after the devices talking to them are gone.
  void TearDown() override {
    if (m_store)
      m_store->remove_listener(0, &m_delivered);
    for (auto*& d : m_devices)
      safe_release(d);
    safe_release(m_units_master);
    safe_release(m_links);
    safe_release(m_store);
    safe_release(m_config);
    m_units.clear();
  }

  // The bytes are copied into the variant, so `bytes` may go out of scope after the call; returns
  // the device's own answer.
  bool set_blob(s_devices::i_device* device, std::vector<uint8_t> bytes, const wchar_t* name) {
    s_variant v;
    v.set_blob_copy(bytes.data(), uint32_t(bytes.size()));
    return device->set_param(name, &v);
  }
  void set_bool(s_devices::i_device* device, const wchar_t* name, bool on) {
    s_variant v;
    v.set_bool(on);
    device->set_param(name, &v);
  }
  void set_uchar(s_devices::i_device* device, const wchar_t* name, unsigned char value) {
    s_variant v;
    v.set_uchar(value);
    device->set_param(name, &v);
  }

  s_test::s_log_capture m_log;
  s_test::s_program_folder m_folder{"sim-tests"};
  const s_sea_scene m_sea{1};
  s_sim_journal m_journal;
  std::vector<s_sim_transceiver> m_transceivers;
  std::vector<std::unique_ptr<s_sim_unit>> m_units;
  s_delivered m_delivered; // outlives the store
  s_config* m_config = nullptr;
  s_io::i_wirehub* m_links = nullptr;
  s_devices::i_unitmaster* m_units_master = nullptr;
  s_proto::i_storage_packets* m_store = nullptr;
  std::vector<s_devices::i_device*> m_devices;
};

} // namespace

TEST_F(sim_devices, transceivers_connect_and_ping_at_the_ranges_they_are_given) {
  s_devices::i_device* sounder = m_devices[0];
  s_devices::i_device* trawl = m_devices[1];
  set_bool(sounder, L"set_can_connect", true);
  set_bool(trawl, L"set_can_connect", true);
  // Each device's configuration report carries its source id; both must arrive before the settings
  // are sent.
  ASSERT_TRUE(m_delivered.wait([](const s_delivered& d) { return d.reports.size() >= 2; })) << m_log.text();
  EXPECT_THAT(m_delivered.reports, testing::UnorderedElementsAre(L"KTRB1", L"KTRB2"));

  // Both channels of the sounder, 120 m on the low frequency and 80 m on
  // the high; the trawl sonar up 60 m and down 30 m, in turn.
  set_blob(sounder, {0, 0, 0, 0, 1, 0, 0, 0}, L"enable_frequency");
  // The first byte picks the channel, 0 the low frequency and 1 the high, as the comment above
  // pairs them with their ranges.
  set_blob(sounder, {1, 0, 0, 0, 1, 0, 0, 0}, L"enable_frequency");
  set_blob(sounder, {0, 0, 0, 0, 0, 0, 120, 0}, L"set_ranges");
  set_blob(sounder, {1, 0, 0, 0, 0, 0, 80, 0}, L"set_ranges");
  set_blob(trawl, {0, 0, 0, 0, 1, 0, 0, 0}, L"enable_frequency");
  // Trawl mode 2 alternates by ping: even pings look up and odd pings down, so both ranges get
  // sounded.
  set_blob(trawl, {2, 0, 0, 0}, L"set_trawl_mode");
  set_blob(trawl, {0, 0, 0, 0, 1, 0, 60, 0}, L"set_ranges");
  set_blob(trawl, {0, 0, 0, 0, 0, 0, 30, 0}, L"set_ranges");
  for (auto* device : {sounder, trawl}) {
    // Pinging is enabled first, then `cmd` with no value sends what has been set.
    set_uchar(device, L"enable_ping", 1);
    device->set_param(L"cmd", nullptr);
  }
  // At least three lines from each sounder channel and each trawl direction, so every setting has
  // reached the transceivers.
  ASSERT_TRUE(m_delivered.wait([](const s_delivered& d) {
    size_t up = 0, down = 0, lf = 0, hf = 0;
    for (const auto& l : d.trawl)
      (l.transducer ? down : up)++;
    for (const auto& l : d.sounder)
      (l.channel ? hf : lf)++;
    return up >= 3 && down >= 3 && lf >= 3 && hf >= 3;
  })) << m_log.text();
  // Every line must have the sample count of its own channel's range, e.g. 80 m on the high
  // frequency.
  for (const auto& l : m_delivered.sounder)
    EXPECT_EQ(l.samples.count, samples_for(l.channel ? 80 : 120));
  for (const auto& l : m_delivered.trawl)
    EXPECT_EQ(l.samples.count, samples_for(l.transducer ? 30 : 60));
  // A run that meets every expectation must still log no error.
  EXPECT_THAT(m_log.text(), testing::Not(testing::HasSubstr("Error:")));
}

TEST_F(sim_devices, the_ships_fix_arrives_as_position_and_speed) {
  s_data::s_server_state_struct state;
  state.mode = 2;
  state.last_byte = 0;
  m_store->put_data(types::sss1, state, 0); // the application opens the NMEA link
  // Same seed 1 and sea as `track` below, so the fix it sends is the one the test recomputes.
  s_ship_data ship(m_sea, 1, m_journal);
  std::string error;
  ASSERT_TRUE(ship.open(nmea_port, error)) << error;
  s_ship_track track(1);
  // Once a fifth of a second until the link is open and the fix arrives.
  bool arrived = false;
  // Up to 100 tries of 200 ms each, about 20 s, since the NMEA link opens only after the state
  // packet is handled.
  for (int i = 0; i < 100 && !arrived; ++i) {
    // Run time 0 with the clock in milliseconds; `track` is never advanced, so its fix at the same
    // second matches.
    ship.send(0, 1718236798000);
    arrived = m_delivered.wait([](const s_delivered& d) { return !d.positions.empty() && !d.speeds.empty(); },
                               200ms);
  }
  ASSERT_TRUE(arrived) << m_log.text();
  const s_ship_fix fix = track.fix(m_sea, 1718236798);
  EXPECT_NEAR(m_delivered.positions.back().latitude, fix.latitude, 1e-5);
  EXPECT_NEAR(m_delivered.positions.back().longitude, fix.longitude, 1e-5);
  EXPECT_NEAR(m_delivered.speeds.back().speed, fix.speed_kn, 0.05);
  // The journal's first line must be the ship's fix record: a number, the word fix, then two
  // decimals.
  std::ifstream journal(m_folder.path("journal.txt"));
  std::string first;
  std::getline(journal, first);
  EXPECT_THAT(first, testing::MatchesRegex("[0-9]+ fix [0-9.]+ [0-9.]+ .*"));
}
