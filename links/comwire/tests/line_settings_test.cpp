#include <gtest/gtest.h>

#include <cstring>

#include "links/comwire/line_settings.h"

using namespace s_core::s_io;

namespace {

// What a freshly opened terminal typically starts with.
termios cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | BRKINT;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  t.c_cflag = CS7 | CREAD | CRTSCTS;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

} // namespace

TEST(line_settings, nmea_defaults_give_a_raw_4800_8n1_line) {
  termios t = cooked();
  ASSERT_EQ(apply_line_settings(s_line_settings{}, t), e_line_result::applied);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
  EXPECT_EQ(cfgetispeed(&t), speed_t(B4800));
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_iflag & (INPCK | ICRNL | IXON), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u) << "hardware flow control stays as the port had it";
}

TEST(line_settings, each_parity_code_sets_its_flags_and_parity_checking) {
  const struct {
    uint8_t parity;
    tcflag_t flags; // of PARENB | PARODD | CMSPAR
  } cases[] = {
      {parity_none, 0},
      {parity_odd, PARENB | PARODD},
      {parity_even, PARENB},
      {parity_mark, PARENB | PARODD | CMSPAR},
      {parity_space, PARENB | CMSPAR},
  };
  for (const auto& c : cases) {
    termios t = cooked();
    t.c_cflag |= PARODD | CMSPAR; // left over from an earlier user
    s_line_settings s;
    s.parity = c.parity;
    s.databits = 7;
    s.speed = 9600;
    ASSERT_EQ(apply_line_settings(s, t), e_line_result::applied) << int(c.parity);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.flags) << int(c.parity);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity != parity_none) << int(c.parity);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS7));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
  }
}

TEST(line_settings, stop_bits_one_and_a_half_become_two) {
  const struct {
    uint8_t code;
    bool two;
    e_line_result result;
  } cases[] = {
      {stop_bits_one, false, e_line_result::applied},
      {stop_bits_one_half, true, e_line_result::applied_two_stop_bits},
      {stop_bits_two, true, e_line_result::applied},
  };
  for (const auto& c : cases) {
    termios t = cooked();
    s_line_settings s;
    s.stopbits = c.code;
    EXPECT_EQ(apply_line_settings(s, t), c.result) << int(c.code);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two) << int(c.code);
  }
}

TEST(line_settings, values_without_a_line_form_leave_the_port_as_it_was) {
  s_line_settings speed, size_low, size_high, stop, parity, zero;
  speed.speed = 1234;
  zero.speed = 0; // would hang the line up
  size_low.databits = 4;
  size_high.databits = 9;
  stop.stopbits = 3;
  parity.parity = 5;
  for (const auto& s : {speed, zero, size_low, size_high, stop, parity}) {
    termios t = cooked();
    const termios before = t;
    EXPECT_EQ(apply_line_settings(s, t), e_line_result::refused);
    EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
  }
}

TEST(line_settings, high_speeds_have_their_codes) {
  for (const auto& [baud, code] : {std::pair{115200u, speed_t(B115200)}, std::pair{921600u, speed_t(B921600)},
                                   std::pair{38400u, speed_t(B38400)}}) {
    termios t = cooked();
    s_line_settings s;
    s.speed = baud;
    ASSERT_EQ(apply_line_settings(s, t), e_line_result::applied);
    EXPECT_EQ(cfgetospeed(&t), code);
  }
}
