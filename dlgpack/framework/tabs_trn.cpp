/*
 * Writes each byte of a serial number in at least two decimal digits, lowest byte first.
 */
#include "dlgpack/framework/tabs_trn.h"

#include "platform/wformat.h"

namespace s_core::s_dlgpack {

std::wstring serial_text(uint32_t serial) {
  return s_platform::format_wide(32, L"%.2d%.2d%.2d%.2d", int(serial & 0xff), int((serial >> 8) & 0xff),
                                 int((serial >> 16) & 0xff), int(serial >> 24));
}

} // namespace s_core::s_dlgpack
