// A full disk at every stage of a file: whichever write fails, what is left
// reads cleanly up to its last complete record.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "devices/pingnode/s_device.h"
#include "devices/recorder/s_record_file.h"
#include "devices/recorder/tests/record_scan.h"
#include "platform/utf16.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "tests/support/record_fixture.h"
#include "tests/support/size_limit.h"

using namespace s_core;
using namespace recorder_test;

namespace {

// A group of echo lines, positions and the initial configuration.
s_recorder::s_group_config mixed_group() {
  s_config_node g{L"samples",
                  {{L"name", L"ECHO_T"}, {L"ext", L"kvr"}},
                  {sample_element(L"100", {{L"idx_tbl", L"1"}, {L"use_em_table", L"1"}}, {{L"SC", false}}),
                   sample_element(L"10", {{L"idx_tbl", L"1"}, {L"idx_time", L"1"}}, {{L"POS", false}}),
                   sample_element(L"-1", {}, {{L"CFS", false}})}};
  return s_recorder::read_recorder_config(s_config_node{L"device", {}, {g}}).at(0);
}

// Large echo records (2 KB), small position records, an initial packet and
// marks: the closing blocks fit where a failed echo record was.
void record_session(const std::wstring& prefix, rlim_t limit) {
  s_test_clock clock;
  s_file_v_1::s_record_file w(mixed_group(), clock.function());
  const auto feed = [&](const t_packet& p) { w.on_packet(p.get()); };
  feed(config_report(1));
  s_test::s_size_limit full(limit);
  w.start_record(prefix);
  for (int i = 0; i < 6; ++i) {
    feed(echo(1, 10 * i, 100 + i, 7, 1000));
    feed(echo(2, 10 * i + 1, 100 + i, 7, 1000));
    feed(position(10 * i + 2));
    feed(mark(100 + i));
  }
  clock.advance(10);
  w.close_file();
}

const std::string file_name = "0403-0506-07.kvr";

} // namespace

TEST(full_disk, every_failing_write_leaves_a_readable_file) {
  s_temp_dir reference_dir;
  record_session(reference_dir.prefix(), RLIM_INFINITY);
  const std::vector<uint8_t> reference_bytes = read_bytes(reference_dir.path() / file_name);
  const s_scanned_file reference = scan_record_file((reference_dir.path() / file_name).wstring());
  ASSERT_EQ(reference.problem, "");
  ASSERT_EQ(reference.records.size(), 19u); // the configuration first
  ASSERT_EQ(reference.marks.size(), 6u);

  // Limits around every boundary the writer crosses: record heads and ends,
  // each closing block, and the room the closing blocks need.
  std::set<uint64_t> limits = {0, 1, 39, 40, 41};
  const uint64_t closing = reference.size - reference.records_end;
  for (const s_scanned_record& r : reference.records)
    for (uint64_t at : {r.offset, r.offset + 24 + r.head.stored_size()})
      for (uint64_t l : {at - 1, at, at + 1, at + 30, at + closing - 1, at + closing})
        limits.insert(l);
  const s_recorder::s_file_header& h = reference.header;
  for (uint64_t at : {uint64_t(h.initial_offset), uint64_t(h.index_offset), uint64_t(h.end_offset),
                      uint64_t(reference.end.mark_offset), reference.size})
    for (uint64_t l : {at - 1, at, at + 1, at + 7})
      limits.insert(l);

  int finished_short = 0, unfinished = 0;
  for (const uint64_t limit : limits) {
    s_temp_dir dir;
    record_session(dir.prefix(), rlim_t(limit));
    const std::vector<std::string> files = dir.files();
    if (limit < 40) {
      EXPECT_TRUE(files.empty()) << limit; // not even a header: nothing is left behind
      continue;
    }
    // The marks set while recording stay beside a file left without its
    // mark table.
    const bool kept_beside = files.size() == 2;
    std::vector<std::string> want{file_name};
    if (kept_beside)
      want.push_back(file_name + ".marks");
    ASSERT_EQ(files, want) << limit;
    const s_scanned_file f = scan_record_file((dir.path() / file_name).wstring());
    ASSERT_EQ(f.problem, "") << "limit " << limit;
    if (kept_beside) {
      EXPECT_TRUE(f.marks.empty()) << limit;
    }
    EXPECT_LE(f.size, limit);
    // The records are the reference's first ones, whole.
    ASSERT_LE(f.records.size(), reference.records.size()) << limit;
    for (size_t i = 0; i < f.records.size(); ++i) {
      EXPECT_EQ(f.records[i].offset, reference.records[i].offset);
      EXPECT_EQ(f.records[i].raw, reference.records[i].raw) << limit << " record " << i;
    }
    if (limit >= reference.size) {
      EXPECT_EQ(read_bytes(dir.path() / file_name), reference_bytes) << limit;
      continue;
    }
    if (!f.finished) {
      // Cut back to the last complete record, with the header of the start.
      EXPECT_EQ(f.size, f.records_end) << limit;
      EXPECT_EQ(f.header.initial_offset, 0u);
      EXPECT_EQ(f.header.index_offset, 0u);
      ++unfinished;
      continue;
    }
    // Finished after a failed record: the index names records that exist.
    std::set<uint64_t> offsets;
    for (const s_scanned_record& r : f.records)
      if (r.head.sample > 0)
        offsets.insert(r.offset);
    size_t entries = 0;
    for (const auto& [id, table] : f.index.tables())
      for (const s_recorder::s_index_entry& e : table.entries) {
        EXPECT_TRUE(offsets.count(e.offset)) << limit;
        ++entries;
      }
    EXPECT_EQ(entries, offsets.size()) << limit;
    EXPECT_EQ(f.initial.size(), 1u) << limit;
    ++finished_short;
  }
  // Both ends of a full disk were met: closing blocks that fit and that did not.
  EXPECT_GT(finished_short, 3);
  EXPECT_GT(unfinished, 3);
}

TEST(full_disk, the_operator_reads_why_the_file_ended) {
  s_temp_dir reference_dir;
  record_session(reference_dir.prefix(), RLIM_INFINITY);
  const s_scanned_file reference = scan_record_file((reference_dir.path() / file_name).wstring());
  ASSERT_EQ(reference.problem, "");
  const s_scanned_record& third = reference.records.at(4); // the second ping's first line
  struct s_case {
    uint64_t limit;
    bool finished;
  };
  // Room for the closing blocks inside the failed echo record, or none.
  for (const s_case c : {s_case{third.offset + 24 + third.head.stored_size() + 2000, true},
                         s_case{third.offset + 24 + third.head.stored_size() + 60, false}}) {
    s_temp_dir dir;
    s_test::s_log_capture log;
    record_session(dir.prefix(), rlim_t(c.limit));
    const s_scanned_file f = scan_record_file((dir.path() / file_name).wstring());
    ASSERT_EQ(f.problem, "");
    EXPECT_EQ(f.finished, c.finished) << c.limit;
    EXPECT_EQ(log.count_lines("|-ERROR-|\tCannot write record file '" + (dir.path() / file_name).string() +
                              "' (File too large); it ends at its last complete record"),
              1u)
        << log.text();
    EXPECT_EQ(log.count_lines("|-ERROR-|\tCannot finish record file"), c.finished ? 0u : 1u) << log.text();
  }
}

// A disk that fills (a small file system of its own, in a private mount
// namespace) is told as full, naming the file, which keeps every record that
// fitted. The writer runs in a child, which alone sees that file system.
TEST(full_disk, a_disk_that_fills_is_told_as_full_naming_the_file) {
  s_temp_dir dir;
  const std::filesystem::path disk = dir.path() / "disk";
  std::filesystem::create_directories(disk);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    const bool root = ::geteuid() == 0;
    if (::unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=96k") != 0)
      ::_exit(3);
    std::string told;
    {
      s_test_clock clock;
      s_file_v_1::s_record_file w(mixed_group(), clock.function());
      struct s_owner final : s_devices::s_device {
        std::string* told;
        void bind_links(s_io::i_wirehub*) override {}
        bool set_param(const wchar_t*, s_variant*) override { return false; }
        bool get_param(const wchar_t*, s_variant*) override { return false; }
        void apply_config() override {}
        void notify(const wchar_t* event, s_variant* value) override {
          *told += s_platform::to_utf8(event);
          if (value && value->kind == var_wstring)
            *told += " " + s_platform::to_utf8(value->value.ws);
          *told += "\n";
        }
      } owner;
      owner.told = &told;
      w.set_owner(&owner);
      w.on_packet(config_report(1).get());
      w.start_record(disk.wstring() + L"/");
      for (int i = 0; i < 200; ++i) {
        w.on_packet(echo(1, uint64_t(i), 100 + i, 7, 1000).get());
        w.wait_written();
      }
      w.close_file();
      const s_scanned_file f = scan_record_file((disk / file_name).wstring());
      told += f.problem.empty() && f.records.size() > 10 ? "readable\n" : "damaged " + f.problem + "\n";
    }
    [[maybe_unused]] const ssize_t written = ::write(out[1], told.data(), told.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string told;
  char buffer[1024];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    told.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
    GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(told, "stop_recorder_disk_full " + (disk / file_name).string() + "\nreadable\n");
}
