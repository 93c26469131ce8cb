#pragma once
#include <gtest/gtest.h>

#include "links/comwire/s_comwire.h"
#include "tests/support/fake_serial_system.h"
#include "tests/support/one_link_hub.h"
#include "tests/support/pty_pair.h"

// The serial link "GPS" on a pseudo-terminal whose far end the test holds, as
// a receiver or a chart plotter on a serial port sees the station, and a link
// controller that hands it out.
struct s_serial_on_pty {
  s_serial_on_pty() {
    EXPECT_TRUE(pty.ok());
    system.map(L"7", pty.path());
    const s_core::s_link_entry entry{L"GPS", L"7", L"baudrate:4800;databits:8;stopbits:1;parity:0;"};
    link->configure(&entry);
  }
  ~s_serial_on_pty() { link->release(); }
  s_serial_on_pty(const s_serial_on_pty&) = delete;
  s_serial_on_pty& operator=(const s_serial_on_pty&) = delete;

  s_core::s_test::s_pty_pair pty;
  s_core::s_test::s_fake_serial_system system;
  s_core::s_io::s_comwire* link = new s_core::s_io::s_comwire(nullptr, system);
  s_core::s_test::s_one_link_hub hub{L"GPS", link};
};
