// The demo's recording, as the record player plays it: both transceivers'
// reports, lines of every channel (the trawl sonar's up and down), the
// ship's fix and the trawl's sensors, over the time it says; a silent span
// of a transceiver; and the same file again for the same seed.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "devices/echodeck/s_player_device.h"
#include "platform/utf16.h"
#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/packet_types.h"
#include "storage/s_storage_packets.h"
#include "tests/support/player_calls.h"
#include "tests/support/program_folder.h"
#include "tools/demo-recording/demo_recording.h"

using namespace s_core;
using namespace s_core::s_sim;
using namespace std::chrono_literals;
namespace types = s_proto::packet_type;

namespace {

// Deleter for unique_ptr: these objects are freed by calling release rather than by delete.
struct s_releaser {
  void operator()(i_ref* p) const { p->release(); }
};

// The recorder and player a display's configuration has by default.
const char* const configuration = R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <devices>
    <device_group module="devices/recorder.dev">
      <device id="REC1">
        <samples ext="kvn" name="NAV_T" enable_manual="1">
          <sample id="20"><packet id="TME"/></sample>
        </samples>
        <samples ext="kvr" name="ECHO_T" can_use_limit="1">
          <sample id="100" idx_tbl="1" use_em_table="1"><packet id="SC" packed="1"/><packet id="TC" packed="1"/></sample>
          <sample id="10" idx_tbl="1" idx_time="1"><packet id="POS"/></sample>
          <sample id="0"><packet id="TME"/><packet id="DAT"/><packet id="SPD"/><packet id="HDG"/><packet id="MES"/><packet id="TPW"/><packet id="TFI"/><packet id="TDS"/></sample>
          <sample id="-1"><packet id="CFS"/></sample>
        </samples>
      </device>
    </device_group>
  </devices>
</configuration>
)";

// Every packet the player publishes, by type, and the device ids of the
// reports among them.
class s_played final : public s_proto::i_listener_event_packet {
public:
  // May be called from the player's side while it plays, so the lock guards the containers; the
  // tests read them only after the listener has been removed.
  void on_packet(s_proto::i_packet* p) override {
    std::lock_guard<std::mutex> lock(m_lock);
    const uint32_t type = p->get_type();
    ++counts[type];
    // Each sounder configuration report adds its source id, and the set drops the repeats.
    if (type == types::cfs1.code)
      reports.insert(static_cast<const s_data::s_cfg_sounder_struct*>(p->get_data())->source_id);
    // Trawl lines are counted by transducer, 0 and 1 for the two sides, and their stamps are kept
    // for the silent-span test.
    if (type == types::tc1(0).code) {
      ++trawl_sides[static_cast<const s_data::s_trawl_struct*>(p->get_data())->transducer];
      trawl_stamps.push_back(p->get_timestamp());
    }
    // The stamps of sc1(1) lines serve as the timeline of the transceiver that is never silenced.
    if (type == types::sc1(1).code)
      sounder_stamps.push_back(p->get_timestamp());
  }
  std::map<uint32_t, size_t> counts;
  std::vector<uint64_t> trawl_stamps, sounder_stamps; // hundredths of a second
  std::set<std::wstring> reports;
  std::map<uint8_t, size_t> trawl_sides;

private:
  std::mutex m_lock;
};

struct demo_recording : testing::Test {
  s_test::s_program_folder folder{"demo-recording-tests"};

  // tm_year counts from 1900 and tm_mon from 0; the file name checked below shows the month as 06
  // for tm_mon 5.
  s_recording_request request(unsigned seconds) {
    s_recording_request r;
    r.transceivers =
        sim_transceivers({e_sim_kind::sounder, e_sim_kind::trawl}, {"127.0.0.1", "127.0.0.1"}, 40500);
    r.seed = 4;
    r.seconds = seconds;
    r.start.tm_year = 124;
    r.start.tm_mon = 5;
    r.start.tm_mday = 12;
    r.start.tm_hour = 5;
    r.start.tm_min = 30;
    // -1 leaves daylight saving for the library to work out.
    r.start.tm_isdst = -1;
    return r;
  }
  // Rewrites the configuration on each call. EXPECT rather than ASSERT lets a failure still return
  // a default group.
  s_recorder::s_group_config group() {
    folder.write("configuration.xml", configuration);
    s_recorder::s_group_config g;
    std::string error;
    EXPECT_TRUE(echo_group_of(folder.base(), folder.file_name("configuration.xml"), g, error)) << error;
    return g;
  }
  // Each recording goes to its own subfolder because the same start gives the same file name.
  std::wstring record(const std::string& sub, unsigned seconds, const std::vector<s_silence>& silences = {}) {
    const std::filesystem::path out = folder.path(sub);
    std::filesystem::create_directories(out);
    std::string error;
    s_recording_request r = request(seconds);
    r.silences = silences;
    const std::wstring file = write_demo_recording(group(), out.wstring() + L"/", r, error);
    EXPECT_FALSE(file.empty()) << error;
    return file;
  }
  // Plays the file through at the fastest speed.
  void play(const std::wstring& file, s_played& played) {
    std::unique_ptr<s_proto::i_storage_packets, s_releaser> store(s_proto::create_storage_packets());
    store->add_listener(0, &played, 0);
    std::unique_ptr<s_devices::s_player_device, s_releaser> player(new s_devices::s_player_device);
    // The player is configured for the ECHO_T group with the kvr extension, the group the
    // configuration's recorder writes.
    s_device_entry entry{
        L"PLY1",
        s_config_node{L"device",
                      {{L"id", L"PLY1"}},
                      {{L"samples", {{L"name", L"ECHO_T"}, {L"ext", L"kvr"}, {L"sampled", L"100"}}, {}}}}};
    player->configure(&entry);
    player->set_storage(store.get());
    s_test::s_device_events events;
    player->set_callback(&events);
    s_test::s_player_calls calls{player.get()};
    calls.choose(file);
    ASSERT_TRUE(calls.set_value(L"play_speed", &s_variant::set_int, 20));
    ASSERT_TRUE(calls.play(1));
    // player_paused arrives when playback stops; polls every 20 ms for up to 60 s.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (events.count(L"PLY1 player_paused") == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    EXPECT_EQ(events.count(L"PLY1 player_paused"), 1u);
    // The callback and the listener are detached before anything in played is read.
    player->set_callback(nullptr);
    store->remove_listener(0, &played);
  }
};

} // namespace

TEST_F(demo_recording, takes_the_group_that_records_echo_lines) {
  // Only ECHO_T takes SC packets; NAV_T records TME alone, so it is not taken.
  EXPECT_EQ(group().name, L"ECHO_T");
  folder.write("none.xml", "<?xml version=\"1.0\"?><configuration><devices/></configuration>");
  s_recorder::s_group_config g;
  std::string error;
  EXPECT_FALSE(echo_group_of(folder.base(), folder.file_name("none.xml"), g, error));
  EXPECT_EQ(error, "no recorder group of the configuration records echo lines");
}

TEST_F(demo_recording, the_player_plays_every_channel_and_the_ship_data) {
  const std::wstring file = record("a", 20);
  // The name is built from the start time, with the month counted from 1.
  EXPECT_EQ(std::filesystem::path(file).filename(), "1206-0530-00.kvr");

  std::unique_ptr<s_proto::i_storage_packets, s_releaser> store(s_proto::create_storage_packets());
  s_played played;
  store->add_listener(0, &played, 0);
  std::unique_ptr<s_devices::s_player_device, s_releaser> player(new s_devices::s_player_device);
  s_device_entry entry{
      L"PLY1",
      s_config_node{L"device",
                    {{L"id", L"PLY1"}},
                    {{L"samples", {{L"name", L"ECHO_T"}, {L"ext", L"kvr"}, {L"sampled", L"100"}}, {}}}}};
  player->configure(&entry);
  player->set_storage(store.get());
  s_test::s_device_events events;
  player->set_callback(&events);
  s_test::s_player_calls calls{player.get()};
  calls.choose(file);
  EXPECT_EQ(calls.text(L"get_duration"), L"00:00:20");
  EXPECT_EQ(calls.text(L"get_time_begin"), L"05:30:00");
  ASSERT_TRUE(calls.set_value(L"play_speed", &s_variant::set_int, 20));
  ASSERT_TRUE(calls.play(1));
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (events.count(L"PLY1 player_paused") == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  // Exactly these two events in this order, so no error event came while playing.
  ASSERT_EQ(events.seen(), (std::vector<std::wstring>{L"PLY1 player_ready 0", L"PLY1 player_paused"}));
  player->set_callback(nullptr);
  store->remove_listener(0, &played);

  // One report id for each of the two transceivers.
  EXPECT_EQ(played.reports, (std::set<std::wstring>{L"KTRB1", L"KTRB2"}));
  // About five pings a second of each transceiver, one fix a second.
  for (uint32_t type : {types::sc1(0).code, types::sc1(1).code, types::tc1(0).code})
    EXPECT_NEAR(double(played.counts[type]), 20 * 1000 / 203.0, 3) << fourcc_text(type).c_str();
  // The trawl alternates sides, so the two counts differ by at most one.
  EXPECT_NEAR(double(played.trawl_sides[0]), double(played.trawl_sides[1]), 1) << "up and down in turn";
  for (uint32_t type :
       {types::pos1.code, types::spd1.code, types::hdg1.code, types::tme1.code, types::dat1.code})
    EXPECT_NEAR(double(played.counts[type]), 20, 1) << fourcc_text(type).c_str();
  for (uint32_t type : {types::tds1.code, types::tfi1.code})
    EXPECT_GT(played.counts[type], 0u) << fourcc_text(type).c_str();
}

TEST_F(demo_recording, the_same_seed_makes_the_same_file) {
  const auto bytes = [](const std::wstring& file) {
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Two recordings in separate folders from the same request must match byte for byte.
  const std::string a = bytes(record("a", 5)), b = bytes(record("b", 5));
  // The size floor keeps two empty or truncated files from passing as equal.
  EXPECT_GT(a.size(), 10000u);
  EXPECT_EQ(a, b);
}

// A transceiver silent for a span (down) has no line in it, before it or
// after it only; the other pings all along.
TEST_F(demo_recording, a_silent_span_holds_no_line_of_that_transceiver) {
  // Index 1 is the request's second transceiver, the trawl, silent from second 5 up to second 15.
  const std::wstring file = record("silent", 20, {{1, 5, 15}});
  s_played played;
  play(file, played);
  ASSERT_FALSE(played.sounder_stamps.empty());
  // The first sounder stamp stands for the run's start; stamps are in hundredths, so a second is
  // 100.
  const uint64_t start = played.sounder_stamps.front();
  const auto lines_in = [start](const std::vector<uint64_t>& stamps, uint64_t from_s, uint64_t to_s) {
    return std::count_if(stamps.begin(), stamps.end(),
                         [&](uint64_t t) { return t >= start + from_s * 100 && t < start + to_s * 100; });
  };
  // At about five pings a second, 5 s holds about 25 lines; more than 10 leaves a margin.
  EXPECT_GT(lines_in(played.trawl_stamps, 0, 5), 10);
  EXPECT_EQ(lines_in(played.trawl_stamps, 5, 15), 0);
  EXPECT_GT(lines_in(played.trawl_stamps, 15, 20), 10);
  // The sounder keeps pinging through the span: about 50 lines in 10 s, more than 30 expected.
  EXPECT_GT(lines_in(played.sounder_stamps, 5, 15), 30);
}
