// The utility as the operator meets it, on a virtual X server: it is copied
// into an installation of its own (with a driver in the operator's place,
// rigtune_probe.cpp), refuses to start beside a running program, asks for
// the service password, shows every page, saves a scripted edit to
// configuration.xml and ends cleanly. With RIGTUNE_PICTURES set to a folder,
// the pictures of the pages go there (tools/rigtune-pictures).
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "config/s_config.h"
#include "config/s_config_file.h"
#include "config/xml_text.h"
#include "hosts/interlock/instance_check.h"
#include "rigtune/core/config_losses.h"
#include "rigtune/core/service_password.h"
#include "rigtune/tests/core/rigtune_fixture.h"
#include "rigtune/tests/ui/installed_folder.h"
#include "tests/support/virtual_display.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

namespace {

struct s_run {
  int exit_code = -1;
  std::vector<std::string> lines; // what the driver printed
};

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class gui : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    m_folder.install_program(KVR_RIGTUNE_PROBE);
    m_folder.write("configuration.xml",
                   file_text(fs::path(KVR_SOURCE_DIR) / "rigtune/tests/ui/data/gui.xml"));
    // The test holds the other programs' locks in this runtime folder too.
    ::setenv("XDG_RUNTIME_DIR", m_folder.runtime().c_str(), 1);
    ASSERT_FALSE(m_display.name().empty()) << "Xvfb did not start";
  }

  // Runs the installed utility on the display with the driver's scenario.
  s_run run(const std::string& scenario, const std::string& pictures = "") {
    int out[2];
    if (m_display.name().empty() || ::pipe(out) != 0)
      return {};
    const std::string program = (m_folder.bin() / "rigtune").string();
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::setenv("DISPLAY", m_display.name().c_str(), 1);
      ::setenv("XAUTHORITY", m_display.authority().c_str(), 1);
      // Nothing of the user's: settings, desktop bus, leak reports of GTK.
      ::setenv("HOME", m_folder.root().c_str(), 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      const char* asan = std::getenv("ASAN_OPTIONS");
      ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
      ::execlp("timeout", "timeout", "60", program.c_str(), scenario.c_str(),
               pictures.empty() ? nullptr : pictures.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    s_run result;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      result.lines.push_back(line);
    return result;
  }

  std::string saved() const {
    return m_folder.read("configuration.xml");
  }

  s_installed_folder m_folder;
  s_virtual_display m_display;
};

// Beside the display program, or another utility, nothing starts: no log,
// no password file.
TEST_F(gui, refuses_to_start_beside_a_running_program) {
  struct s_case {
    s_interlock::e_program running;
    const char* box;
  };
  for (const s_case& c :
       {s_case{s_interlock::e_program::display,
               "box: Error: Sounder application runned!\\nYou should exit from Sounder application!"},
        s_case{s_interlock::e_program::configurator,
               "box: Error: Verader adudidodudor already runned!\\nThe configuration utility of this "
               "installation is running already: use its window, or end it (OK or Cancel) before starting it "
               "again."}}) {
    const auto holder = s_interlock::check_start(c.running, m_folder.program_folder());
    ASSERT_TRUE(holder.may_start) << s_platform::to_utf8(holder.message);
    const s_run refused = run("refuse");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_THAT(refused.lines, ElementsAre(c.box));
  }
  EXPECT_FALSE(fs::exists(m_folder.log_file()));
  EXPECT_FALSE(m_folder.has("sp.dat"));
}

// A cancelled prompt ends the run: nothing is saved, but the factory
// password is written to its file.
TEST_F(gui, a_cancelled_prompt_ends_the_run) {
  const std::string before = saved();
  const s_run cancelled = run("cancel");
  EXPECT_EQ(cancelled.exit_code, 0);
  EXPECT_TRUE(cancelled.lines.empty());
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(file_text(m_folder.bin() / "sp.dat").size(), 120u);
  EXPECT_THAT(file_text(m_folder.log_file()), HasSubstr("initialize_devices... OK"));
}

// A fresh installation has no Logs/ beside the program folder: the utility
// makes it, and its log is there.
TEST_F(gui, a_fresh_installation_gets_its_log_folder) {
  fs::remove_all(m_folder.root() / "Logs");
  const s_run cancelled = run("cancel");
  EXPECT_EQ(cancelled.exit_code, 0);
  EXPECT_THAT(file_text(m_folder.log_file()), HasSubstr("initialize_devices... OK"));
}

// The driver refuses a wrong password, shows every page, adds a serial
// port at 9600 bit/s, moves the NMEA device to it, gives the device a time
// group in and a sounder-depth group out, opens the port monitor, and
// saves with OK; the save names the serial port GPS that no device uses
// any more (Yes: it is not kept).
TEST_F(gui, a_scripted_edit_is_saved) {
  const char* wanted = std::getenv("RIGTUNE_PICTURES");
  const fs::path pictures = wanted ? fs::path(wanted) : m_folder.root() / "pictures";
  fs::create_directories(pictures);
  const s_run edit = run("edit", fs::absolute(pictures).string());
  EXPECT_EQ(edit.exit_code, 0);
  std::vector<std::string> boxes, drawn;
  for (const std::string& line : edit.lines) {
    EXPECT_THAT(line, Not(HasSubstr("stuck")));
    if (line.rfind("box: ", 0) == 0)
      boxes.push_back(line);
    else if (line.rfind("picture: ", 0) == 0)
      drawn.push_back(fs::path(line.substr(9)).filename().string());
  }
  EXPECT_THAT(
      boxes,
      ElementsAre("box: Error: Incorrect Password",
                  "box: Save configuration: Do you want to save the configuration?",
                  "box: Port used by no device: No device uses the COM port 'GPS': a port no device uses "
                  "is not kept in the configuration.\\nSave without it? (No keeps the sheet open: give it "
                  "to a device on the Sensors page, then save.)"));
  EXPECT_THAT(drawn,
              ElementsAre("rigtune-basic.png", "rigtune-ports.png", "rigtune-transceivers.png",
                          "rigtune-sensors.png", "rigtune-network.png", "rigtune-merovax.png",
                          "rigtune-serial-port.png", "rigtune-nmea-devices.png", "rigtune-port-monitor.png"));
  for (const std::string& picture : drawn)
    EXPECT_EQ(file_text(pictures / picture).substr(1, 3), "PNG") << picture;

  // The new port and the device's groups, as the display program reads them.
  s_config reader((m_folder.program_folder() + L"/").c_str());
  ASSERT_TRUE(reader.load_configuration(L"configuration.xml"));
  const s_config_data& data = reader.data();
  const s_links_group* serial = nullptr;
  for (const s_links_group& group : data.links_groups)
    if (group.module == L"links/comwire.lci")
      serial = &group;
  ASSERT_NE(serial, nullptr);
  EXPECT_THAT(serial->links, ElementsAre(s_link_entry{
                                 L"LINK3", L"5", L"speed:9600;databits:8;stopbits:0;parity:0;dtr:1;rts:0;"}));
  const std::string text = saved();
  EXPECT_THAT(text, HasSubstr(R"(<link id="LINK3"/>)"));
  EXPECT_THAT(text, HasSubstr(R"(<sensor id="Time">)"));
  EXPECT_THAT(text, HasSubstr(R"(<sensor id="Sounder Depth">)"));
  EXPECT_THAT(text, Not(HasSubstr(R"(id="GPS")")));
  EXPECT_EQ(file_text(m_folder.bin() / "sp.dat").size(), 120u);
}

// What the driver printed but pictures and nothing of its own: the boxes
// and what a scenario checks.
std::vector<std::string> said(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    EXPECT_THAT(line, Not(HasSubstr("stuck")));
    if (line.rfind("picture: ", 0) != 0)
      out.push_back(line);
  }
  return out;
}

const char* const save_question = "box: Save configuration: Do you want to save the configuration?";

// Addresses typed and pasted into the address boxes through the X server,
// as an installer types them: whole and dotted, read back from the saved
// file; a key that cannot go in (a third 9 making 999, a letter) refused
// with a note that says why and marking its field until it is typed
// again, a blank octet refused at OK; a save in which
// two LAN ports would take one sender's datagrams refused, naming both. An
// NMEA period the drop-down lacks (250 ms) is shown, and kept through the
// dialog's OK, Apply and the sheet's OK.
TEST_F(gui, addresses_are_taken_as_typed_and_pasted) {
  m_folder.write("configuration.xml",
                 replaced(saved(), R"(<out_period ms="1000"/>)", R"(<out_period ms="250"/>)"));
  const char* wanted = std::getenv("RIGTUNE_PICTURES");
  const s_run address = run("address", wanted ? fs::absolute(wanted).string() : std::string());
  EXPECT_EQ(address.exit_code, 0);
  EXPECT_THAT(
      said(address.lines),
      ElementsAre(
          "period: 250", "apply: off",
          "refused: 999 is more than 255: an octet is a number from 0 to 255. / 99.0.0.2",
          "box: Warning: The first field of the address refused what was meant for it: 999 is more than 255: "
          "an "
          "octet is a number from 0 to 255.\\nType that field again, then press OK.",
          "dialog: open", "typed: 192.168.250.11", "pasted: 239.1.2.3",
          "refused: 'x' cannot go into an address: it takes digits, and a '.' after each octet. / "
          "239.1.2.3",
          "apply: off", "typed: 192.168.250.11", save_question,
          "box: Error: Cannot save the configuration: the LAN ports 'LINK1' and 'LINK2' would both take "
          "UDP datagrams on port 40501 from 192.168.250.11, and one of them would receive "
          "nothing.\\nGive one of them another address or port.",
          "sheet: open", "typed: 10.0.0.1", save_question));
  const std::string text = saved();
  EXPECT_THAT(text, HasSubstr(R"(<link id="LINK1" param="enable_listen:1;enable_send:1;dst:192.168.250.11;)"
                              R"(proto:udp;port_listen:40501;port_send:40500;" port="200976576"/>)"));
  EXPECT_THAT(text, HasSubstr(R"(<link id="LINK2" param="enable_listen:1;enable_send:1;dst:10.0.0.1;)"
                              R"(proto:udp;port_listen:40501;port_send:40500;" port="16777226"/>)"));
  EXPECT_THAT(text, HasSubstr(R"(group_ip="239.1.2.3")"));
  EXPECT_THAT(text, HasSubstr(R"(<out_period ms="250"/>)"));
}

// Octets with the keys that end each but the last: '.' or Tab ('T'), or
// none after three digits (the box moves on by itself; a '.' or Tab then
// moves no further).
struct s_typed_octets {
  std::vector<int> octets;
  std::string keys;
};
s_typed_octets typed_octets(std::mt19937& random, std::vector<int> octets) {
  s_typed_octets typed{octets, {}};
  for (size_t i = 0; i < octets.size(); ++i) {
    typed.keys += std::to_string(octets[i]);
    if (i + 1 < octets.size()) {
      const int end = std::uniform_int_distribution<int>(octets[i] >= 100 ? 0 : 1, 2)(random);
      typed.keys += end == 0 ? "" : end == 1 ? "." : "T";
    }
  }
  return typed;
}

std::string dotted_octets(const std::vector<int>& octets) {
  return std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." + std::to_string(octets[2]) + "." +
         std::to_string(octets[3]);
}

// Two generated addresses typed through the X server into the LAN ports'
// boxes, over the addresses they show: one whole, with dots and Tabs (and
// none after full fields); the other begun from its first field, OK
// refused naming the first field left blank, then finished from that
// field. The saved file holds exactly the two addresses typed.
TEST_F(gui, generated_typing_saves_exactly_what_was_typed) {
  std::random_device seed;
  std::mt19937 random(seed());
  const auto address = [&random] {
    std::vector<int> octets;
    octets.push_back(std::uniform_int_distribution<int>(1, 126)(random));
    if (std::uniform_int_distribution<int>(0, 1)(random))
      octets[0] += 101; // 102-227 gives full fields too
    octets[0] = std::min(octets[0], 223);
    for (int i = 0; i < 3; ++i)
      octets.push_back(std::uniform_int_distribution<int>(i == 2 ? 1 : 0, i == 2 ? 254 : 255)(random));
    return octets;
  };
  const std::vector<int> first = address();
  std::vector<int> second = address();
  if (second == first)
    second[3] = first[3] % 254 + 1; // two ports on one sender would be refused
  const s_typed_octets whole = typed_octets(random, first);
  const size_t begun = std::uniform_int_distribution<size_t>(1, 3)(random);
  const s_typed_octets head = typed_octets(random, {second.begin(), second.begin() + long(begun)});
  const s_typed_octets tail = typed_octets(random, {second.begin() + long(begun), second.end()});
  // Each from a click into the first field and Home, as the README says.
  const std::string scenario =
      "typing:H" + whole.keys + ":H" + head.keys + ":" + std::to_string(begun) + ":" + tail.keys;
  SCOPED_TRACE(scenario + " for " + dotted_octets(first) + " and " + dotted_octets(second));

  const s_run run_ = run(scenario);
  EXPECT_EQ(run_.exit_code, 0);
  const char* const blank[] = {"", "second", "third", "fourth"};
  EXPECT_THAT(said(run_.lines),
              ElementsAre(std::string("box: Warning: The ") + blank[begun] +
                              " field of the address is blank: every field takes a number from 0 to 255.",
                          "dialog: open", save_question));
  const std::string text = saved();
  for (const auto& [link, octets] : {std::pair{"LINK1", first}, std::pair{"LINK2", second}}) {
    const size_t at = text.find(std::string(R"(<link id=")") + link + R"(" param=)");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_THAT(text.substr(at, text.find('\n', at) - at), HasSubstr("dst:" + dotted_octets(octets) + ";"));
  }
}

// A click into the first field and End put the caret after its digits:
// the address typed from there cannot land as typed, so OK refuses naming
// the field; from Home the same keys are saved as typed.
TEST_F(gui, typing_after_a_fields_digits_is_refused_naming_the_field) {
  const s_run run_ = run("click-typing");
  EXPECT_EQ(run_.exit_code, 0);
  EXPECT_THAT(
      said(run_.lines),
      ElementsAre("box: Warning: The first field of the address refused what was meant for it: An octet "
                  "has three digits at most.\\nType that field again, then press OK.",
                  "dialog: open", save_question));
  EXPECT_THAT(saved(), HasSubstr("dst:10.0.0.5;"));
}

// A save that fails, by Apply and by OK, is said each time and keeps the
// sheet open with Apply offered; once the cause is gone, OK saves the work.
TEST_F(gui, a_failed_save_keeps_the_sheet_and_its_marks) {
  const s_run failed = run("failed-save");
  EXPECT_EQ(failed.exit_code, 0);
  const std::string cannot = "box: Error: Cannot save the configuration to '" +
                             (m_folder.bin() / "configuration.xml").string() +
                             "' (rename: Is a directory).\\nThe file was left as it was. For additional info "
                             "see log file.";
  EXPECT_THAT(said(failed.lines), ElementsAre("apply: on", cannot, "apply: on", save_question, cannot,
                                              "sheet: open", "apply: on", save_question));
  s_config reader((m_folder.program_folder() + L"/").c_str());
  ASSERT_TRUE(reader.load_configuration(L"configuration.xml"));
  EXPECT_FALSE(reader.data().fullscreen);
}

// Edits on two pages (full screen unticked, a port's listen port) offer
// Apply; both put back as the file has them, it is greyed again; Cancel
// ends the sheet and the file is as it was, to the byte.
TEST_F(gui, cancel_writes_nothing) {
  const std::string before = saved();
  const s_run cancelled = run("cancel-sheet");
  EXPECT_EQ(cancelled.exit_code, 0);
  EXPECT_THAT(said(cancelled.lines), ElementsAre("apply: off", "apply: on", "apply: off"));
  EXPECT_EQ(saved(), before);
  EXPECT_FALSE(m_folder.has("configuration.xml.bak"));
}

// The file edited by hand while the utility has it open is not written
// over unasked: OK asks whether to save, then whether to write over the
// edit (the driver answers Yes to both).
TEST_F(gui, a_hand_edit_of_the_open_file_is_asked_about) {
  const s_run edited = run("hand-edit");
  EXPECT_EQ(edited.exit_code, 0);
  const std::vector<std::string> boxes = said(edited.lines);
  ASSERT_EQ(boxes.size(), 2u) << testing::PrintToString(edited.lines);
  EXPECT_EQ(boxes[0], save_question);
  EXPECT_THAT(boxes[1], testing::StartsWith("box: Configuration changed: The configuration file '"));
  EXPECT_THAT(boxes[1], HasSubstr("configuration.xml' was changed since the utility last read or saved it"));
  EXPECT_THAT(saved(), HasSubstr(R"(fullscreen="0")"));
}

// Escape with work the file does not hold asks before the work is lost
// (the driver answers Yes: the sheet ends, nothing saved).
TEST_F(gui, escape_with_unsaved_work_asks_first) {
  const std::string before = saved();
  const s_run escaped = run("escape");
  EXPECT_EQ(escaped.exit_code, 0);
  EXPECT_THAT(said(escaped.lines),
              ElementsAre("box: Unsaved changes: The configuration has changes that are not saved.\\nLeave "
                          "without saving them? (No keeps the sheet open: OK or Apply saves them.)"));
  EXPECT_EQ(saved(), before);
}

// Escape while the Sensors page's tree of used ports has the keyboard asks
// about the unsaved work as it does from any other control (Yes: the sheet
// ends, nothing saved).
TEST_F(gui, escape_from_the_sensors_tree_asks_first) {
  const std::string before = saved();
  const s_run escaped = run("tree-escape");
  EXPECT_EQ(escaped.exit_code, 0);
  EXPECT_THAT(said(escaped.lines),
              ElementsAre("focus: tree",
                          "box: Unsaved changes: The configuration has changes that are not saved.\\nLeave "
                          "without saving them? (No keeps the sheet open: OK or Apply saves them.)"));
  EXPECT_EQ(saved(), before);
}

// A LAN port added and given to no device yet (README step 5 before step
// 6) is unsaved work: Apply is offered and Escape asks. A save says the
// port is not kept, since no device uses it, and asks first; let go (Yes),
// it is saved without the port, Apply greys and Cancel asks nothing.
TEST_F(gui, a_port_no_device_uses_is_not_lost_unsaid) {
  const std::vector<std::string> added = {"typed: 127.0.0.1", "lan port: 127.0.0.1 udp 40600", "apply: on"};
  const std::string before = saved();
  const s_run escaped = run("unattached-port:escape");
  EXPECT_EQ(escaped.exit_code, 0);
  std::vector<std::string> expected = added;
  expected.push_back(
      "box: Unsaved changes: The configuration has changes that are not saved.\\nLeave without "
      "saving them? (No keeps the sheet open: OK or Apply saves them.)");
  EXPECT_EQ(said(escaped.lines), expected);
  EXPECT_EQ(saved(), before);

  const s_run applied = run("unattached-port:apply");
  EXPECT_EQ(applied.exit_code, 0);
  expected = added;
  expected.push_back(
      "box: Port used by no device: No device uses the LAN port 'LINK3': a port no device uses is "
      "not kept in the configuration.\\nSave without it? (No keeps the sheet open: give it to a "
      "device on the Sensors page, then save.)");
  expected.push_back("apply: off");
  EXPECT_EQ(said(applied.lines), expected);
  EXPECT_THAT(saved(), Not(HasSubstr("port_listen:40600")));
}

// A refused key's mark outlives an erase: the fourth field showing 2 typed
// on with "0.11.255.255" (the fifth '.' refused) and its last digit erased
// still keeps OK from taking 127.0.0.20; typed anew from Home, it saves.
TEST_F(gui, an_erase_after_a_refused_key_leaves_the_field_refused) {
  const s_run run_ = run("erase-after-refusal");
  EXPECT_EQ(run_.exit_code, 0);
  EXPECT_THAT(said(run_.lines),
              ElementsAre("box: Warning: The fourth field of the address refused what was meant for it: An "
                          "octet has three digits at most.\\nType that field again, then press OK.",
                          "dialog: open, showing 127.0.0.20", save_question));
  EXPECT_THAT(saved(), HasSubstr("dst:127.0.0.7;"));
  EXPECT_THAT(saved(), Not(HasSubstr("dst:127.0.0.20;")));
}

// One port's listen port typed anew and OK: of every element and attribute
// the file had, only that one value is written otherwise (the save adds
// the default records the file lacked, which loses nothing).
TEST_F(gui, an_edit_of_one_port_keeps_every_other_key) {
  const std::string before = saved();
  const s_run edited = run("one-port");
  EXPECT_EQ(edited.exit_code, 0);
  EXPECT_THAT(said(edited.lines), ElementsAre(save_question));
  const s_xml::s_xml_library library;
  s_config_node was, now;
  std::wstring error;
  ASSERT_TRUE(parse_element_tree(std::vector<uint8_t>(before.begin(), before.end()), was, error));
  const std::string after = saved();
  ASSERT_TRUE(parse_element_tree(std::vector<uint8_t>(after.begin(), after.end()), now, error));
  const auto changed = s_rigtune::what_save_loses(was, now);
  ASSERT_EQ(changed.size(), 1u) << testing::PrintToString(changed);
  EXPECT_EQ(s_platform::to_utf8(changed[0]), "links / links_group 'links/ipwire.lci' / link 'LINK1': 'param' "
                                             "key 'port_listen' = '40501' is written as '40511'");
  EXPECT_THAT(after,
              HasSubstr(R"(dst:127.0.0.2;proto:udp;port_listen:40511;port_send:40500;" port="33554559")"));
  EXPECT_FALSE(m_folder.has("configuration.xml.bak"));
}

// A device module missing from the program folder is named: one the
// configuration uses stops the start (a save would lose its devices), one
// it does not use is only said, and the utility goes on to its password.
TEST_F(gui, a_missing_device_module_is_named) {
  struct s_case {
    const char* module;
    int exit_code;
    const char* box;
  };
  for (const s_case& c :
       {s_case{"kosval.dev", 1,
               "box: Error: Cannot initialing Dev mgr: the device module 'devices/kosval.dev' of the "
               "configuration cannot be loaded.\\nFor additional info see log file."},
        s_case{"recaster.dev", 0,
               "box: Warning: The device module 'devices/recaster.dev' cannot be loaded: devices of it "
               "cannot be added.\\nFor additional info see log file."}}) {
    const fs::path module = m_folder.bin() / "devices" / c.module, aside = m_folder.root() / c.module;
    fs::rename(module, aside);
    const s_run run_without = run("cancel");
    fs::rename(aside, module);
    EXPECT_EQ(run_without.exit_code, c.exit_code) << c.module;
    EXPECT_THAT(run_without.lines, ElementsAre(c.box)) << c.module;
  }
}

// A new password that cannot reach its file is said to have failed; the old
// one stays in force and is what the file holds after the run.
TEST_F(gui, a_password_change_that_cannot_be_saved_says_so) {
  const s_run unsaved = run("unsaved-password");
  EXPECT_EQ(unsaved.exit_code, 0);
  EXPECT_THAT(said(unsaved.lines),
              ElementsAre("box: Error: The new service password cannot be saved to '" +
                          (m_folder.bin() / "sp.dat").string() +
                          "' (rename: Is a directory).\\nThe old password stays in force."));
  s_rigtune::s_password_store store;
  s_rigtune::password_store_load(m_folder.program_folder() + L"/sp.dat", L"factory", store);
  EXPECT_EQ(store.in_step, 1);
  EXPECT_EQ(store.password, L"quorle");
}

} // namespace

namespace {

// The system asks the utility to end (SIGTERM: the PC shut down) while the
// sheet holds unsaved work: it ends at once with 0, asking nothing and
// saving nothing (neither the configuration nor the factory password's
// file), and its log's last line names the signal.
TEST_F(gui, a_stop_signal_ends_the_run_without_asking_or_saving) {
  const std::string before = saved();
  const s_run stopped = run("signal");
  EXPECT_EQ(stopped.exit_code, 0);
  EXPECT_THAT(said(stopped.lines), ElementsAre("apply: on"));
  EXPECT_EQ(saved(), before);
  EXPECT_FALSE(m_folder.has("sp.dat"));
  std::istringstream log(file_text(m_folder.log_file()));
  std::string line, last;
  while (std::getline(log, line))
    if (!line.empty())
      last = line;
  EXPECT_THAT(last, HasSubstr("| INFO  |\tEnded on SIGTERM: nothing asked, nothing saved"));
}

} // namespace
