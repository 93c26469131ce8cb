/*
 * Exercises the shared ring end to end under names unique to this process: the mode and size of
 * its shared-memory object, refusal of one others may write, clearing when the other side
 * attaches, the event staying at 1 however many puts, order across a fork, and survival of a mutex
 * holder that died. TearDown unlinks the mapping, its "mutex" mapping and its "_Event" semaphore,
 * so each test starts from nothing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "links/tapwire/shared_ring.h"

using namespace s_core::s_io;

namespace {

// Names of this test run only; everything is removed again at the end.
class shared_ring : public testing::Test {
protected:
  void TearDown() override {
    ::shm_unlink(("/" + m_name).c_str());
    ::shm_unlink(("/mutex" + m_name).c_str());
    ::sem_unlink(("/" + m_name + "_Event").c_str());
  }
  static std::string text_of(s_shared_ring& r) {
    uint8_t buf[300];
    // The length counts the message's zero byte, so a text ends in '\0', and an empty ring gives
    // "".
    return std::string(reinterpret_cast<char*>(buf), r.get_message(buf, sizeof buf));
  }
  int event_value() {
    // Opened without O_CREAT, so a missing event reads as -1 rather than as an unset 0.
    sem_t* sem = ::sem_open(("/" + m_name + "_Event").c_str(), 0);
    int value = -1;
    if (sem != SEM_FAILED) {
      ::sem_getvalue(sem, &value);
      ::sem_close(sem);
    }
    return value;
  }
  // Waits for a forked child and gives its exit code.
  static int exit_code(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string m_name = "kvrtest_" + std::to_string(::getpid()) + "_ring";
};

} // namespace

TEST_F(shared_ring, objects_are_private_and_a_foreign_one_is_refused) {
  s_shared_ring r;
  ASSERT_TRUE(r.attach(m_name));
  struct stat st {};
  ASSERT_EQ(::stat(("/dev/shm/" + m_name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 4096);
  r.detach();

  // A mapping others may write could hold anything: it is not used.
  ::shm_unlink(("/" + m_name).c_str());
  // Recreated with mode 0666, so attach meets a mapping that others may write.
  const int fd = ::shm_open(("/" + m_name).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fchmod(fd, 0666), 0);
  ::close(fd);
  EXPECT_FALSE(r.attach(m_name));
  EXPECT_EQ(r.error(), EACCES);
  EXPECT_FALSE(r.put_message("x", 1));
}

TEST_F(shared_ring, attaching_empties_the_ring_and_a_put_sets_the_event) {
  s_shared_ring a, b;
  ASSERT_TRUE(a.attach(m_name));
  EXPECT_EQ(event_value(), 0);
  ASSERT_TRUE(a.put_message("old", 3));
  ASSERT_TRUE(b.attach(m_name)); // the other side attaching clears what waited
  EXPECT_EQ(text_of(a), "");
  ASSERT_TRUE(b.put_message("one", 3));
  ASSERT_TRUE(b.put_message("two", 3));
  // Two puts leave the event at 1, not 2, because set only posts an event that is unset.
  EXPECT_EQ(event_value(), 1);
  EXPECT_EQ(text_of(a), std::string("one", 4));
  EXPECT_EQ(text_of(a), std::string("two", 4));
}

TEST_F(shared_ring, messages_cross_between_processes_in_order) {
  s_shared_ring reader;
  ASSERT_TRUE(reader.attach(m_name));
  const pid_t child = ::fork();
  if (child == 0) {
    s_shared_ring writer;
    bool ok = writer.attach(m_name);
    for (const char* m : {"$SDDPT,1", "$SDDPT,2", "$SDDPT,3"})
      ok = ok && writer.put_message(m, 8);
    ::_exit(ok ? 0 : 1);
  }
  // Waiting for the child first puts all three messages in the ring before any read.
  ASSERT_EQ(exit_code(child), 0);
  EXPECT_EQ(text_of(reader), std::string("$SDDPT,1", 9));
  EXPECT_EQ(text_of(reader), std::string("$SDDPT,2", 9));
  EXPECT_EQ(text_of(reader), std::string("$SDDPT,3", 9));
  EXPECT_EQ(text_of(reader), "");
}

TEST_F(shared_ring, a_holder_that_dies_does_not_lock_the_ring_for_good) {
  s_shared_ring r;
  ASSERT_TRUE(r.attach(m_name));
  const pid_t child = ::fork();
  if (child == 0) {
    s_shm_mutex m;
    ::_exit(m.open("mutex" + m_name) && m.lock(1000) == 0 ? 0 : 1); // dies holding it
  }
  ASSERT_EQ(exit_code(child), 0);
  // This succeeds only once the ring's mutex is taken, even though the child died holding it.
  ASSERT_TRUE(r.put_message("after", 5));
  EXPECT_EQ(text_of(r), std::string("after", 6));
}
