#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <filesystem>
#include <fstream>

#include "links/comwire/serial_port.h"
#include "tests/support/pty_pair.h"

using namespace s_core::s_io;
using s_core::s_test::s_pty_pair;

namespace {

int exclusive_state(int fd) {
  int state = -1;
  return ::ioctl(fd, TIOCGEXCL, &state) == 0 ? state : -1;
}

} // namespace

TEST(serial_port, holds_the_device_exclusively_while_open) {
  s_pty_pair pty;
  ASSERT_TRUE(pty.ok());
  s_serial_port port;
  ASSERT_TRUE(port.open(pty.path(), true));
  EXPECT_EQ(exclusive_state(port.fd()), 1);
  port.close();
  EXPECT_EQ(port.fd(), -1);
  // The pseudo-terminal outlives our descriptor; the next user may open it.
  s_serial_port again;
  ASSERT_TRUE(again.open(pty.path(), false));
  EXPECT_EQ(exclusive_state(again.fd()), 1);
}

TEST(serial_port, refuses_missing_nodes_and_files_that_are_not_terminals) {
  s_serial_port port;
  EXPECT_FALSE(port.open("/dev/ttyS-none", true));
  const auto file = std::filesystem::temp_directory_path() / "kvr-serial-port-test";
  std::ofstream(file) << "x";
  EXPECT_FALSE(port.open(file.string(), true));
  EXPECT_EQ(port.fd(), -1);
  std::filesystem::remove(file);
}

TEST(serial_port, configure_writes_the_line_settings_to_the_device) {
  s_pty_pair pty;
  ASSERT_TRUE(pty.ok());
  s_serial_port port;
  ASSERT_TRUE(port.open(pty.path(), true));
  s_line_settings s;
  s.speed = 19200;
  s.parity = parity_space;
  s.stopbits = stop_bits_one_half;
  EXPECT_EQ(port.configure(s, system_serial_ports()), e_line_result::applied_two_stop_bits);
  termios t{};
  ASSERT_EQ(::tcgetattr(port.fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
  // A pseudo-terminal keeps no parity switch; the rest shows.
  EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR | CSTOPB), tcflag_t(CMSPAR | CSTOPB));
  EXPECT_EQ(t.c_lflag & ICANON, 0u);

  s.speed = 12345;
  EXPECT_EQ(port.configure(s, system_serial_ports()), e_line_result::refused);
  ASSERT_EQ(::tcgetattr(port.fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
}
