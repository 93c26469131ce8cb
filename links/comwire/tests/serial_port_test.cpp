#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <filesystem>
#include <fstream>

#include "links/comwire/custom_speed.h"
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
  // A second open fails, also for root, which the terminal's flag lets pass;
  // and failing, it leaves the holder's flag alone.
  s_serial_port second;
  EXPECT_FALSE(second.open(pty.path(), true));
  EXPECT_EQ(second.fd(), -1);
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
  s_line_outcome out;
  ASSERT_TRUE(port.configure(s, system_serial_ports(), out));
  EXPECT_TRUE(out.all_applied());
  EXPECT_TRUE(out.two_for_one_half);
  termios t{};
  ASSERT_EQ(::tcgetattr(port.fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
  // A pseudo-terminal keeps no parity switch; the rest shows.
  EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR | CSTOPB), tcflag_t(CMSPAR | CSTOPB));
  EXPECT_EQ(t.c_lflag & ICANON, 0u);

  // A rate without a code is set by number; a refused value keeps the
  // port's own while the rest is written.
  s.speed = 14400;
  s.databits = 9;
  s.parity = parity_none;
  ASSERT_TRUE(port.configure(s, system_serial_ports(), out));
  EXPECT_TRUE(out.speed);
  EXPECT_FALSE(out.databits);
  uint32_t baud = 0;
  ASSERT_TRUE(read_speed(port.fd(), baud));
  EXPECT_EQ(baud, 14400u);
}
