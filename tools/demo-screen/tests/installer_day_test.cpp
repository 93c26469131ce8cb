// The installer's day, with the real programs on the simulator in its
// searchable mode: a LAN of its own inside the suite's private network
// namespace (tools/sim-lan), the transceivers answering the broadcast
// search as hardware does, the ship's NMEA sentences on UDP port 40600 of
// 127.0.0.1 as tools/demo --installer sends them. The configuration utility
// starts on a fresh installation and is driven through the X server
// (rigtune_probe, the utility with the operator's hand) by the README's
// steps: the password, the search, Install, the thermistors, the LAN port
// and an NMEA source on it, OK; then bin/kvr-700 runs on what it saved and
// the ping is pressed. The screenshot shows both transceivers' echoes and
// the ship's data. A second day sends service commands while the simulator
// answers and after it stopped.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/utf16.h"
#include "tools/demo-screen/tests/installer_fixture.h"
#include "tools/demo-screen/tests/screen_text.h"
#include "tools/demo-screen/tests/ship_checks.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

constexpr int day_seconds = 8;

class installer_day : public installer_fixture {
protected:
  void SetUp() override {
    installer_fixture::SetUp();
    make_lan();
  }
};

const s_device_group* group_of(const s_config_data& data, const wchar_t* module) {
  for (const s_device_group& group : data.device_groups)
    if (group.module == module)
      return &group;
  return nullptr;
}

std::string link_text(const s_config_data& data, const std::wstring& id) {
  for (const s_links_group& group : data.links_groups)
    for (const s_link_entry& link : group.links)
      if (link.id == id)
        return s_platform::to_utf8(group.module + L" " + link.port + L" " + link.param);
  return {};
}

TEST_F(installer_day, search_install_save_and_ping) {
  start_simulator(
      {"--types", "sounder,trawl", "--nmea-port", "40600", "--journal", (m_folder / "journal.txt").string()});

  // The utility: a fresh installation, so first the password prompt and
  // the factory password; the LAN's broadcast address, once; both
  // transceivers found free, their thermistors unknown, the trawl sonar's
  // trawl type too; installed; the thermistors chosen; the LAN port of the
  // ship data and an NMEA source on it; OK and Yes.
  const s_ran day = run({(bin() / "rigtune").string(), "installer"});
  EXPECT_EQ(day.status, 0);
  EXPECT_THAT(day.lines, Not(Contains(HasSubstr("stuck"))));
  ASSERT_EQ(day.lines.size(), 11u) << testing::PrintToString(day.lines);
  // Whichever answers first, the ids follow the serial numbers: the sounder
  // (2101) is DEV1 on LINK1, the trawl sonar DEV2 on LINK2.
  const auto rows = [](const char* state) {
    const auto row = [state](const char* n, const char* serial, const char* type) {
      return std::string("row: DEV") + n + " | KTRBn | " + serial + " | LINK" + n + " | " + type + " | " +
             state + " (On) | 2.03 | 0xBEEF";
    };
    return std::vector{row("1", "53080000", "0xC4"), row("2", "54080000", "0x42")};
  };
  const std::string trawl_note =
      "Nor the trawl type: the display program reads it from the transceiver when it connects.";
  std::vector<std::string> expected{"interfaces: 192.168.250.255"};
  for (const std::string& r : rows("Free"))
    expected.push_back(r);
  expected.push_back("notice: DEV1: thermistor not known\\nDEV2: thermistor and trawl type not known\\n"
                     "A search does not report the thermistor: choose it (NONE when there is none) before "
                     "saving.\\n" +
                     trawl_note);
  for (const std::string& r : rows("Installed"))
    expected.push_back(r);
  expected.push_back("notice: DEV2: trawl type not known\\n" + trawl_note);
  // The LAN port's address typed whole, dots and all, into the box's first
  // field.
  for (const char* line : {"typed: 127.0.0.1", "lan port: 127.0.0.1 udp 40600", "nmea: DEV3 (LINK3)",
                           "box: Save configuration: Do you want to save the configuration?"})
    expected.push_back(line);
  EXPECT_THAT(day.lines, testing::ElementsAreArray(expected));
  const std::string configurator = log("configurator.log");
  EXPECT_THAT(configurator, HasSubstr("| INFO  |\tNo configuration file '"));
  EXPECT_THAT(configurator, Not(HasSubstr("ERROR")));

  // What it saved reaches each transceiver at its own address on the
  // standard ports, told apart by sender, and reads the ship on 40600.
  const s_config_data data = saved();
  const s_device_group* sounders = group_of(data, L"devices/pingnode.dev");
  ASSERT_NE(sounders, nullptr);
  ASSERT_EQ(sounders->devices.size(), 2u);
  EXPECT_EQ(link_text(data, L"LINK1"),
            "links/ipwire.lci 200976576 enable_listen:1;enable_send:1;dst:192.168.250.11;"
            "proto:udp;port_listen:40501;port_send:40500;");
  EXPECT_EQ(link_text(data, L"LINK2"),
            "links/ipwire.lci 217753792 enable_listen:1;enable_send:1;dst:192.168.250.12;"
            "proto:udp;port_listen:40501;port_send:40500;");
  EXPECT_EQ(link_text(data, L"LINK3"), "links/ipwire.lci 16777343 enable_listen:1;enable_send:1;"
                                       "dst:127.0.0.1;proto:udp;port_listen:40600;port_send:40600;");
  ASSERT_NE(group_of(data, L"devices/nmea.dev"), nullptr);

  // The display program on it: the ping pressed, a screenshot, the close
  // box.
  write_first_profile();
  const fs::path shot_file = m_folder / "screen.png";
  const std::string tools = (kvr_build / "tools" / "bin").string();
  const int display =
      shell("'" + (bin() / "kvr-700").string() + "' > '" + (m_folder / "display.txt").string() +
            "' 2>&1 & display=$!; '" + tools + "/demo-screen' --ping --seconds " +
            std::to_string(day_seconds) + " --screenshot '" + shot_file.string() + "' --close > '" +
            (m_folder / "screen.txt").string() + "' 2>&1 || kill $display; wait $display");
  EXPECT_EQ(display, 0) << file_text(m_folder / "display.txt") << file_text(m_folder / "screen.txt");
  const std::string sounder_log = log("sounder.log");
  EXPECT_THAT(sounder_log, Not(HasSubstr("ERROR"))) << sounder_log;
  const std::string screen_said = file_text(m_folder / "screen.txt");
  const size_t taken = screen_said.find(" taken at ");
  ASSERT_NE(taken, std::string::npos) << screen_said;
  const int64_t shot_ms = std::stoll(screen_said.substr(taken + 10));

  s_picture::s_png_image shot;
  std::wstring error;
  ASSERT_TRUE(s_picture::read_png(shot_file.wstring(), shot, error)) << s_platform::to_utf8(error);
  const s_journal sent = read_journal(m_folder / "journal.txt");
  // Both transceivers pinged: the sounder's two views and the trawl
  // sonar's, one column a line.
  const std::vector<s_column_run> echoes = echo_columns(shot, 60, shot.height - 130, 20);
  ASSERT_EQ(echoes.size(), 3u) << "three channel views:" << runs_text(echoes);
  size_t sounder_lines = 0, trawl_down = 0;
  for (const s_sent& p : sent.pings)
    if (p.ms <= shot_ms)
      (p.device == "KTRB1" ? sounder_lines : trawl_down) += p.device == "KTRB1" || p.down;
  const size_t lines[3] = {sounder_lines, sounder_lines, trawl_down};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(echoes[i].width, int(lines[i] * 8 / 10)) << "view " << i;
    EXPECT_LE(echoes[i].width, int(lines[i]) + 2) << "view " << i;
  }
  // The ship's position and speed, as the LAN port carried them, and the
  // water temperature: its panel is shown for the thermistor chosen, and
  // the sounder's view, active from the start, shows its thermistor's
  // reading of the sea (within 0.3 degrees of the ship's instrument).
  s_theme_look look;
  ASSERT_TRUE(look.loaded) << s_platform::to_utf8(look.error);
  s_ship_panels ship(look);
  ship.find(shot, sent.fixes, shot_ms);
  ship.find_water(shot, sent.fixes, shot_ms, 3);
  EXPECT_TRUE(ship.position) << "the position sent";
  EXPECT_TRUE(ship.speed) << "the speed sent";
  EXPECT_TRUE(ship.water) << "the water temperature sent";
}

// The sounder moved to a new address by Change IP once the day's work is
// applied: onto the trawl sonar's address it is refused with a message and
// the dialog stays; to a free one it is answered, the file follows at once
// (the sheet then has nothing to save), the answer is logged, and after
// Cancel the display program pings it there.
TEST_F(installer_day, an_answered_change_of_address_moves_the_port) {
  start_simulator(
      {"--types", "sounder,trawl", "--nmea-port", "40999", "--journal", (m_folder / "journal.txt").string()});
  const s_ran day = run({(bin() / "rigtune").string(), "move"});
  EXPECT_EQ(day.status, 0);
  EXPECT_THAT(day.lines, Not(Contains(HasSubstr("stuck"))));
  std::string sounder_link;
  for (const std::string& line : day.lines)
    if (line.rfind("row: ", 0) == 0 && line.find("| 53080000 | ") != std::string::npos)
      sounder_link = line.substr(line.find("LINK"), 5);
  ASSERT_FALSE(sounder_link.empty()) << testing::PrintToString(day.lines);
  std::vector<std::string> said;
  for (const std::string& line : day.lines)
    if (line.rfind("row: ", 0) != 0 && line.rfind("notice: ", 0) != 0 && line.rfind("interfaces: ", 0) != 0)
      said.push_back(line);
  EXPECT_THAT(said, ElementsAre("box: Error: 192.168.250.12 is the address of DEV2: two transceivers cannot "
                                "share one.\\nChoose an address that no device on the LAN has.",
                                "dialog: open", "ip: 192.168.250.13", "apply: off"));
  const std::string configurator = log("configurator.log");
  EXPECT_THAT(configurator, HasSubstr("| INFO  |\tTransceiver 'DEV1' (serial 53080000) answered 'change_ip': "
                                      "address 192.168.250.13 (was 192.168.250.11)"));
  EXPECT_THAT(
      configurator,
      HasSubstr("| INFO  |\tConfiguration follows the transceivers that moved: DEV1 to 192.168.250.13"));

  const s_config_data data = saved();
  EXPECT_EQ(link_text(data, s_platform::from_utf8(sounder_link)),
            "links/ipwire.lci 234531008 enable_listen:1;enable_send:1;dst:192.168.250.13;"
            "proto:udp;port_listen:40501;port_send:40500;");

  write_first_profile();
  const std::string tools = (kvr_build / "tools" / "bin").string();
  const int display =
      shell("'" + (bin() / "kvr-700").string() + "' > '" + (m_folder / "display.txt").string() +
            "' 2>&1 & display=$!; '" + tools + "/demo-screen' --ping --seconds 4 --close > '" +
            (m_folder / "screen.txt").string() + "' 2>&1 || kill $display; wait $display");
  EXPECT_EQ(display, 0) << file_text(m_folder / "display.txt") << file_text(m_folder / "screen.txt");
  size_t sounder_pings = 0, trawl_pings = 0;
  for (const s_sent& p : read_journal(m_folder / "journal.txt").pings)
    ++(p.device == "KTRB1" ? sounder_pings : trawl_pings);
  EXPECT_GT(sounder_pings, 0u) << "the sounder pinged at its new address";
  EXPECT_GT(trawl_pings, 0u);
  EXPECT_THAT(log("sounder.log"), Not(HasSubstr("No conn")));
}

// Four transceivers at 192.168.250.11 to .14: with the notice of what the
// search left unknown below the list, every row is on the screen unscrolled,
// and each address, selected, reads whole off the Transievers page. With RIGTUNE_PICTURES set to a folder,
// the page goes there as rigtune-transceivers-lan.png (tools/rigtune-pictures).
TEST_F(installer_day, every_address_reads_whole) {
  const s_ran lan = run({kvr_source + "/tools/sim-lan", "4"});
  ASSERT_EQ(lan.lines.size(), 1u);
  m_addresses = lan.lines[0];
  start_simulator({"--count", "4", "--types", "sounder,trawl", "--nmea-port", "40999"});
  const char* wanted = std::getenv("RIGTUNE_PICTURES");
  const s_ran page = run({(bin() / "rigtune").string(), "addresses", wanted ? wanted : ""});
  EXPECT_EQ(page.status, 0);
  std::vector<std::string> rows, shown;
  for (const std::string& line : page.lines) {
    if (line.rfind("shown: ", 0) == 0)
      rows.push_back(line);
    if (line.rfind("ip: ", 0) == 0)
      shown.push_back(line);
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_THAT(rows, ElementsAre("shown: 53080000", "shown: 54080000", "shown: 55080000", "shown: 56080000"))
      << testing::PrintToString(page.lines);
  std::sort(shown.begin(), shown.end());
  EXPECT_THAT(shown, ElementsAre("ip: 192.168.250.11 whole", "ip: 192.168.250.12 whole",
                                 "ip: 192.168.250.13 whole", "ip: 192.168.250.14 whole"))
      << testing::PrintToString(page.lines);
}

// Service commands while the simulator answers: the new address shows, the
// calibration passes without a word. Once it is stopped, the same commands
// are said to have failed and the address stays; a thermistor chosen
// meanwhile is saved.
TEST_F(installer_day, service_commands_answered_and_unanswered) {
  start_simulator({"--nmea-pty"});
  const fs::path stopped = m_folder / "simulator-stopped";
  const s_ran day = run({(bin() / "rigtune").string(), "service"}, [&](const std::string& line) {
    if (line == "service: answered") {
      stop_simulator();
      std::ofstream{stopped};
    }
  });
  EXPECT_EQ(day.status, 0);
  std::vector<std::string> said;
  for (const std::string& line : day.lines)
    if (line.rfind("row: ", 0) != 0 && line.rfind("notice: ", 0) != 0 && line.rfind("interfaces: ", 0) != 0)
      said.push_back(line);
  EXPECT_THAT(
      said, ElementsAre("ip: 192.168.250.13", "ip: 192.168.250.13", "service: answered",
                        "box: Error: Changing IP adress: no answer came within 1 s.\\nThe transceiver may "
                        "have answered late and changed all the same: search again (Refresh) to see what it "
                        "has now.",
                        "ip: 192.168.250.13",
                        "box: Error: Callibrating not successful: the transceiver did not answer.\\nPlease "
                        "see log file.",
                        "box: Save configuration: Do you want to save the configuration?"));
  const std::string configurator = log("configurator.log");
  EXPECT_THAT(configurator, HasSubstr("Transceiver 'DEV1' (serial 53080000) did not answer 'change_ip'"));
  EXPECT_THAT(configurator,
              HasSubstr("Transceiver 'DEV1' (serial 53080000) did not answer 'callibrate_termistor'"));
  const std::string text = file_text(bin() / "configuration.xml");
  EXPECT_THAT(
      text,
      HasSubstr(R"(<termosensor sensor_type="1" sha="0.001280420" shb="0.000236894" shc="0.000000091"/>)"));
}

} // namespace
