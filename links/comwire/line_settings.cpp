/*
 * Turns the configured line settings into termios flags for a raw byte stream. Each setting maps
 * through a table or switch, and one that maps to nothing is reported refused in the outcome while
 * the port keeps its earlier value. A speed with no code gets no code and is handed back in the
 * outcome, to be set by number once the termios structure is written.
 */
#include "links/comwire/line_settings.h"

namespace s_core::s_io {
namespace {

struct s_speed {
  uint32_t baud;
  speed_t code;
};

constexpr s_speed speeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool speed_code(uint32_t baud, speed_t& code) {
  for (const auto& s : speeds) {
    if (s.baud == baud) {
      code = s.code;
      return true;
    }
  }
  return false;
}

bool size_code(uint8_t databits, tcflag_t& code) {
  switch (databits) {
  case 5: code = CS5; return true;
  case 6: code = CS6; return true;
  case 7: code = CS7; return true;
  case 8: code = CS8; return true;
  default: return false;
  }
}

bool parity_flags(uint8_t parity, tcflag_t& flags) {
  switch (parity) {
  case parity_none: flags = 0; return true;
  case parity_odd: flags = PARENB | PARODD; return true;
  case parity_even: flags = PARENB; return true;
  case parity_mark: flags = PARENB | PARODD | CMSPAR; return true;
  case parity_space: flags = PARENB | CMSPAR; return true;
  default: return false;
  }
}

} // namespace

s_line_outcome apply_line_settings(const s_line_settings& settings, termios& tio) {
  s_line_outcome out;
  // Taken before cfmakeraw, which forces CS8 and clears PARENB, so that a refused size or parity
  // can be put back as the port had it.
  const tcflag_t kept_size = tio.c_cflag & CSIZE;
  const tcflag_t kept_parity = tio.c_cflag & (PARENB | PARODD | CMSPAR);
  const tcflag_t kept_check = tio.c_iflag & INPCK;

  // Raw bytes in any case: a fresh tty starts with line editing, echo and
  // XON/XOFF on, which would change and echo what the instrument sends.
  // cfmakeraw leaves RTS/CTS flow control as it is.
  cfmakeraw(&tio);
  tio.c_cflag |= CREAD | CLOCAL;

  tcflag_t size;
  out.databits = size_code(settings.databits, size);
  // Example: databits 9 has no CSx code, so out.databits is false and the size read before
  // cfmakeraw is restored.
  tio.c_cflag = (tio.c_cflag & ~CSIZE) | (out.databits ? size : kept_size);

  tcflag_t parity;
  out.parity = parity_flags(settings.parity, parity);
  tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  tio.c_iflag &= ~INPCK;
  if (out.parity) {
    tio.c_cflag |= parity;
    // parity_none maps to flags 0, so a successful none leaves INPCK cleared.
    if (settings.parity != parity_none)
      tio.c_iflag |= INPCK;
  } else {
    tio.c_cflag |= kept_parity;
    tio.c_iflag |= kept_check;
  }

  // Values above two are refused and CSTOPB stays as it was, since cfmakeraw does not touch it;
  // 1.5 sets CSTOPB like two.
  out.stopbits = settings.stopbits <= stop_bits_two;
  if (out.stopbits) {
    tio.c_cflag &= ~CSTOPB;
    if (settings.stopbits != stop_bits_one)
      tio.c_cflag |= CSTOPB;
    out.two_for_one_half = settings.stopbits == stop_bits_one_half;
  }

  // Speed 0 would hang the line up. A rate without a code goes to the
  // driver by number afterwards.
  speed_t code;
  out.speed = settings.speed != 0;
  // Example: 14400 is not in the table, so the termios speed is left unchanged and custom_speed
  // becomes 14400.
  if (out.speed && speed_code(settings.speed, code)) {
    cfsetispeed(&tio, code);
    cfsetospeed(&tio, code);
  } else if (out.speed) {
    out.custom_speed = settings.speed;
  }
  return out;
}

} // namespace s_core::s_io
