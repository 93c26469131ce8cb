/*
 * Tests the start-up interlock end to end: check_start against itself in this process, against a
 * probe program run as a child (as another user through setpriv when asked), and inside private
 * mount namespaces where /tmp or /run/lock are fresh tmpfs mounts. Each fixture gets its own
 * temporary folder with program and run subfolders and points XDG_RUNTIME_DIR at run, so slot
 * files land there. Tests needing root, setpriv or namespaces skip themselves when these are
 * missing; namespace children report that by exit code 77. Children send their results as text
 * over a pipe, which the parent checks line by line.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/interlock/instance_check.h"
#include "hosts/interlock/lock_places.h"
#include "platform/utf16.h"
#include "shared/fourcc.h"

using namespace s_core;
using namespace s_core::s_interlock;
namespace fs = std::filesystem;

namespace {

// Used as both uid and gid of the second user, and as owner of its runtime folder.
constexpr uid_t other_uid = 65534; // nobody

// The interlock probe run as another process, optionally as another user
// (through setpriv), optionally holding what it took until stop().
class s_probe_process {
public:
  // If a pipe cannot be made the object stays empty: line() reads nothing and stop() returns -1.
  s_probe_process(const std::vector<std::string>& args, const std::string& runtime_dir, bool as_other_user) {
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0)
      return;
    std::vector<std::string> argv;
    // setpriv switches real and effective ids and drops supplementary groups before running the
    // probe; "--" ends its own options.
    if (as_other_user)
      argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(other_uid),
              "--regid=" + std::to_string(other_uid), "--clear-groups", "--"};
    argv.insert(argv.end(), args.begin(), args.end());
    m_pid = ::fork();
    // In the child: stdin comes from in, stdout goes to out, and the runtime folder decides where
    // the probe's slot file lies; a failed exec exits 127.
    if (m_pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
      // execv wants mutable char pointers ending in a null.
      std::vector<char*> raw;
      for (auto& a : argv)
        raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent closed its copies of the child's ends, so the child's stdin reaches EOF once
    // m_stdin closes, and line() sees EOF once the child exits.
    m_stdin = in[1];
    m_stdout = out[0];
  }
  // A holding probe would otherwise keep reading stdin forever; stop ends and reaps it.
  ~s_probe_process() {
    stop();
    if (m_stdout >= 0)
      ::close(m_stdout);
  }

  // The first line it wrote.
  std::string line() {
    // One byte at a time so nothing after the newline is consumed; EOF ends the line early, giving
    // an empty string for a probe that died silently.
    std::string text;
    char c;
    while (::read(m_stdout, &c, 1) == 1 && c != '\n')
      text += c;
    return text;
  }
  // Lets a holder go; its exit code.
  int stop() {
    if (m_stdin >= 0)
      ::close(m_stdin);
    m_stdin = -1;
    return wait();
  }
  // SIGKILL leaves no chance to clean up, standing for a crash; the exit code then reads -1.
  void kill() {
    if (m_pid > 0)
      ::kill(m_pid, SIGKILL);
    wait();
  }

private:
  // Reaps once; later calls return the stored code. Death by signal gives -1.
  int wait() {
    if (m_pid > 0) {
      int status = 0;
      ::waitpid(m_pid, &status, 0);
      m_pid = -1;
      m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return m_exit;
  }

  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_stdout = -1;
  int m_exit = -1;
};

std::string narrow(const std::wstring& text) {
  return s_platform::to_utf8(text);
}

// An installation folder and a runtime folder of this test's own.
class interlock : public testing::Test {
protected:
  // The pid keeps parallel test runs apart.
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("kvr-interlock-" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "program");
    fs::create_directories(m_dir / "run");
    ::setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::wstring program() const { return (m_dir / "program").wstring(); }
  // KVR_INTERLOCK_PROBE names the probe executable; "hold" keeps what it took until stdin closes.
  std::vector<std::string> probe_args(const char* which, bool hold) const {
    std::vector<std::string> args{KVR_INTERLOCK_PROBE, which, (m_dir / "program").string()};
    if (hold)
      args.push_back("hold");
    return args;
  }

  fs::path m_dir;
};

} // namespace

TEST_F(interlock, each_program_refuses_the_other_and_a_second_copy) {
  struct row {
    e_program running;
    e_program starting;
    const wchar_t* message;
  };
  const row rows[] = {
      {e_program::display, e_program::display,
       L"Sounder application already runned!\nThe display program of this installation is running already: "
       L"use its window, or end it (Alt+x) before starting it again."},
      {e_program::display, e_program::configurator,
       L"Sounder application runned!\nYou should exit from Sounder application!"},
      {e_program::configurator, e_program::display,
       L"Verader adudidodudor runned!\nYou should exit from Verader adudidodudor!"},
      {e_program::configurator, e_program::configurator,
       L"Verader adudidodudor already runned!\nThe configuration utility of this installation is running "
       L"already: use its window, or end it (OK or Cancel) before starting it again."},
  };
  // first and second live only through one pass, so each row starts with nothing running.
  for (const auto& r : rows) {
    s_start_check first = check_start(r.running, program());
    ASSERT_TRUE(first.may_start) << narrow(first.message);
    // The slot's name carries the installation token, not the bare base.
    EXPECT_TRUE(instance_mailslot_exists(
        installation_name(r.running == e_program::display ? main_slot_name : configurator_slot_name,
                          program())
            .c_str()));
    s_start_check second = check_start(r.starting, program());
    EXPECT_FALSE(second.may_start);
    EXPECT_EQ(second.message, r.message);
    // A refusal hands back neither slot nor lock.
    EXPECT_EQ(second.slot, nullptr);
    EXPECT_EQ(second.lock, nullptr);
  }
  // Both gone: either may start again.
  EXPECT_TRUE(check_start(e_program::configurator, program()).may_start);
  // The locks lie beside the configuration.
  for (const char* file : {"kvr700_main.lock", "kvr700_configurator.lock", "kvr700_start.lock"})
    EXPECT_TRUE(fs::is_regular_file(m_dir / "program" / file)) << file;
}

TEST_F(interlock, two_installations_run_side_by_side_and_each_excludes_within_itself) {
  const fs::path second = m_dir / "second";
  fs::create_directories(second);
  // One name per folder, however it is written.
  EXPECT_EQ(installation_token(program()), installation_token(program() + L"/"));
  EXPECT_EQ(installation_token(program()),
            installation_token((m_dir / "second" / ".." / "program").wstring()));
  EXPECT_NE(installation_token(program()), installation_token(second.wstring()));

  // Each result is kept, so both displays hold their locks through the loop below.
  const s_start_check display = check_start(e_program::display, program());
  ASSERT_TRUE(display.may_start) << narrow(display.message);
  const s_start_check other_display = check_start(e_program::display, second.wstring());
  EXPECT_TRUE(other_display.may_start) << narrow(other_display.message);
  // The unnamed results are dropped at once, so these refusals hold nothing afterwards.
  for (const std::wstring& folder : {program(), second.wstring()}) {
    EXPECT_EQ(narrow(check_start(e_program::configurator, folder).message),
              "Sounder application runned!\nYou should exit from Sounder application!");
    EXPECT_EQ(narrow(check_start(e_program::display, folder).message),
              "Sounder application already runned!\nThe display program of this installation is running "
              "already: use its window, or end it (Alt+x) before starting it again.");
  }
}

TEST_F(interlock, a_holder_in_another_process_is_seen_until_it_is_killed) {
  s_probe_process holder(probe_args("display", true), (m_dir / "run").string(), false);
  // Blocks until the probe reports, so its locks are held before the checks below.
  ASSERT_EQ(holder.line(), "may start");
  EXPECT_EQ(narrow(check_start(e_program::configurator, program()).message),
            "Sounder application runned!\nYou should exit from Sounder application!");
  EXPECT_EQ(narrow(check_start(e_program::display, program()).message),
            "Sounder application already runned!\nThe display program of this installation is running "
            "already: use its window, or end it (Alt+x) before starting it again.");
  // A crash leaves its slot file; the next start takes lock and name all the same.
  holder.kill();
  const std::wstring slot = installation_name(main_slot_name, program());
  // The killed run's slot file stays in run/kvr700 under the installation's name.
  ASSERT_TRUE(fs::exists(m_dir / "run" / "kvr700" / narrow(slot)));
  // The stale slot does not stand in the way: the lock decides, and the slot is made again.
  const s_start_check next = check_start(e_program::display, program());
  EXPECT_TRUE(next.may_start) << narrow(next.message);
  EXPECT_TRUE(instance_mailslot_exists(slot.c_str()));
}

TEST_F(interlock, two_users_of_one_installation_exclude_each_other) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to run the second user";
  if (::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "setpriv is not installed";
  // Everything the other user needs lies where it can reach it: the probe, a
  // program folder it may write and a runtime folder of its own.
  const fs::path shared = m_dir / "shared";
  const fs::path folder = shared / "program";
  const fs::path runtime = shared / "run-other";
  fs::create_directories(folder);
  fs::create_directories(runtime);
  const fs::path probe = shared / "interlock_probe";
  fs::copy_file(KVR_INTERLOCK_PROBE, probe);
  // perms::all opens the path so nobody can reach and write the program folder.
  for (const fs::path& p : {m_dir, shared, folder})
    fs::permissions(p, fs::perms::all);
  fs::permissions(probe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  // The other user's runtime folder must be its own for its slot.
  ASSERT_EQ(::chown(runtime.c_str(), other_uid, other_uid), 0);
  const std::vector<std::string> display{probe.string(), "display", folder.string()};
  const std::vector<std::string> configurator_holding{probe.string(), "configurator", folder.string(),
                                                      "hold"};

  {
    // This user runs the display program; the other user's utility is refused.
    const s_start_check running = check_start(e_program::display, folder.wstring());
    ASSERT_TRUE(running.may_start) << narrow(running.message);
    s_probe_process other({probe.string(), "configurator", folder.string()}, runtime.string(), true);
    // line() returns only the first line of the box text.
    EXPECT_EQ(other.line(), "Sounder application runned!");
    // Exit code 1 means refused; leaving the block then drops running and its lock.
    EXPECT_EQ(other.stop(), 1);
  }
  // The other user runs the utility (making the files it lacks); this user's
  // display program is refused until it is killed.
  s_probe_process other(configurator_holding, runtime.string(), true);
  ASSERT_EQ(other.line(), "may start");
  // This process is now the second comer and meets the other user's lock.
  EXPECT_EQ(narrow(check_start(e_program::display, folder.wstring()).message),
            "Verader adudidodudor runned!\nYou should exit from Verader adudidodudor!");
  other.kill();
  const s_start_check after = check_start(e_program::display, folder.wstring());
  EXPECT_TRUE(after.may_start) << narrow(after.message);
}

TEST_F(interlock, a_taken_name_reports_ccra_with_the_system_error) {
  // A bare base name without token, used only to test a clash of names.
  auto held = create_instance_mailslot(main_slot_name, nullptr);
  ASSERT_NE(held, nullptr);
  s_result r;
  EXPECT_EQ(create_instance_mailslot(main_slot_name, &r), nullptr);
  EXPECT_EQ(r.code, fourcc("CCRA"));
  // The detail is the system error of the second creation.
  EXPECT_EQ(r.detail, EADDRINUSE);
  // Pins the number the error boxes print for 'CCRA'.
  EXPECT_EQ(int32_t(fourcc("CCRA")), 1128485441);
}

TEST_F(interlock, a_slot_folder_planted_by_someone_else_is_refused_with_a_clear_message) {
  // The fallback folder is the machine's /tmp/kvr700-<uid>: the child plants
  // one on a private /tmp of its own, never on the real one.
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const bool root = uid == 0;
    if (!root) {
      // Without root, a user namespace mapping the own ids to themselves gives the right to mount.
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        ::_exit(77);
      // setgroups must be denied before an unprivileged gid_map is written.
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
    } else if (::unshare(CLONE_NEWNS) != 0) {
      ::_exit(77);
    }
    // Making mounts private keeps the fresh /tmp from reaching the host.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
      ::_exit(77);
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string planted = "/tmp/kvr700-" + std::to_string(::getuid());
    // Root: a folder of another user. Others cannot give files away, so a
    // link to a folder elsewhere stands in.
    bool ok = root
                  ? ::mkdir(planted.c_str(), 0700) == 0 && ::chown(planted.c_str(), other_uid, other_uid) == 0
                  : ::mkdir("/tmp/elsewhere", 0700) == 0 && ::symlink("/tmp/elsewhere", planted.c_str()) == 0;
    ok = ok && ::mkdir("/tmp/program", 0755) == 0;
    const s_start_check check = check_start(e_program::display, L"/tmp/program");
    // The box text, a newline, then a phrase the message must contain; exit 1 if planting failed.
    const std::string text = (check.may_start ? "started" : narrow(check.message)) + "\n" +
                             (root ? "belongs to another user" : "is not a folder");
    (void)!::write(result[1], text.data(), text.size());
    ::_exit(ok ? 0 : 1);
  }
  ::close(result[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, size_t(n));
  ::close(result[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "no private mount namespace here";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  // Split at the last newline, since the box text has newlines of its own.
  const std::string message = text.substr(0, text.rfind('\n'));
  const std::string why = text.substr(text.rfind('\n') + 1);
  // The box text must start with the 'CCRA' number and the slot error, followed by the reason
  // line.
  EXPECT_EQ(message.rfind("Cannot run Sounder application, Checker error:'1128485441':'13'\n", 0), 0u)
      << message;
  // The reason names the slot folder and the phrase says why it was refused.
  EXPECT_NE(message.find("'/tmp/kvr700-"), std::string::npos) << message;
  EXPECT_NE(message.find(why), std::string::npos) << message;
}

// In a private mount namespace with a /run/lock of its own, the operator
// starts an installation it cannot write: as nobody where the test runs as
// root (root writes anywhere), else as this user with the folder made
// read-only.
TEST_F(interlock, an_installation_the_user_cannot_write_starts_and_still_excludes) {
  const bool root = ::geteuid() == 0;
  if (root && ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "setpriv is not installed";
  // Everything the operator needs lies where it can reach it.
  const fs::path shared = m_dir / "shared";
  const fs::path folder = shared / "program";
  const fs::path runtime = shared / "run-operator";
  fs::create_directories(folder);
  fs::create_directories(runtime);
  const fs::path probe = shared / "interlock_probe";
  fs::copy_file(KVR_INTERLOCK_PROBE, probe);
  for (const fs::path& p : {m_dir, shared})
    fs::permissions(p, fs::perms::all);
  // Read and search for everyone but writable by no one, the owner included.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  if (root) {
    ASSERT_EQ(::chown(runtime.c_str(), other_uid, other_uid), 0);
  }

  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (!root) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        ::_exit(77);
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
    } else if (::unshare(CLONE_NEWNS) != 0) {
      ::_exit(77);
    }
    // A private tmpfs /run/lock starts empty, so the listing at the end shows only what the checks
    // made.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/run/lock", "tmpfs", 0, "mode=1777") != 0)
      ::_exit(77);
    std::string text;
    // said collects lines for the parent, one per result.
    const auto said = [&](const std::string& line) { text += line + "\n"; };
    // Started without privileges, the probe cannot write the folder either.
    const auto start = [&](const char* program, bool hold) {
      std::vector<std::string> args{probe.string(), program, folder.string()};
      if (hold)
        args.push_back("hold");
      return std::make_unique<s_probe_process>(args, runtime.string(), root);
    };
    const auto first_line = [](const std::wstring& message) {
      const std::string all = narrow(message);
      return all.substr(0, all.find('\n'));
    };
    {
      auto display = start("display", true);
      // The holder must report "may start" before the others are started.
      said(display->line());
      // The temporary probe is stopped and reaped right after its line.
      said(start("display", false)->line());
      said(start("configurator", false)->line());
      if (root) // one who can write the folder meets the operator all the same
        said(first_line(check_start(e_program::configurator, folder.wstring()).message));
    }
    if (root) {
      // Root now holds the display itself; the unprivileged utility must still be refused.
      const s_start_check display = check_start(e_program::display, folder.wstring());
      said(display.may_start ? "may start" : first_line(display.message));
      said(start("configurator", false)->line());
    }
    // Only the lock files named after the installation should be found here.
    for (const auto& entry : fs::directory_iterator("/run/lock"))
      said(entry.path().filename().string());
    (void)!::write(result[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(result[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, size_t(n));
  ::close(result[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "no private mount namespace here";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;

  std::vector<std::string> lines;
  // Each line ends with a newline, so the last, empty piece is never pushed.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  std::vector<std::string> expected = {"may start", "Sounder application already runned!",
                                       "Sounder application runned!"};
  // The three root-only lines follow in the order said wrote them.
  if (root)
    expected.insert(expected.end(),
                    {"Sounder application runned!", "may start", "Sounder application runned!"});
  const std::string token = narrow(installation_token(folder.wstring()));
  const size_t checks = expected.size();
  // At least the check lines must be there before the listing.
  ASSERT_GE(lines.size(), checks) << text;
  EXPECT_EQ(std::vector(lines.begin(), lines.begin() + long(checks)), expected) << text;
  // The lock files lie in the run folder under the installation's name.
  std::vector<std::string> files(lines.begin() + long(checks), lines.end());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files,
            (std::vector<std::string>{"kvr700_configurator-" + token + ".lock",
                                      "kvr700_main-" + token + ".lock", "kvr700_start-" + token + ".lock"}))
      << text;
}
