/*
 * Tests s_mailslot, a named local datagram receiver, and s_mailslot_writer, which sends to one by
 * name. Names are checked so they cannot leave the slot folder, and that folder must be private to
 * the owner. A name can be held by one live owner at a time. It becomes free when the owner ends,
 * even by a crash that leaves its file. Among many processes that find such a stale file, exactly
 * one gets the name. Messages arrive whole and in order, a writer refuses ones over
 * mailslot_max_message, and an oversized datagram sent by other means is reported and skipped
 * without blocking the next.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/mailslot.h"
#include "platform/utf16.h"

using namespace s_core::s_platform;
namespace fs = std::filesystem;

namespace {
// Each test gets its own runtime folder so slots never meet a real program's.
class mailslot : public testing::Test {
protected:
  void SetUp() override {
    // One folder per process serves every test in it; TearDown removes it, so each test starts
    // with no slots.
    m_dir = fs::temp_directory_path() / ("kvr-slots-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};
} // namespace

TEST_F(mailslot, names_cannot_leave_the_folder) {
  // Refused names: empty, the dot names, either kind of separator, a space, and a character
  // outside ASCII.
  for (const wchar_t* bad : {L"", L"..", L".", L"a/b", L"..\\x", L"name with space", L"\x416"})
    EXPECT_FALSE(mailslot_name_valid(bad));
  // The length limit is 64: 64 characters pass and 65 fail.
  EXPECT_FALSE(mailslot_name_valid(std::wstring(65, L'a')));
  EXPECT_TRUE(mailslot_name_valid(L"kvr700_main"));
  EXPECT_TRUE(mailslot_name_valid(std::wstring(64, L'a')));
  s_mailslot slot;
  EXPECT_FALSE(slot.create(L"../escape"));
  // A bad name fails create with EINVAL instead of reaching the folder.
  EXPECT_EQ(slot.error(), EINVAL);
}

TEST_F(mailslot, folder_is_private) {
  const std::string dir = mailslot_folder();
  ASSERT_FALSE(dir.empty());
  // Only the owner may enter or list the folder: mode 0700 exactly.
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(mailslot, a_name_exists_while_held_and_only_once) {
  EXPECT_FALSE(mailslot_exists(L"kvr700_main"));
  {
    s_mailslot first, second;
    ASSERT_TRUE(first.create(L"kvr700_main"));
    EXPECT_TRUE(mailslot_exists(L"kvr700_main"));
    EXPECT_FALSE(second.create(L"kvr700_main"));
    // A live owner makes a second create of the same name fail with EADDRINUSE.
    EXPECT_EQ(second.error(), EADDRINUSE);
  }
  // Destroying both objects at the end of the block frees the name again.
  EXPECT_FALSE(mailslot_exists(L"kvr700_main"));
}

TEST_F(mailslot, a_crashed_owner_leaves_no_mark) {
  // The child's _exit skips destructors, so its slot file stays. The parent still finds the name
  // free and can take it, which shows that mailslot_exists looks for a live owner rather than for
  // the file.
  const pid_t child = ::fork();
  if (child == 0) {
    s_mailslot slot;
    ::_exit(slot.create(L"kvr700_configurator") ? 0 : 1); // dies holding it, no cleanup
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Status 0 means the child did get the slot; otherwise the rest would prove nothing.
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(mailslot_exists(L"kvr700_configurator"));
  s_mailslot slot;
  EXPECT_TRUE(slot.create(L"kvr700_configurator"));
}

namespace {

// Leaves the file of `name` behind as a crashed owner does.
bool leave_stale(const wchar_t* name) {
  // Succeeds only if the child took the slot and its file is still there, so each round really
  // begins from a stale file.
  const pid_t crashed = ::fork();
  if (crashed == 0) {
    s_mailslot slot;
    ::_exit(slot.create(name) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(crashed, &status, 0);
  // mailslot_folder ends with a separator, since the name is appended directly.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(mailslot_folder() + to_utf8(name));
}

// Starts `starters` processes at once that each try to take `name` and hold
// what they got until the end; how many got it.
int race_for(const wchar_t* name, int starters) {
  // go releases all children at once, hold keeps each alive with whatever it got, and results
  // carries one byte per child.
  int go[2], hold[2], results[2];
  if (::pipe(go) != 0 || ::pipe(hold) != 0 || ::pipe(results) != 0)
    return -1;
  std::vector<pid_t> children;
  for (int i = 0; i < starters; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(go[1]);
      ::close(hold[1]);
      char c;
      (void)!::read(go[0], &c, 1);
      s_mailslot slot;
      const char got = slot.create(name) ? 'y' : 'n';
      (void)!::write(results[1], &got, 1);
      (void)!::read(hold[0], &c, 1); // until the parent closes its end
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(hold[0]);
  const std::string start(size_t(starters), 'g');
  // -1 marks a pipe failure; otherwise taken counts the children that answered 'y'.
  int taken = ::write(go[1], start.data(), start.size()) == ssize_t(start.size()) ? 0 : -1;
  for (int i = 0; i < starters && taken >= 0; ++i) {
    char got = 0;
    taken = ::read(results[0], &got, 1) == 1 ? taken + (got == 'y') : -1;
  }
  ::close(go[1]);
  ::close(hold[1]);
  // Closing hold lets every child exit, and each is reaped before the pipes close.
  for (pid_t child : children)
    ::waitpid(child, nullptr, 0);
  ::close(results[0]);
  ::close(results[1]);
  return taken;
}

} // namespace

TEST_F(mailslot, of_processes_that_all_find_a_stale_file_only_one_takes_the_name) {
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(leave_stale(L"kvr700_main"));
    // 40 rounds of 24 racers each; any round with other than one winner fails.
    EXPECT_EQ(race_for(L"kvr700_main", 24), 1) << round;
  }
}

TEST_F(mailslot, messages_arrive_whole_and_in_order) {
  s_mailslot slot;
  ASSERT_TRUE(slot.create(L"rx"));
  s_mailslot_writer w;
  EXPECT_FALSE(w.open(L"nobody"));
  ASSERT_TRUE(w.open(L"rx"));
  std::vector<uint8_t> big(1000);
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = uint8_t(i);
  ASSERT_TRUE(w.send(big.data(), big.size()));
  ASSERT_TRUE(w.send("ab", 2));
  // The writer checks the cap before sending, so nothing over mailslot_max_message reaches the
  // socket.
  EXPECT_FALSE(w.send(big.data(), mailslot_max_message + 1));

  std::vector<uint8_t> m;
  // next_size reports the size of the waiting message without taking it, so the following read
  // still returns it.
  EXPECT_EQ(slot.next_size(), 1000);
  ASSERT_EQ(slot.read(m), s_mailslot::e_read::message);
  EXPECT_EQ(m, big);
  ASSERT_EQ(slot.read(m), s_mailslot::e_read::message);
  EXPECT_EQ(m, (std::vector<uint8_t>{'a', 'b'}));
  // -1 with error 0 means the queue is simply empty, not that reading failed.
  EXPECT_EQ(slot.next_size(), -1);
  EXPECT_EQ(slot.error(), 0);
  EXPECT_EQ(slot.read(m), s_mailslot::e_read::none);
}

TEST_F(mailslot, a_message_over_the_cap_from_outside_is_dropped) {
  s_mailslot slot;
  ASSERT_TRUE(slot.create(L"rx"));
  // Another local program, not bound by the writer's cap.
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  // The send buffer is raised so the kernel accepts a datagram larger than the cap, which the test
  // needs in order to send one.
  const int sndbuf = 200000;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = mailslot_folder() + "rx";
  // The copy includes the terminating null; the path must fit sun_path.
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  std::vector<uint8_t> huge(mailslot_max_message + 1, 'h');
  ASSERT_EQ(::sendto(fd, huge.data(), huge.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr),
            ssize_t(huge.size()));
  ASSERT_EQ(::sendto(fd, "ok", 2, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 2);
  ::close(fd);

  std::vector<uint8_t> m;
  EXPECT_EQ(slot.read(m), s_mailslot::e_read::too_long);
  // Reading the oversized message must not leave the buffer grown past the cap.
  EXPECT_LE(m.capacity(), mailslot_max_message);
  // Only the oversized datagram was dropped; the next one is read normally.
  ASSERT_EQ(slot.read(m), s_mailslot::e_read::message);
  EXPECT_EQ(m, (std::vector<uint8_t>{'o', 'k'}));
}
