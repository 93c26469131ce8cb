#include <gtest/gtest.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "hosts/interlock/instance_check.h"
#include "shared/fourcc.h"

using namespace s_core;
using namespace s_core::s_interlock;
namespace fs = std::filesystem;

namespace {
class interlock : public testing::Test {
protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("kvr-interlock-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};
}  // namespace

TEST_F(interlock, each_program_refuses_the_other_and_a_second_copy) {
  struct row {
    e_program running;
    e_program starting;
    const wchar_t* message;
  };
  const row rows[] = {
      {e_program::display, e_program::display, L"Sounder application already runned!"},
      {e_program::display, e_program::configurator,
       L"Sounder application runned!\nYou should exit from Sounder application!"},
      {e_program::configurator, e_program::display,
       L"Verader adudidodudor runned!\nYou should exit from Verader adudidodudor!"},
      {e_program::configurator, e_program::configurator, L"Verader adudidodudor already runned!"},
  };
  for (const auto& r : rows) {
    s_start_check first = check_start(r.running);
    ASSERT_TRUE(first.may_start);
    s_start_check second = check_start(r.starting);
    EXPECT_FALSE(second.may_start);
    EXPECT_EQ(second.message, r.message);
    EXPECT_EQ(second.slot, nullptr);
  }
}

TEST_F(interlock, a_name_held_by_another_process_is_seen_until_it_is_killed) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const s_start_check held = check_start(e_program::display);
    const bool ok = held.may_start;
    (void)!::write(ready[1], &ok, 1);
    ::pause();  // holds the slot until killed
    ::_exit(0);
  }
  bool ok = false;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(instance_mailslot_exists(main_slot_name));
  EXPECT_FALSE(check_start(e_program::configurator).may_start);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(instance_mailslot_exists(main_slot_name));
  EXPECT_TRUE(check_start(e_program::configurator).may_start);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(interlock, a_taken_name_reports_ccra_with_the_system_error) {
  auto held = create_instance_mailslot(main_slot_name, nullptr);
  ASSERT_NE(held, nullptr);
  s_result r;
  EXPECT_EQ(create_instance_mailslot(main_slot_name, &r), nullptr);
  EXPECT_EQ(r.code, fourcc("CCRA"));
  EXPECT_EQ(r.detail, EADDRINUSE);
  EXPECT_EQ(int32_t(fourcc("CCRA")), 1128485441);
}
