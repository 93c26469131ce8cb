/*
 * Tests read_file and replace_file against a real folder. The fixture makes one folder per process
 * and test, removes it in TearDown, and offers helpers to write and read raw bytes and to count
 * folder entries. The tests use that count to show that no temporary file remains. read_file is
 * checked for its inclusive size bound and for refusing missing paths, folders and FIFOs.
 * replace_file is checked for the content it writes, for each way of choosing the mode, for
 * leaving the old file when any step fails, and for clearing stale temporaries of the same target
 * only.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/file_io.h"
#include "tests/support/size_limit.h"

using namespace s_core::s_platform;
using s_core::s_test::s_size_limit;
namespace fs = std::filesystem;

namespace {

class file_io : public testing::Test {
protected:
  void SetUp() override {
    // The pid plus the test name gives each test of each process its own folder, so entry counts
    // see only that test's files.
    m_dir = fs::temp_directory_path() / ("kvr-fileio-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::wstring path(const char* name) const { return (m_dir / name).wstring(); }

  static void put(const std::wstring& p, const std::string& bytes) {
    std::ofstream(fs::path(p), std::ios::binary) << bytes;
  }
  static std::string get(const std::wstring& p) {
    std::ifstream in(fs::path(p), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Counts direct entries only. A leftover inside a subfolder would not show.
  size_t entries() const { return size_t(std::distance(fs::directory_iterator(m_dir), {})); }

  fs::path m_dir;
};

} // namespace

TEST_F(file_io, read_file_bounds_and_kinds) {
  const std::wstring small = path("small.bin");
  put(small, "0123456789");
  std::vector<uint8_t> out;
  std::wstring error;
  // The bound is inclusive: a limit of 10 accepts a 10-byte file, and one byte less gives
  // too_large with out emptied.
  ASSERT_EQ(read_file(small, 10, out, error), e_read_file::ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "0123456789");
  EXPECT_EQ(read_file(small, 9, out, error), e_read_file::too_large);
  EXPECT_TRUE(out.empty());

  put(path("empty.bin"), "");
  EXPECT_EQ(read_file(path("empty.bin"), 10, out, error), e_read_file::ok);
  EXPECT_TRUE(out.empty());

  EXPECT_EQ(read_file(path("missing.bin"), 10, out, error), e_read_file::cannot_open);
  EXPECT_FALSE(error.empty());
  // A folder opens under POSIX but is still reported as cannot_open.
  EXPECT_EQ(read_file(m_dir.wstring(), 10, out, error), e_read_file::cannot_open);
  // A FIFO would block a plain open for reading until a writer comes.
  ASSERT_EQ(::mkfifo(fs::path(path("fifo")).c_str(), 0600), 0);
  // That this call returns at all shows read_file does not wait for a writer on a FIFO.
  EXPECT_EQ(read_file(path("fifo"), 10, out, error), e_read_file::cannot_open);
}

TEST_F(file_io, replace_writes_new_content_and_modes) {
  const std::wstring target = path("configuration.xml");
  std::wstring error;
  // With false the file gets exactly the 0600 asked for, whatever mode it had before.
  ASSERT_TRUE(replace_file(target, "new", 3, 0600, false, error)) << std::string(error.begin(), error.end());
  EXPECT_EQ(get(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // With true an existing file keeps its own mode (here owner read/write plus group read) instead
  // of the 0600 passed.
  ASSERT_TRUE(replace_file(target, "newer", 5, 0600, true, error));
  EXPECT_EQ(get(target), "newer");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A file that holds secrets is always private, whatever it was before.
  ASSERT_TRUE(replace_file(target, "x", 1, 0600, false, error));
  // Going back to false forces 0600 again, dropping the group bit the file had.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(), 1u); // no temporary file left behind
}

TEST_F(file_io, failed_replace_leaves_old_file_intact) {
  const std::wstring target = path("profile.dat");
  put(target, "old content");
  std::wstring error;
  {
    // Under a limit of 4 bytes the 23-byte content cannot be written in full, and the test expects
    // the whole replacement to fail.
    s_size_limit full_disk(4);
    EXPECT_FALSE(replace_file(target, "much longer new content", 23, 0600, false, error));
  }
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(get(target), "old content");
  // One entry means the partly written temporary was removed, not just left beside the target.
  EXPECT_EQ(entries(), 1u);

  // Renaming over a folder fails after the data was written.
  fs::create_directory(m_dir / "folder");
  // The temporary is complete when the rename onto the folder fails. The folder stays, and two
  // entries (profile.dat and folder) show that the temporary is gone.
  EXPECT_FALSE(replace_file(path("folder"), "data", 4, 0644, false, error));
  EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
  EXPECT_EQ(entries(), 2u);

  // A missing parent folder fails before anything is written.
  EXPECT_FALSE(replace_file(path("no/such/folder.xml"), "data", 4, 0644, false, error));
}

TEST_F(file_io, a_new_file_takes_the_mode_the_umask_allows) {
  std::wstring error;
  // With umask 027, asking for 0666 on a new file leaves 0666 & ~027 = 0640, owner read/write plus
  // group read.
  const mode_t old = ::umask(027);
  // The keep-mode flag has no old file to copy from here, so the requested mode filtered by the
  // umask decides.
  const bool written = replace_file(path("configuration.xml"), "x", 1, 0666, true, error);
  ::umask(old);
  ASSERT_TRUE(written);
  EXPECT_EQ(fs::status(path("configuration.xml")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file other accounts of a group must read gets that group and exactly
// its bits, whatever the umask says, old file or new.
TEST_F(file_io, a_file_with_its_access_given_has_exactly_it) {
  std::wstring error;
  // Umask 077 would strip every group bit, so a mode of 0640 with the group set shows
  // s_file_access is applied regardless. The first pass creates the file and the second replaces
  // it.
  const mode_t old = ::umask(077);
  for (const char* content : {"first", "second"}) {
    EXPECT_TRUE(
        replace_file(path("sp.dat"), content, std::strlen(content), s_file_access{0640, ::getegid()}, error))
        << content;
    struct stat st {};
    ASSERT_EQ(::stat((m_dir / "sp.dat").c_str(), &st), 0);
    // 07777 keeps the setuid, setgid and sticky bits in the comparison, so none of them may be set
    // either.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_gid, ::getegid());
    EXPECT_EQ(get(path("sp.dat")), content);
  }
  ::umask(old);
  // Where the replacement cannot be made, the old file stays.
  fs::create_directories(m_dir / "folder" / "in-the-way");
  EXPECT_FALSE(replace_file(path("folder"), "x", 1, s_file_access{0640, ::getegid()}, error));
  EXPECT_FALSE(error.empty());
  // The failure touched only the path it was given; sp.dat still holds the second content.
  EXPECT_EQ(get(path("sp.dat")), "second");
}

TEST_F(file_io, temporaries_of_an_interrupted_save_go_at_the_next_one) {
  // Writes a leftover and backdates its modification time by age_seconds, which is how the cleanup
  // tells an abandoned save from one still in progress.
  const auto made = [&](const char* name, int age_seconds) {
    put(path(name), "left over");
    fs::last_write_time(m_dir / name, fs::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
  };
  made("profile.dat.tmp-a1B2c3", 3600);  // a save killed an hour ago
  made("profile.dat.tmp-Zz9Yy8", 0);     // a save that may still be running
  made("profile.dat.tmp-a1B2c", 3600);   // not our pattern
  made("profile.dat.tmp-a1B2c3d", 3600); // nor this
  made("other.dat.tmp-a1B2c3", 3600);    // another file's
  fs::create_directory(m_dir / "profile.dat.tmp-dir123");
  std::wstring error;
  // Only one leftover qualifies: named profile.dat.tmp- plus exactly six letters or digits, a
  // regular file, and an hour old. The fresh one, the wrong lengths, the other target's and the
  // folder all stay.
  ASSERT_TRUE(replace_file(path("profile.dat"), "new", 3, 0600, false, error));
  EXPECT_FALSE(fs::exists(m_dir / "profile.dat.tmp-a1B2c3"));
  for (const char* kept : {"profile.dat.tmp-Zz9Yy8", "profile.dat.tmp-a1B2c", "profile.dat.tmp-a1B2c3d",
                           "other.dat.tmp-a1B2c3", "profile.dat.tmp-dir123"})
    EXPECT_TRUE(fs::exists(m_dir / kept)) << kept;
  // Six entries: the five kept leftovers plus profile.dat itself, so the save's own temporary is
  // gone too.
  EXPECT_EQ(entries(), 6u);
  EXPECT_EQ(get(path("profile.dat")), "new");
}
