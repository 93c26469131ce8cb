#include <gtest/gtest.h>
#include <sys/wait.h>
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

TEST_F(interlock, start_passes_after_the_holder_crashed) {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(check_start(e_program::display).may_start ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(check_start(e_program::configurator).may_start);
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
