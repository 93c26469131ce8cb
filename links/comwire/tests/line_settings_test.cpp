/*
 * Checks how apply_line_settings turns an s_line_settings (speed, data bits, stop-bit code, parity
 * code) into a termios and reports in an s_line_outcome which of those values it took. Every case
 * starts from cooked(), whose speed, size, parity, stop bits and local modes all differ from what
 * the settings ask. So a field the function leaves alone, or a flag it fails to clear, shows up in
 * the result. expect_raw then checks that the line ends raw whatever else was refused, while
 * hardware flow control stays as the port had it.
 */
#include <gtest/gtest.h>

#include "links/comwire/line_settings.h"

using namespace s_core::s_io;

namespace {

// What a freshly opened terminal typically starts with.
termios cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | BRKINT;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  // CS7 with odd parity at 38400 differs from every default (CS8, no parity, 4800), so the refusal
  // test can tell a kept field from a written one.
  t.c_cflag = CS7 | CRTSCTS | PARENB | PARODD;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

void expect_raw(const termios& t) {
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON | BRKINT), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u) << "hardware flow control stays as the port had it";
}

} // namespace

TEST(line_settings, nmea_defaults_give_a_raw_4800_8n1_line) {
  termios t = cooked();
  // A default-constructed s_line_settings means 4800 baud 8N1. A custom_speed of 0 means the rate
  // had a standard speed code, so the driver is not asked for it by number.
  const s_line_outcome out = apply_line_settings(s_line_settings{}, t);
  EXPECT_TRUE(out.all_applied());
  EXPECT_EQ(out.custom_speed, 0u);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
  EXPECT_EQ(cfgetispeed(&t), speed_t(B4800));
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CSTOPB), 0u);
  EXPECT_EQ(t.c_iflag & INPCK, 0u);
  expect_raw(t);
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
    // CMSPAR is already set, so the none, odd and even cases show that the function clears it and
    // does not only set it for mark and space.
    t.c_cflag |= CMSPAR; // left over from an earlier user
    s_line_settings s;
    s.parity = c.parity;
    s.databits = 7;
    s.speed = 9600;
    EXPECT_TRUE(apply_line_settings(s, t).all_applied()) << int(c.parity);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.flags) << int(c.parity);
    // Parity checking on input (INPCK) follows the code: on for every code but parity_none.
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity != parity_none) << int(c.parity);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS7));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
  }
}

// termios has no form for one and a half stop bits. That code gets CSTOPB, and two_for_one_half
// marks the substitution for that code only.
TEST(line_settings, stop_bits_one_and_a_half_become_two) {
  const struct {
    uint8_t code;
    bool two;
    bool substituted;
  } cases[] = {
      {stop_bits_one, false, false},
      {stop_bits_one_half, true, true},
      {stop_bits_two, true, false},
  };
  for (const auto& c : cases) {
    termios t = cooked();
    s_line_settings s;
    s.stopbits = c.code;
    const s_line_outcome out = apply_line_settings(s, t);
    EXPECT_TRUE(out.all_applied()) << int(c.code);
    EXPECT_EQ(out.two_for_one_half, c.substituted) << int(c.code);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two) << int(c.code);
  }
}

TEST(line_settings, a_refused_value_keeps_the_ports_own_and_the_line_is_raw_all_the_same) {
  const struct {
    const char* what;
    s_line_settings settings;
    bool s_line_outcome::*refused;
  } cases[] = {
      {"speed 0 would hang the line up", {0, 8, stop_bits_one, parity_none}, &s_line_outcome::speed},
      {"4 data bits", {4800, 4, stop_bits_one, parity_none}, &s_line_outcome::databits},
      {"9 data bits", {4800, 9, stop_bits_one, parity_none}, &s_line_outcome::databits},
      {"stop bit code 3", {4800, 8, 3, parity_none}, &s_line_outcome::stopbits},
      {"parity code 5", {4800, 8, stop_bits_one, 5}, &s_line_outcome::parity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    termios t = cooked();
    // CSTOPB is set beforehand, so only a refused stop-bit code leaves two stop bits; the other
    // cases ask for one and must clear it.
    t.c_cflag |= CSTOPB;
    const s_line_outcome out = apply_line_settings(c.settings, t);
    EXPECT_FALSE(out.*c.refused);
    for (bool s_line_outcome::*other : {&s_line_outcome::speed, &s_line_outcome::databits,
                                        &s_line_outcome::stopbits, &s_line_outcome::parity}) {
      if (other != c.refused) {
        EXPECT_TRUE(out.*other);
      }
    }
    expect_raw(t);
    // The refused value is the port's; the others are the settings'.
    const bool speed_kept = c.refused == &s_line_outcome::speed;
    // Traced for "4 data bits": the speed becomes B4800 and parity and CSTOPB are cleared, but
    // CSIZE keeps cooked's CS7. The port keeps its own value only for the field that was refused.
    EXPECT_EQ(cfgetospeed(&t), speed_kept ? speed_t(B38400) : speed_t(B4800));
    EXPECT_EQ(t.c_cflag & CSIZE, c.refused == &s_line_outcome::databits ? tcflag_t(CS7) : tcflag_t(CS8));
    // A refused parity code keeps cooked's PARENB | PARODD; every other case asks for none and
    // gets 0.
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD),
              c.refused == &s_line_outcome::parity ? tcflag_t(PARENB | PARODD) : tcflag_t(0));
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.refused == &s_line_outcome::stopbits);
  }
}

TEST(line_settings, rates_without_a_code_go_to_the_driver_by_number) {
  // 1234 is included so that any rate lacking a speed code, not only the common ones, is reported
  // in custom_speed while all_applied stays true.
  for (const uint32_t baud : {14400u, 56000u, 128000u, 256000u, 1234u}) {
    termios t = cooked();
    s_line_settings s;
    s.speed = baud;
    const s_line_outcome out = apply_line_settings(s, t);
    EXPECT_TRUE(out.all_applied()) << baud;
    EXPECT_EQ(out.custom_speed, baud);
    expect_raw(t);
  }
  for (const auto& [baud, code] : {std::pair{115200u, speed_t(B115200)}, std::pair{921600u, speed_t(B921600)},
                                   std::pair{38400u, speed_t(B38400)}}) {
    termios t = cooked();
    s_line_settings s;
    s.speed = baud;
    const s_line_outcome out = apply_line_settings(s, t);
    // Rates that have a code are set through cfsetospeed and leave custom_speed at 0, 38400
    // included, which equals cooked's own rate.
    EXPECT_EQ(out.custom_speed, 0u) << baud;
    EXPECT_EQ(cfgetospeed(&t), code);
  }
}
