// The first hour of someone who has just cloned the project, in the real
// programs: tools/demo ended from its terminal (Ctrl+C, the terminal
// closed), pointed at a folder it did not make, run twice on one display,
// given options it cannot take; every program's --help; the display
// programs started where no X display answers.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/poll_until.h"
#include "tools/demo-screen/tests/demo_reading.h"
#include "tools/demo-screen/tests/demo_session.h"
#include "tools/demo-screen/tests/ship_checks.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// A namespace of its own: the suite's files compile merged.
namespace first_hour {

namespace fs = std::filesystem;

const fs::path build = fs::path(KVR_BIN_DIR).parent_path();
constexpr int patience_ms = 60000; // what a loaded machine does slowly

// A command run to its end through the shell, in the source folder.
struct s_said {
  int status = -1;
  std::string output;
};

class newcomer : public s_demo_folder_test {
protected:
  // Its output and error together; nothing of the user's settings.
  s_said shell(const std::string& command) const {
    const fs::path out = m_folder / "command.txt";
    const std::string line = "cd '" KVR_SOURCE_DIR "' && HOME='" + m_folder.string() +
                             "' NO_AT_BRIDGE=1 ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " + command +
                             " > '" + out.string() + "' 2>&1 < /dev/null";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text_of(out)};
  }
  std::string demo(const std::string& options) const {
    // A run that should have been refused ends all the same.
    return "timeout 300 tools/demo --no-build --build '" + build.string() + "' " + options;
  }
  // A program folder of its own holding the build's program `name`, its
  // libraries beside it, as an installation has them.
  fs::path installed(const std::string& name) const {
    const fs::path bin = m_folder / "bin";
    fs::create_directories(bin);
    fs::copy_file(build / "bin" / name, bin / name, fs::copy_options::overwrite_existing);
    for (const fs::directory_entry& e : fs::directory_iterator(build / "bin"))
      if (e.path().extension() == ".so" && !fs::exists(bin / e.path().filename()))
        fs::create_symlink(e.path(), bin / e.path().filename());
    return bin / name;
  }
  // Every file under the folder but the command's output.
  std::vector<std::string> files() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_folder))
      if (e.path().filename() != "command.txt")
        found.push_back(fs::relative(e.path(), m_folder).string());
    std::sort(found.begin(), found.end());
    return found;
  }
  int port() const { return 26000 + int(::getpid() % 1000) * 32; }
};

size_t lines_in(const std::string& text) {
  return size_t(std::count(text.begin(), text.end(), '\n'));
}

std::string last_line(std::string text) {
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  const size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

// The record files the operator's recording made (not the demo's own).
std::vector<fs::path> recorded(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const fs::directory_entry& e : fs::directory_iterator(folder / "Data" / "EchoData", ignored))
    if (e.path().extension() == ".kvr" && e.path().filename() != "1206-0530-00.kvr")
      found.push_back(e.path());
  return found;
}

// A finished record file names its end block in its header (bytes 16-19);
// one whose writer was cut short names none.
bool finished(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[20] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  return in && (head[16] | head[17] | head[18] | head[19]) != 0;
}

} // namespace first_hour

using namespace first_hour;

// Ctrl+C (SIGINT to the terminal's whole group: the demo, its simulator,
// the display program), a terminal closed (SIGHUP alike) and `timeout`
// (SIGTERM to the group) end the display
// program as its exit does, though the demo's own end follows the signal:
// the log's last line says which signal, the modules are unloaded, the
// profile is written back and the recording is finished.
TEST_F(newcomer, the_terminal_ends_the_demo_as_the_operators_exit_does) {
  for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
    const std::string name = signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM";
    SCOPED_TRACE(name);
    s_demo_session session(m_folder / name, port(), "--transceivers 2");
    std::string why;
    ASSERT_TRUE(session.started(why)) << why;
    ASSERT_TRUE(
        poll_until([&] { return !read_journal(session.journal()).pings.empty(); }, first_hour::patience_ms))
        << "pinging";
    // The record button (the main page's row 1, column 3), pressed again
    // only when no file came of a press a loaded machine took slowly; then
    // the file grows.
    fs::path file;
    const auto recording = [&] {
      const std::vector<fs::path> files = first_hour::recorded(m_folder / name);
      return !files.empty() && fs::file_size(file = files[0]) > 4096;
    };
    for (int press = 0; press < 4 && !recording(); ++press) {
      const s_screen_rect window = session.area();
      session.click(window.width - 80, window.height - 155);
      poll_until(recording, 20000);
    }
    ASSERT_TRUE(recording()) << session.output() << session.log();
    const fs::path profile = m_folder / name / "bin" / "profile.dat";
    const auto before = fs::file_time_type::clock::now();
    const int status = session.signal_group(signal);
    EXPECT_EQ(status, 128 + signal) << session.output();
    const std::string log = session.log();
    EXPECT_THAT(first_hour::last_line(log), HasSubstr("Ended on " + name + " as on the operator's exit"))
        << log;
    EXPECT_THAT(log, HasSubstr("Unloaded library"));
    EXPECT_THAT(log, Not(HasSubstr("did not end within")));
    ASSERT_TRUE(fs::exists(profile));
    EXPECT_GE(fs::last_write_time(profile), before) << "the profile written back at the end";
    EXPECT_TRUE(first_hour::finished(file)) << file;
    EXPECT_THAT(session.output(), HasSubstr("tools/demo: ended on " + name));
  }
}

// A folder holding an installation the demo did not make (a ship's, its
// configuration written on the installer's day) is refused in a sentence,
// for the operator's demo and for the installer's day (which would remove
// the configuration): the file stays as it was and nothing is added.
TEST_F(newcomer, the_demo_leaves_an_installation_it_did_not_make_alone) {
  const std::string ship = text_of(fs::path(KVR_SOURCE_DIR) / "tools/demo-screen/tests/data/installed.xml");
  ASSERT_FALSE(ship.empty());
  fs::create_directories(m_folder / "bin");
  std::ofstream(m_folder / "bin" / "configuration.xml") << ship;
  const std::vector<std::string> before = files();
  for (const char* mode : {"", "--installer"}) {
    SCOPED_TRACE(mode);
    // No display: a folder taken in place of being refused would meet that
    // next, rather than a display program left running.
    const s_said ran =
        shell("env -u DISPLAY " + demo(std::string(mode) + " --folder '" + m_folder.string() + "'"));
    EXPECT_NE(ran.status, 0);
    EXPECT_THAT(ran.output, StartsWith("tools/demo: " + m_folder.string() +
                                       " holds an installation the demo "
                                       "did not make"));
    EXPECT_EQ(first_hour::lines_in(ran.output), 1u) << ran.output;
    EXPECT_EQ(text_of(m_folder / "bin" / "configuration.xml"), ship);
    EXPECT_EQ(files(), before);
  }
  // A configuration that is a link to nowhere is no demo's either: nothing
  // is written through it.
  const fs::path linked = m_folder / "linked";
  fs::create_directories(linked / "bin");
  fs::create_symlink(m_folder / "nowhere.xml", linked / "bin" / "configuration.xml");
  const s_said through = shell("env -u DISPLAY " + demo("--folder '" + linked.string() + "'"));
  EXPECT_EQ(through.status, 1) << through.output;
  EXPECT_FALSE(fs::exists(m_folder / "nowhere.xml"));
  // The demo's own folder is taken again (the display's absence is what
  // stops this run, after the folder was accepted).
  const fs::path own = m_folder / "own";
  fs::create_directories(own / "bin");
  std::ofstream(own / "bin" / "configuration.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- The demo installation, written by tools/demo-install on every run. -->\n<configuration/>\n";
  const s_said again = shell("env -u DISPLAY " + demo("--folder '" + own.string() + "'"));
  EXPECT_THAT(again.output, HasSubstr("tools/demo: no X display")) << again.output;
}

// Each option is checked before anything is built, installed or started,
// and said in the demo's own words, in one line: no shell error, no
// simulator's usage, no raw mkdir lines, no folder made.
TEST_F(newcomer, the_demo_checks_every_option_first_in_its_own_words) {
  struct s_case {
    std::string options;
    std::string said;
  };
  const s_case cases[] = {
      {"--transceivers", "tools/demo: --transceivers needs a value"},
      {"--types", "tools/demo: --types needs a value"},
      {"--transceivers 5", "tools/demo: --transceivers is a number from 1 to 4, not '5'"},
      {"--transceivers 0", "tools/demo: --transceivers is a number from 1 to 4, not '0'"},
      {"--types foo", "tools/demo: --types is sounder or trawl for each transceiver"},
      {"--types sounder,,trawl --transceivers 4", "tools/demo: --types is sounder or trawl"},
      {"--transceivers 1 --types sounder,trawl", "tools/demo: --types names 2 kinds for 1 transceiver(s)"},
      {"--seed -3", "tools/demo: --seed is a whole number from 0"},
      {"--seed 1x", "tools/demo: --seed is a whole number from 0"},
      {"--port 65401", "tools/demo: --port is a number from 1 to 65400"},
      // Shell arithmetic would read these as octal, or fail on them.
      {"--port 08", "tools/demo: --port is a number from 1 to 65400"},
      {"--port 010", "tools/demo: --port is a number from 1 to 65400"},
      {"--seconds soon", "tools/demo: --seconds is a whole number of seconds"},
      // The operator's hand takes a day at most.
      {"--seconds 90000", "tools/demo: --seconds is a whole number of seconds up to a day"},
      {"--language fr", "tools/demo: --language is en or ru"},
      {"--variant noon", "tools/demo: --variant is day, dusk, night or inverse"},
  };
  const fs::path never = m_folder / "never";
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.options);
    // No display either: an option taken in place of being refused would
    // meet that next.
    const s_said ran = shell("env -u DISPLAY " + demo("--folder '" + never.string() + "' " + c.options));
    EXPECT_EQ(ran.status, 2);
    EXPECT_THAT(ran.output, StartsWith(c.said));
    EXPECT_EQ(first_hour::lines_in(ran.output), 1u) << ran.output;
    EXPECT_FALSE(fs::exists(never));
  }
  // A folder that cannot be made: one sentence, not mkdir's lines.
  std::ofstream(m_folder / "file") << "a file, not a folder\n";
  const s_said ran =
      shell("env -u DISPLAY " + demo("--folder '" + (m_folder / "file" / "demo").string() + "'"));
  EXPECT_EQ(ran.status, 1);
  EXPECT_THAT(ran.output, StartsWith("tools/demo: the folder " + (m_folder / "file" / "demo").string() +
                                     " cannot be made or written"));
  EXPECT_EQ(first_hour::lines_in(ran.output), 1u) << ran.output;
}

// Every program answers --help with its usage on the standard output and
// ends with 0, having written nothing: no log, no lock, no folder named
// "--help". No display is given, so a program that took the flag for a
// start would not end with 0.
TEST_F(newcomer, every_program_answers_help_and_does_nothing_else) {
  struct s_case {
    std::string program;
    bool tool;
  };
  for (const s_case& c : {s_case{"kvr-700", false}, s_case{"rigtune", false}, s_case{"relaytray", false},
                          s_case{"chartbridge-host", false}, s_case{"alarm-tones", true}}) {
    SCOPED_TRACE(c.program);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    const fs::path program = c.tool ? build / "tools" / "bin" / c.program : installed(c.program);
    const std::vector<std::string> before = files();
    for (const char* flag : {"--help", "-h"}) {
      const s_said ran = shell("cd '" + m_folder.string() + "' && env -u DISPLAY timeout 60 '" +
                               program.string() + "' " + flag);
      EXPECT_EQ(ran.status, 0) << ran.output;
      EXPECT_THAT(ran.output, StartsWith("usage: " + c.program));
      EXPECT_GE(first_hour::lines_in(ran.output), 3u) << "what it does, not only its arguments";
      EXPECT_EQ(files(), before);
    }
  }
}

// Where no X display answers (none set, or one that is not there), the
// display program and the navigation host say so in a sentence that tells
// how to run them, write it to their log, and end with 1: no toolkit
// assertion, no crash. The utility and the relay say it too.
TEST_F(newcomer, the_display_programs_say_when_no_display_answers) {
  struct s_case {
    std::string program, log;
  };
  // The utility and the relay say the same, and leave their logs alone.
  for (const s_case& c : {s_case{"kvr-700", "sounder.log"}, s_case{"chartbridge-host", "merovax.log"},
                          s_case{"rigtune", ""}, s_case{"relaytray", ""}}) {
    for (const std::string environment : {"env -u DISPLAY", "env DISPLAY=:29999"}) {
      SCOPED_TRACE(c.program + " " + environment);
      fs::remove_all(m_folder);
      fs::create_directories(m_folder);
      const fs::path program = installed(c.program);
      const s_said ran = shell(environment + " timeout 60 '" + program.string() + "'");
      EXPECT_EQ(ran.status, 1) << ran.output;
      EXPECT_THAT(ran.output, StartsWith(c.program + ": "));
      EXPECT_THAT(ran.output, HasSubstr("run it in a desktop session, or under a virtual X server"));
      EXPECT_EQ(first_hour::lines_in(ran.output), 1u) << ran.output;
      if (c.log.empty()) {
        EXPECT_FALSE(fs::exists(m_folder / "Logs"));
        continue;
      }
      const std::string log = text_of(m_folder / "Logs" / c.log);
      EXPECT_THAT(log, HasSubstr("|-ERROR-|\t" + ran.output.substr(0, ran.output.size() - 1))) << log;
    }
  }
}

// Two demos on one X display, each in a folder and on ports of its own:
// each demo's hand presses the ping of its own display program, and the
// timed one closes its own window only. Two on the same ports: the second
// says to give it others with --port.
TEST_F(newcomer, two_demos_on_one_display_each_drive_their_own) {
  s_demo_session first(m_folder / "first", port(), "--transceivers 1");
  std::string why;
  ASSERT_TRUE(first.started(why)) << why;
  ASSERT_TRUE(
      poll_until([&] { return !read_journal(first.journal()).pings.empty(); }, first_hour::patience_ms))
      << "the first demo's own pings";
  s_demo_session second(m_folder / "second", port() + 16, "--transceivers 1 --seconds 4");
  ASSERT_TRUE(second.started(why)) << why;
  ASSERT_TRUE(
      poll_until([&] { return !read_journal(second.journal()).pings.empty(); }, first_hour::patience_ms))
      << "the second demo's own pings" << second.output();
  // The second ends by its own close; the first goes on pinging.
  int status = -1;
  ASSERT_TRUE(poll_until([&] { return (status = second.ended()) >= 0; }, first_hour::patience_ms))
      << second.output();
  EXPECT_EQ(status, 0) << second.output();
  const size_t pinged = read_journal(first.journal()).pings.size();
  EXPECT_TRUE(poll_until([&] { return read_journal(first.journal()).pings.size() > pinged + 3; },
                         first_hour::patience_ms))
      << "the first display program still pings";

  // A third on the first's ports.
  const s_said taken = shell(demo("--transceivers 1 --folder '" + (m_folder / "third").string() +
                                  "' --port " + std::to_string(port())));
  EXPECT_EQ(taken.status, 1) << taken.output;
  EXPECT_THAT(taken.output, HasSubstr("Address already in use\n"));
  EXPECT_THAT(taken.output, HasSubstr("give this one ports of its own with --port")) << taken.output;
  EXPECT_EQ(first.close(), 0) << first.output();
}
