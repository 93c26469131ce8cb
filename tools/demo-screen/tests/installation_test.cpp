// The installation as it may be found, in both programs (the utility driven
// through the X server, bin/kvr-700 started and closed as an operator
// does): a configuration.xml damaged by hand, a folder without Logs/, and a
// program folder that cannot be written.
#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_pair.h"
#include "tests/support/x_display.h"
#include "tools/demo-screen/tests/installer_fixture.h"
#include "tools/demo-screen/tests/ship_checks.h"

// Last: X's macros clash with the test framework's names.
#include <X11/keysym.h>

using namespace s_core;
using namespace s_core::s_test;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

const std::string installed = file_text(kvr_source + "/tools/demo-screen/tests/data/installed.xml");
const char* const save_question = "box: Save configuration: Do you want to save the configuration?";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class installation : public installer_fixture {
protected:
  void write_configuration(const std::string& text) const {
    std::ofstream(bin() / "configuration.xml") << text;
  }
  std::string configuration() const { return file_text(bin() / "configuration.xml"); }

  // A command inside a mount namespace of its own in which the whole
  // installation is read-only, for root as for anyone.
  std::vector<std::string> read_only(std::vector<std::string> argv) const {
    std::vector<std::string> wrapped{"unshare"};
    if (::geteuid() != 0)
      wrapped.push_back("-r");
    for (const char* a :
         {"-m", "sh", "-c", "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\""})
      wrapped.push_back(a);
    wrapped.push_back(m_folder.string());
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
  }

  // The display program shows its window and is closed through its close
  // box and the exit confirmation (demo-screen); its exit code.
  int display_runs(const std::string& wrapper = "") {
    const std::string tools = (kvr_build / "tools" / "bin").string();
    return shell(wrapper + "'" + (bin() / "kvr-700").string() + "' > '" +
                 (m_folder / "display.txt").string() + "' 2>&1 & display=$!\n'" + tools +
                 "/demo-screen' --seconds 1 --close > '" + (m_folder / "screen.txt").string() +
                 "' 2>&1 || kill $display\nwait $display");
  }
};

// Hand-damaged files: the utility says at its start what it cannot take,
// and its save keeps the file as it was in configuration.xml.bak; a file
// that lacks a group loses nothing and is saved without a word. The display
// program never writes the file: one it cannot read stops it with a box
// that says so; numbers it cannot take are named in its log; it ends as
// an operator ends it.
TEST_F(installation, a_hand_damaged_configuration_in_both_programs) {
  struct s_case {
    const char* what;
    std::string text;
    std::vector<std::string> utility_says; // in its warning box; empty: no box
    std::vector<std::string> display_logs; // empty: nothing to say
  };
  const s_case cases[] = {
      {"truncated",
       installed.substr(0, installed.size() * 6 / 10),
       {"cannot be read (see the log file)"},
       {}},
      {"wrong types",
       replaced(
           replaced(installed, R"(<config sn="2101" type="196"/>)", R"(<config sn="eleven" type="196"/>)"),
           R"(<out_period ms="1000"/>)", R"(<out_period ms="soon"/>)"),
       {"device 'DEV1' / config: 'sn' = 'eleven' is written as '0'",
        "device 'DEV3' / out_period: 'ms' = 'soon' is written as '1000'"},
       {"Transceiver 'DEV1': 'sn' = 'eleven' is not a whole number from 0 to 4294967295; 0 is used",
        "NMEA device 'DEV3': output period 'soon' is not a number of milliseconds up to 65535, 1000 used"}},
      {"huge numbers",
       replaced(installed, R"(<hf_freq freq="200000")", R"(<hf_freq freq="4294967296000")"),
       {"device 'DEV1' / hf_freq: 'freq' = '4294967296000' is written as '0'"},
       {"Transceiver 'DEV1': 'freq' = '4294967296000' is not a whole number"}},
      {"unknown elements",
       replaced(replaced(installed, "<sound/>", R"(<sound/><backlight level="7"/>)"),
                R"(<config sn="2101" type="196"/>)", R"(<config sn="2101" type="196" gain="3"/><heater/>)"),
       {"main / backlight is left out", "config: 'gain' = '3' is left out",
        "device 'DEV1' / heater is left out"},
       {}},
      {"a missing device group",
       replaced(installed, R"(<device_group module="devices/time.dev">)",
                R"(<device_group module="devices/none.dev">)"),
       {},
       {}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_configuration(c.text);
    fs::remove(bin() / "configuration.xml.bak");
    fs::remove(m_folder / "Logs" / "sounder.log");

    // The display program first: it leaves the file as it is.
    if (c.utility_says.size() == 1 && c.utility_says[0].find("cannot be read") != std::string::npos) {
      s_x_display x;
      ASSERT_TRUE(x.is_open());
      const int display =
          shell("'" + (bin() / "kvr-700").string() + "' > '" + (m_folder / "display.txt").string() +
                "' 2>&1 & echo $! > '" + (m_folder / "display.pid").string() + "'");
      ASSERT_EQ(display, 0);
      Window box = 0;
      EXPECT_TRUE(poll_until([&] { return (box = x.find_window("Error")) != 0; }, 60000));
      EXPECT_THAT(log("sounder.log"),
                  HasSubstr("The display cannot start: the configuration file '" +
                            (bin() / "configuration.xml").string() + "' is missing or cannot be read."));
      x.focus(box);
      x.type(XK_Return);
      const pid_t pid = std::stoi(file_text(m_folder / "display.pid"));
      EXPECT_TRUE(poll_until([&] { return ::kill(pid, 0) != 0; }, 30000))
          << "the program ends once it is read";
    } else {
      EXPECT_EQ(display_runs(), 0) << file_text(m_folder / "screen.txt");
      for (const std::string& line : c.display_logs)
        EXPECT_THAT(log("sounder.log"), HasSubstr("|WARNING|\t" + line));
    }
    EXPECT_EQ(configuration(), c.text);

    // Then the utility, whose save keeps what it does not write back.
    const s_ran utility = run({(bin() / "rigtune").string(), "save"});
    EXPECT_EQ(utility.status, 0);
    ASSERT_EQ(utility.lines.size(), c.utility_says.empty() ? 1u : 2u)
        << testing::PrintToString(utility.lines);
    EXPECT_EQ(utility.lines.back(), save_question);
    for (const std::string& part : c.utility_says)
      EXPECT_THAT(utility.lines[0], HasSubstr(part));
    if (c.utility_says.empty()) {
      EXPECT_FALSE(fs::exists(bin() / "configuration.xml.bak"));
    } else {
      EXPECT_THAT(utility.lines[0], HasSubstr("box: Warning: The configuration file '" +
                                              (bin() / "configuration.xml").string() + "'"));
      EXPECT_THAT(utility.lines[0],
                  HasSubstr("it is copied to '" + (bin() / "configuration.xml.bak").string()));
      EXPECT_EQ(file_text(bin() / "configuration.xml.bak"), c.text) << "nothing lost";
    }
    s_config reader(s_platform::from_utf8(bin().string() + "/").c_str());
    EXPECT_TRUE(reader.load_configuration(L"configuration.xml")) << "what it saved reads back";
  }
}

// Without Logs/ beside the program folder each program makes it and logs
// there. In a program folder that cannot be written (the whole installation
// read-only) each still starts: the utility says that its save cannot be
// written and why, and keeps the sheet until it is cancelled; the display
// program shows its screen and ends cleanly.
TEST_F(installation, without_logs_and_read_only_in_both_programs) {
  write_configuration(installed);
  fs::remove_all(m_folder / "Logs");
  EXPECT_EQ(display_runs(), 0) << file_text(m_folder / "screen.txt");
  EXPECT_THAT(log("sounder.log"), HasSubstr("Init Gui ... OK"));
  fs::remove_all(m_folder / "Logs");
  const s_ran saved = run({(bin() / "rigtune").string(), "save"});
  EXPECT_EQ(saved.status, 0);
  EXPECT_THAT(saved.lines, ElementsAre(save_question));
  EXPECT_THAT(log("configurator.log"), HasSubstr("initialize_devices... OK"));

  const std::string before = configuration();
  const s_ran refused = run(read_only({(bin() / "rigtune").string(), "refused-save"}));
  EXPECT_EQ(refused.status, 0);
  EXPECT_THAT(
      refused.lines,
      ElementsAre(save_question, "box: Error: Cannot save the configuration to '" +
                                     (bin() / "configuration.xml").string() +
                                     "' (the folder cannot be written: Read-only file system).\\nThe file "
                                     "was left as it was. For additional info see log file."));
  std::string wrapper;
  for (const std::string& part : read_only({}))
    wrapper += "'" + part + "' ";
  EXPECT_EQ(display_runs(wrapper), 0)
      << file_text(m_folder / "screen.txt") << file_text(m_folder / "display.txt");
  EXPECT_THAT(file_text(m_folder / "display.txt"), HasSubstr("cannot write the log file"));
  EXPECT_EQ(configuration(), before);
}

// The tray relay on the demo installation. Without its own configuration
// it opens its dialog by itself (there is no tray here) and says the file is
// missing. With one (a sharing client, an NMEA device writing the position
// to serial port 3), the operator chooses "Serial port" and presses Start
// with the keyboard; the display program, a sharing server on the
// installer's configuration, reads the ship's sentences on its own serial
// port and pings the simulator; the position reaches the relay's port as the
// RMC sentences the ship's receiver sent, and nothing else does.
TEST_F(installation, the_tray_relay_on_the_demo_installation) {
  s_x_display x;
  ASSERT_TRUE(x.is_open());
  const std::string relay_title = "Proxy Module Client KVR";
  const auto start_relay = [&](const std::string& wrapper) {
    EXPECT_EQ(shell(wrapper + "'" + (bin() / "relaytray").string() + "' > '" +
                    (m_folder / "relay.txt").string() + "' 2>&1 & echo $! > '" +
                    (m_folder / "relay.pid").string() + "'"),
              0);
    Window dialog = 0;
    EXPECT_TRUE(poll_until([&] { return (dialog = x.find_window(relay_title)) != 0; }, 60000)) << "shown";
    return dialog;
  };
  const auto end_relay = [&] {
    const pid_t pid = std::stoi(file_text(m_folder / "relay.pid"));
    ::kill(pid, SIGTERM);
    poll_until([&] { return ::kill(pid, 0) != 0; }, 30000);
  };

  ASSERT_NE(start_relay(""), 0u);
  EXPECT_TRUE(
      poll_until([&] { return log("relaytray.log").find("Relay start-up failed") != std::string::npos; }));
  EXPECT_THAT(log("relaytray.log"), HasSubstr("Relay start-up failed ('FCNC'): The configuration file '" +
                                              (bin() / "proxy_configuration.xml").string() + "' is missing"));
  end_relay();

  // The display program shares what it has: its sounder's depth, turned
  // into NMEA sentences by the converter of the installer's configuration.
  make_lan();
  start_simulator({"--nmea-pty", "--journal", (m_folder / "journal.txt").string()});
  const std::string said = simulator_says();
  const size_t on = said.find("ship data on ");
  ASSERT_NE(on, std::string::npos) << said;
  const std::string ship_pty = said.substr(on + 13, said.find(' ', on + 13) - on - 13);
  write_configuration(replaced(installed, "  </devices>", R"(    <device_group module="devices/fleetcast.dev">
      <device id="NET1" enabled="1">
        <role server="1" forced_start_server="1"/>
        <remote port="43213"/>
        <packs group_ip="239.255.43.215" group_port="43215"><packet id="NMA" only_server="1"/></packs>
      </device>
    </device_group>
  </devices>)"));
  std::ofstream(bin() / "proxy_configuration.xml") << R"(<configuration>
  <links>
    <links_group module="links/comwire.lci">
      <link id="PLOTTER" port="3" param="speed:4800;"/>
    </links_group>
  </links>
  <devices>
    <device_group module="devices/fleetcast.dev">
      <device id="NET1">
        <packs group_ip="239.255.43.215" group_port="43215"><packet id="NMA"/></packs>
      </device>
    </device_group>
    <device_group module="devices/nmea.dev">
      <device id="NMEA1">
        <link id="PLOTTER"/>
        <out_period ms="1000"/>
        <nmea_out><sensor id="Coordinates"><RMC/></sensor></nmea_out>
      </device>
    </device_group>
  </devices>
</configuration>
)";
  // The ping pressed once the station has taken the server role (its
  // transceivers' links open then): pressed earlier, it is lost.
  const std::string tools = (kvr_build / "tools" / "bin").string();
  const std::string serial_on_pty = "'" + kvr_source + "/tools/demo-screen/tests/serial-on-pty' /dev/ttyS2 ";
  ASSERT_EQ(shell(serial_on_pty + ship_pty + " '" + (bin() / "kvr-700").string() + "' > '" +
                  (m_folder / "display.txt").string() + "' 2>&1 & echo $! > '" +
                  (m_folder / "display.pid").string() + "'"),
            0);
  ASSERT_TRUE(poll_until(
      [&] { return log("sounder.log").find("Binded to port:'40501'") != std::string::npos; }, 180000))
      << log("sounder.log");
  ASSERT_EQ(shell("'" + tools + "/demo-screen' --ping --seconds 60 --close > '" +
                  (m_folder / "screen.txt").string() + "' 2>&1 & echo $! > '" +
                  (m_folder / "screen.pid").string() + "'"),
            0);
  s_test::s_pty_pair plotter;
  ASSERT_TRUE(plotter.ok());
  const Window dialog = start_relay(serial_on_pty + plotter.path() + " ");
  ASSERT_NE(dialog, 0u);
  EXPECT_TRUE(
      poll_until([&] { return log("relaytray.log").find("Relay start-up OK") != std::string::npos; }));
  EXPECT_THAT(log("relaytray.log"), HasSubstr("Ready: sharing device 'NET1', NMEA device 'NMEA1'"));
  // "Serial port" is the radio button after "Disabled", which has the
  // focus once the dialog has settled (drawn, and unchanged for half a
  // second); Start is the next control.
  std::vector<uint8_t> seen;
  auto unchanged_since = std::chrono::steady_clock::now();
  EXPECT_TRUE(poll_until(
      [&] {
        const std::vector<uint8_t> now = x.pixels(x.geometry(dialog));
        if (now != seen) {
          seen = now;
          unchanged_since = std::chrono::steady_clock::now();
        }
        return s_x_display::colours_in(now, 4) >= 4 &&
               std::chrono::steady_clock::now() - unchanged_since > std::chrono::milliseconds(500);
      },
      60000));
  x.focus(dialog);
  x.type(XK_Down);
  x.type(XK_Tab);
  x.type(XK_space);
  EXPECT_TRUE(
      poll_until([&] { return log("relaytray.log").find("Relay started") != std::string::npos; }, 30000))
      << log("relaytray.log");
  std::string written;
  EXPECT_TRUE(poll_until(
      [&] {
        const auto bytes = plotter.receive(1, 100);
        written.append(bytes.begin(), bytes.end());
        return written.find("$GPRMC,") != std::string::npos &&
               written.find('\n', written.find("$GPRMC,")) != std::string::npos;
      },
      60000))
      << log("relaytray.log");
  // The ship's own sentences, as the display station received them from
  // its receiver and shared them; only the configured output goes out.
  const size_t at = written.find("$GPRMC,");
  const std::string relayed = written.substr(at, written.find('\n', at) - at + 1);
  // "$GPRMC,time,A,ddmm.mmmm,N,dddmm.mmmm,E,...": a position the simulator
  // sent, to the ten-thousandth of a minute the sentence carries.
  std::vector<std::string> fields;
  for (size_t from = 0, comma = 0; comma != std::string::npos; from = comma + 1)
    fields.push_back(relayed.substr(from, (comma = relayed.find(',', from)) - from));
  ASSERT_GE(fields.size(), 7u) << relayed;
  const auto degrees = [](const std::string& text, size_t degree_digits) {
    return std::stod(text.substr(0, degree_digits)) + std::stod(text.substr(degree_digits)) / 60;
  };
  const double latitude = degrees(fields[3], 2) * (fields[4] == "S" ? -1 : 1);
  const double longitude = degrees(fields[5], 3) * (fields[6] == "W" ? -1 : 1);
  bool sent = false;
  for (const s_fix_sent& f : read_journal(m_folder / "journal.txt").fixes)
    sent = sent || (std::abs(f.latitude - latitude) < 2e-6 && std::abs(f.longitude - longitude) < 2e-6);
  EXPECT_TRUE(sent) << relayed << " is a position the simulator sent";
  EXPECT_EQ(written.find("VTG"), std::string::npos) << written;
  EXPECT_EQ(written.find("DBT"), std::string::npos) << written;
  EXPECT_THAT(relayed, testing::EndsWith("\r\n"));
  end_relay();
  // The operator's hand lets go; the display program ends as a signal ends it.
  for (const char* pid : {"screen.pid", "display.pid"}) {
    const pid_t p = std::stoi(file_text(m_folder / pid));
    ::kill(p, SIGTERM);
    poll_until([&] { return ::kill(p, 0) != 0; }, 30000);
  }
}

} // namespace
