/*
 * Tests drive the process log through the exported log_init, log_s, log_f, log_done and log_path,
 * and check exact text by calling s_logger_file::format_line and banner directly. The fixture
 * gives each test its own temporary folder and removes it afterwards; lines and body read a log
 * back, body skipping the banner. Each test closes every log it opens, since the log slot is
 * shared by the whole process and a user left over would keep the next test's log open. Threaded
 * and forked cases check that lines stay whole, that nothing lands after log_done and that a FIFO
 * cannot hold the program.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "logger/s_logger_file.h"
#include "shared/s_logger.h"

using namespace s_core::s_logger;
namespace fs = std::filesystem;

namespace {

class log_file : public testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep folders apart between tests and between test processes
    // run side by side.
    m_dir = fs::temp_directory_path() / ("kvr-log-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::wstring path(const char* name) const { return (m_dir / name).wstring(); }

  // Binary reading keeps bytes above 0x7F as the logger wrote them; getline drops each line feed.
  static std::vector<std::string> lines(const std::wstring& p) {
    std::ifstream in(fs::path(p), std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
      out.push_back(l);
    return out;
  }

  // Lines after the four-line banner.
  static std::vector<std::string> body(const std::wstring& p) {
    auto all = lines(p);
    // The banner is four lines: stars, "** Begin at", stars and the empty line its closing "\n\n"
    // makes; a file of four lines or fewer has an empty body.
    return all.size() > 4 ? std::vector<std::string>(all.begin() + 4, all.end()) : std::vector<std::string>{};
  }

  fs::path m_dir;
};

} // namespace

TEST(logger_format, line_layout_with_a_time_stamp_of_fixed_width) {
  // Hour 14, minute 5, second 9 and 27 ms come out as "14:05:09.027"; an empty file name adds no
  // "File name" part.
  EXPECT_EQ(s_logger_file::format_line(L"started", L"", 0, INFO, 2412, 3120, 14, 5, 9, 27),
            "pid(2412.3120) 14:05:09.027\t| INFO  |\tstarted");
  EXPECT_EQ(s_logger_file::format_line(L"x", L"main.cpp", 0, ERROR, 1, 2, 9, 7, 3, 27),
            "pid(1.2) 09:07:03.027\t|-ERROR-|\tx\t\tFile name: 'main.cpp' Line: '0'");
  // Characters without an 8-bit form become a placeholder; the rest of the line stays.
  EXPECT_EQ(s_logger_file::format_line(L"\x416 \xE9!", L"", 0, DEBUG, 1, 1, 0, 0, 0, 0),
            "pid(1.1) 00:00:00.000\t| DEBUG |\t? \xE9!");
}

TEST(logger_format, control_characters_are_escaped_so_no_text_forges_a_line) {
  // ESC, DEL and 0x85 are each written as "\xNN"; the backslash followed by 'n' at the end is
  // already two characters and stays so; the file name is escaped the same way.
  EXPECT_EQ(
      s_logger_file::format_line(L"a\nb\r\tc\x1B[2J\x7F\x85\\n", L"x\ny.cpp", 4, INFO, 1, 1, 0, 0, 0, 0),
      "pid(1.1) 00:00:00.000\t| INFO  |\ta\\nb\\r\\tc\\x1B[2J\\x7F\\x85\\n"
      "\t\tFile name: 'x\\ny.cpp' Line: '4'");
}

TEST(logger_format, banner_text) {
  const std::string stars(57, '*');
  // Day and month are not padded, the time is: 5.3.2015(09:07:03).
  EXPECT_EQ(s_logger_file::banner(5, 3, 2015, 9, 7, 3),
            stars + "\n** Begin at:  5.3.2015(09:07:03) 1.00.033\n" + stars + "\n\n");
}

TEST_F(log_file, levels_and_masks) {
  struct row {
    int level;
    uint16_t mask;
    const char* tag; // null: nothing written
  };
  // Masks are bit sets: level 3 passes mask 63 but has no tag, so it gets "|UNKN(3)|"; 64 & 63 is
  // 0 and 8 & 16 is 0, so nothing is written.
  const row rows[] = {
      {1, 63, "| TRACE |"},  {2, 63, "| DEBUG |"},  {4, 63, "| INFO  |"}, {8, 63, "|WARNING|"},
      {16, 63, "|-ERROR-|"}, {32, 63, "|!FATAL!|"}, {3, 63, "|UNKN(3)|"}, {64, 63, nullptr},
      {4, 0, nullptr},       {16, 16, "|-ERROR-|"}, {8, 16, nullptr},
  };
  for (const auto& r : rows) {
    const std::wstring p = path("levels.log");
    // Each row opens the same path again; the start moves the previous row's file aside as ".1"
    // and truncates, so the body holds only this row's lines.
    log_init(p.c_str(), r.mask);
    log_s(L"text", L"", 0, e_log_levels(r.level));
    log_f(L"formatted %d", L"", 0, e_log_levels(r.level), 7);
    log_done();
    const auto b = body(p);
    SCOPED_TRACE(testing::Message() << "level " << r.level << " mask " << r.mask);
    // The banner goes in at init whatever the mask.
    ASSERT_EQ(lines(p).size() >= 4, true) << "the banner is always written";
    if (!r.tag) {
      EXPECT_TRUE(b.empty());
      continue;
    }
    ASSERT_EQ(b.size(), 2u);
    const std::regex head(R"(pid\(\d+\.\d+\) \d{2}:\d{2}:\d{2}\.\d{3}\t)");
    EXPECT_TRUE(std::regex_search(b[0], head)) << b[0];
    EXPECT_NE(b[0].find(std::string("\t") + r.tag + "\ttext"), std::string::npos) << b[0];
    EXPECT_NE(b[1].find(std::string(r.tag) + "\tformatted 7"), std::string::npos) << b[1];
  }
}

TEST_F(log_file, nothing_happens_without_a_log) {
  // With no log open the writers find nothing to pin, and log_done returns without touching the
  // user count.
  log_s(L"before", L"", 0, INFO);
  log_f(L"%s", L"", 0, INFO, L"before");
  log_done();
  const std::wstring p = path("a.log");
  log_init(p.c_str(), 63);
  log_done();
  log_s(L"after", L"", 0, INFO);
  EXPECT_TRUE(body(p).empty());
}

TEST_F(log_file, formatted_line_is_cut_at_1023_characters) {
  const std::wstring p = path("cut.log");
  log_init(p.c_str(), 63);
  const std::wstring big(5000, L'y');
  // vformat_wide is given the limit of 1023 characters, so 5000 'y' come out as 1023; the text is
  // what follows the line's last tab.
  log_f(L"%s", L"", 0, WARNING, big.c_str());
  log_done();
  const auto b = body(p);
  ASSERT_EQ(b.size(), 1u);
  const auto text = b[0].substr(b[0].rfind('\t') + 1);
  EXPECT_EQ(text, std::string(1023, 'y'));
}

TEST_F(log_file, second_init_with_another_path_switches_files) {
  const std::wstring a = path("a.log"), b = path("b.log");
  log_init(a.c_str(), 63);
  log_s(L"first", L"", 0, INFO);
  EXPECT_EQ(log_path(), a);
  // A second user with another path makes the one logger start over on b; a keeps what it had, and
  // two log_done calls are needed because there are two users.
  log_init(b.c_str(), 63);
  log_s(L"second", L"", 0, INFO);
  EXPECT_EQ(log_path(), b) << "where a person is sent to look";
  log_done();
  log_done();
  EXPECT_EQ(log_path(), L"");
  ASSERT_EQ(body(a).size(), 1u);
  EXPECT_NE(body(a)[0].find("first"), std::string::npos);
  ASSERT_EQ(body(b).size(), 1u);
  EXPECT_NE(body(b)[0].find("second"), std::string::npos);
}

// Each start truncates the log; what the last five runs wrote (the one
// that crashed, and those before it when restarts followed) is kept beside
// it, the newest as ".1", each whole with its banner.
TEST_F(log_file, a_start_keeps_the_last_five_runs_logs) {
  const std::wstring p = path("sounder.log");
  // After seven runs, p holds run 7, ".1" run 6 and so on to ".5" with run 2; run 1 was dropped,
  // so there is no ".6".
  for (int run = 1; run <= 7; ++run) {
    log_init(p.c_str(), 63);
    log_s((L"run " + std::to_wstring(run)).c_str(), L"", 0, INFO);
    log_done();
  }
  ASSERT_EQ(body(p).size(), 1u);
  EXPECT_NE(body(p)[0].find("\trun 7"), std::string::npos);
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const std::wstring kept = p + L"." + std::to_wstring(n);
    ASSERT_EQ(body(kept).size(), 1u);
    EXPECT_NE(body(kept)[0].find("\trun " + std::to_string(7 - n)), std::string::npos);
    EXPECT_EQ(lines(kept)[1].rfind("** Begin at:", 0), 0u) << "kept whole, with its banner";
  }
  EXPECT_FALSE(fs::exists(fs::path(p + L".6")));
}

TEST_F(log_file, two_users_of_one_log_keep_it_open_and_whole) {
  const std::wstring p = path("shared.log");
  log_init(p.c_str(), 63); // first embedded control
  log_s(L"one", L"", 0, INFO);
  // The same path only takes the new mask, so "one" is not wiped.
  log_init(p.c_str(), 63); // second control in the same process
  log_s(L"two", L"", 0, INFO);
  log_done(); // the second one goes away
  // One user is left, so the log is still open.
  log_s(L"three", L"", 0, INFO);
  log_done();
  // The last user closed it, so this line goes nowhere.
  log_s(L"gone", L"", 0, INFO);
  std::string all;
  for (const auto& l : lines(p))
    all += l + "\n";
  for (const char* word : {"one", "two", "three"})
    EXPECT_NE(all.find(std::string("\t") + word + "\n"), std::string::npos) << word;
  EXPECT_EQ(all.find("gone"), std::string::npos);
}

TEST_F(log_file, a_second_init_on_the_same_file_applies_its_mask) {
  const std::wstring p = path("mask.log");
  log_init(p.c_str(), 63);
  log_s(L"kept", L"", 0, DEBUG);
  // ERROR | FATAL applies to the log both users share: the DEBUG and INFO lines after it are
  // dropped.
  log_init(p.c_str(), ERROR | FATAL);
  log_s(L"masked", L"", 0, DEBUG);
  log_f(L"%s", L"", 0, INFO, L"masked too");
  log_s(L"error", L"", 0, ERROR);
  log_done();
  log_done();
  const auto b = body(p);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NE(b[0].find("\tkept"), std::string::npos);
  EXPECT_NE(b[1].find("\terror"), std::string::npos);
}

TEST_F(log_file, a_logged_newline_never_makes_a_line_of_its_own) {
  const std::wstring p = path("forged.log");
  log_init(p.c_str(), 63);
  // The text carries what would look like a FATAL line of its own; escaped, it stays inside the
  // one INFO line.
  log_f(L"user '%s'", L"", 0, INFO, L"x'\npid(1.1) 0:0:0.0\t|!FATAL!|\tdisk wiped");
  log_done();
  const auto b = body(p);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(b[0].find("| INFO  |\tuser 'x'\\npid(1.1) 0:0:0.0\\t|!FATAL!|\\tdisk wiped'"), std::string::npos)
      << b[0];
}

TEST_F(log_file, a_symbolic_link_at_the_log_path_is_not_followed) {
  const std::wstring victim = path("victim.txt"), p = path("planted.log");
  std::ofstream(fs::path(victim), std::ios::binary) << "precious";
  // O_NOFOLLOW makes the open fail at the link, and keep_previous's lstat sees no regular file, so
  // the link is neither renamed nor written through.
  fs::create_symlink(fs::path(victim), fs::path(p));
  log_init(p.c_str(), 63);
  log_s(L"line", L"", 0, ERROR);
  log_done();
  EXPECT_EQ(lines(victim), std::vector<std::string>{"precious"});
  EXPECT_TRUE(fs::is_symlink(fs::path(p)));
}

TEST_F(log_file, concurrent_writers_never_interleave) {
  const std::wstring p = path("threads.log");
  log_init(p.c_str(), 63);
  // 1600 lines in all; each goes out under the logger's lock in one open, append and close, and
  // the regex checks every line whole.
  constexpr int threads = 8, per_thread = 200;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([t] {
      for (int i = 0; i < per_thread; ++i)
        log_f(L"worker %d line %d %s", L"", 0, DEBUG, t, i, L"0123456789abcdefghijklmnopqrstuvwxyz");
    });
  for (auto& th : pool)
    th.join();
  log_done();
  const auto b = body(p);
  ASSERT_EQ(b.size(), size_t(threads * per_thread));
  const std::regex whole(
      R"(^pid\(\d+\.\d+\) [\d:.]+\t\| DEBUG \|\tworker \d line \d+ 0123456789abcdefghijklmnopqrstuvwxyz$)");
  for (const auto& l : b)
    ASSERT_TRUE(std::regex_match(l, whole)) << l;
}

// A fresh installation has no log folder: opening the log makes it.
TEST_F(log_file, a_missing_log_folder_is_made) {
  // Two folders are missing; empty standard error shows that no failure was reported.
  const std::wstring p = path("Logs/deeper/x.log");
  testing::internal::CaptureStderr();
  log_init(p.c_str(), 63);
  log_s(L"kept", L"", 0, ERROR);
  log_done();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(body(p).size(), 1u);
  EXPECT_NE(body(p)[0].find("kept"), std::string::npos);
}

// A log that cannot be written loses its lines, and standard error says where
// it should be and why, once for a run of failed lines.
TEST_F(log_file, an_unwritable_log_is_said_on_standard_error) {
  // A plain file where a folder must go makes make_folder_of fail, and that reason is reported in
  // place of the open's; a folder at the log's path fails the open with "Is a directory".
  std::ofstream(m_dir / "plain-file") << "x";
  fs::create_directories(m_dir / "a-folder.log");
  struct s_case {
    const char* name;
    const char* reason;
  };
  const s_case cases[] = {
      {"plain-file/x.log", "cannot make the folder '"},
      {"a-folder.log", "Is a directory"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring p = path(c.name);
    testing::internal::CaptureStderr();
    log_init(p.c_str(), 63);
    log_s(L"lost", L"", 0, ERROR);
    log_s(L"lost again", L"", 0, ERROR);
    log_done();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string where = "cannot write the log file '" + (m_dir / c.name).string() + "': ";
    EXPECT_NE(said.find(where), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    // One line per case: the two failed lines and the failed banner add no second report, as
    // m_failing is only cleared by a line that goes in.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  // Making the folder must not replace the plain file in its way.
  EXPECT_TRUE(fs::is_regular_file(m_dir / "plain-file"));
}

// A FIFO at the log's path (or any file that is not a regular one) must not
// hold the program: opening one for writing waits for a reader, and with a
// reader the lines would go to whoever reads. The log refuses it, says so on
// standard error and the program goes on. The run is a child of its own, so
// that a log that blocks fails the test instead of hanging it.
TEST_F(log_file, a_fifo_at_the_log_path_neither_holds_the_program_nor_takes_its_lines) {
  for (const bool reader_waits : {false, true}) {
    SCOPED_TRACE(reader_waits ? "a reader waits on the FIFO" : "nobody reads the FIFO");
    const fs::path fifo = m_dir / (reader_waits ? "read.log" : "unread.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader opened non-blocking does not wait for a writer; with it present, the log's open
    // succeeds and fstat refuses the FIFO.
    const int reader = reader_waits ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const fs::path said_file = m_dir / "stderr.txt";
    // Only the child can be held by a blocking open, and the parent gives it 30 seconds.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child's standard error goes to a file so the parent can read the report.
      const int said = ::open(said_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(said, 2);
      log_init(fifo.wstring().c_str(), 63);
      log_s(L"a line", L"", 0, ERROR);
      log_done();
      ::_exit(0);
    }
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A child still running at the deadline is killed and counted as held.
    if (!WIFEXITED(status)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the log held the program at a FIFO";
    }
    std::ifstream in(said_file);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("cannot write the log file '" + fifo.string() + "': it is not a regular file"),
              std::string::npos)
        << said;
    if (reader >= 0) {
      char byte = 0;
      // With no writer left, the non-blocking read gets end of file or nothing; a byte would be a
      // log line.
      EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO's reader got the log's lines";
      ::close(reader);
    }
    // The FIFO was neither renamed aside nor replaced.
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  }
}

// Devices and links keep logging on their own threads while the program (or
// one embedded control) closes the log: no writer may touch a closed log, and
// once log_done returns the file is final, every line begun before it whole.
TEST_F(log_file, closing_while_other_threads_write) {
  constexpr int writers = 4, cycles = 150;
  std::atomic<bool> stop{false};
  std::atomic<unsigned long> calls{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < writers; ++t)
    pool.emplace_back([&, t] {
      for (int i = 0; !stop.load(); ++i) {
        if (i % 2)
          log_s(L"plain line 0123456789abcdefghijklmnopqrstuvwxyz", L"", 0, INFO);
        else
          log_f(L"worker %d line %d %s", L"", 0, DEBUG, t, i, L"0123456789abcdefghijklmnopqrstuvwxyz");
        calls.fetch_add(1);
      }
    });

  std::vector<std::wstring> files;
  std::vector<uintmax_t> sizes;
  for (int c = 0; c < cycles; ++c) {
    files.push_back(path(("cycle-" + std::to_string(c) + ".log").c_str()));
    log_init(files.back().c_str(), 63);
    // Let the writers into this log before it closes under them.
    const unsigned long seen = calls.load();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls.load() < seen + 2 * writers && std::chrono::steady_clock::now() < limit)
      std::this_thread::yield();
    log_done();
    // The size right after log_done is compared at the end, once all writers have stopped: any
    // growth is a line that landed after the close.
    sizes.push_back(fs::file_size(fs::path(files.back())));
  }
  stop = true;
  for (auto& th : pool)
    th.join();

  const std::regex whole(
      R"(^pid\(\d+\.\d+\) [\d:.]+\t)"
      R"((\| DEBUG \|\tworker \d line \d+|\| INFO  \|\tplain line) 0123456789abcdefghijklmnopqrstuvwxyz$)");
  size_t written = 0;
  for (size_t c = 0; c < files.size(); ++c) {
    EXPECT_EQ(fs::file_size(fs::path(files[c])), sizes[c]) << "a line landed after the close, cycle " << c;
    const auto b = body(files[c]);
    written += b.size();
    for (const auto& l : b)
      ASSERT_TRUE(std::regex_match(l, whole)) << l;
  }
  // At least some lines must have gone in across all cycles, or the test proved nothing.
  EXPECT_GT(written, 0u);
}
