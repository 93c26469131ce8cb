/*
 * Checks the port-number mapping both ways: 1–99 go to /dev/ttyS(n−1), 100–199 to
 * /dev/ttyUSB(n−100) and 200–299 to /dev/ttyACM(n−200). Port texts that are not plain in-range
 * numbers are refused without touching the output path, and device nodes outside the mapping are
 * refused too.
 */
#include <gtest/gtest.h>

#include "links/comwire/port_names.h"

using namespace s_core::s_io;

TEST(port_names, numbers_map_to_device_nodes_and_back) {
  const struct {
    const wchar_t* port;
    const char* path;
  } cases[] = {
      {L"1", "/dev/ttyS0"},     {L"3", "/dev/ttyS2"},      {L"10", "/dev/ttyS9"},
      {L"99", "/dev/ttyS98"},   {L"100", "/dev/ttyUSB0"},  {L"199", "/dev/ttyUSB99"},
      {L"200", "/dev/ttyACM0"}, {L"215", "/dev/ttyACM15"}, {L"299", "/dev/ttyACM99"},
  };
  for (const auto& c : cases) {
    std::string path;
    ASSERT_TRUE(serial_device_path(c.port, path)) << c.path;
    EXPECT_EQ(path, c.path);
    unsigned number = 0;
    ASSERT_TRUE(serial_port_number(c.path, number)) << c.path;
    // Comparing the text of the number back to the port text makes the round trip exact, so "3"
    // must come back as 3 and not as a padded form.
    EXPECT_EQ(std::to_wstring(number), c.port);
  }
}

TEST(port_names, texts_that_are_not_plain_port_numbers_are_refused) {
  for (const wchar_t* port : {L"", L"0", L"300", L"1000", L"03", L"+3", L"-3", L" 3", L"3 ", L"COM3", L"3a",
                              L"/dev/ttyS0", L"../../etc/passwd", L"99999999999999999999"}) {
    std::string path = "unchanged";
    EXPECT_FALSE(serial_device_path(port, path)) << std::wstring(port).size();
    // A refused text leaves the output string as it was.
    EXPECT_EQ(path, "unchanged");
  }
}

TEST(port_names, nodes_outside_the_mapping_have_no_number) {
  // ttyS99 would be port 100, which belongs to the USB range. ttyUSB100 would be 200, and ttyS01
  // has a leading zero, so each is refused.
  for (const char* node : {"/dev/tty1", "/dev/ttyS99", "/dev/ttyS", "/dev/ttyS01", "/dev/ttyUSB100",
                           "/dev/ttyAMA0", "/dev/pts/3", "/dev/ttyACMx", "ttyS0"}) {
    unsigned number = 7;
    EXPECT_FALSE(serial_port_number(node, number)) << node;
  }
}
