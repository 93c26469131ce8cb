#include <gtest/gtest.h>

#include "links/comwire/tty_devices.h"

using namespace s_core::s_io;

TEST(tty_devices, present_ports_once_each_in_ascending_number) {
  const std::vector<s_tty_device> devices = {
      {"/dev/ttyUSB0", true}, // 100
      {"/dev/ttyS9", true},   // 10
      {"/dev/tty1", true},    // a console, not a port
      {"/dev/ttyS2", false},  // placeholder line without hardware
      {"/dev/ttyS8", true},   // 9
      {"/dev/ttyACM3", true}, // 203
      {"/dev/ttyS9", true},   // reported twice
      {"/dev/ttyAMA0", true}, // outside the mapping
      {"/dev/ttyS0", true},   // 1
  };
  EXPECT_EQ(present_ports(devices), (std::vector<std::wstring>{L"1", L"9", L"10", L"100", L"203"}));
  EXPECT_TRUE(present_ports({}).empty());
}
