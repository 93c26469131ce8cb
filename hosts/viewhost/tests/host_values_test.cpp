// What the hosts hand the application of a mouse message, and where they
// keep their logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "hosts/viewhost/host_folders.h"
#include "hosts/viewhost/mouse_keys.h"

using namespace s_core::s_viewhost;

namespace {

// Each key flag alone maps to one bit, from left at 0x1 to aux2 at 0x40, and all seven together
// make 0x7F.
TEST(host_values, mouse_keys_are_the_original_flags) {
  struct s_case {
    s_mouse_state state;
    unsigned keys;
  };
  const s_case cases[] = {
      {{}, 0},
      {{.left = true}, 0x1},
      {{.right = true}, 0x2},
      {{.shift = true}, 0x4},
      {{.control = true}, 0x8},
      {{.middle = true}, 0x10},
      {{.aux1 = true}, 0x20},
      {{.aux2 = true}, 0x40},
      {{.left = true,
        .right = true,
        .middle = true,
        .aux1 = true,
        .aux2 = true,
        .shift = true,
        .control = true},
       0x7F},
  };
  for (const s_case& c : cases)
    EXPECT_EQ(mouse_keys(c.state), c.keys) << c.keys;
}

// The rotation is clamped to the signed 16-bit range and returned as that word's unsigned form:
// -120 gives 65536 - 120 = 0xFF88, and 40000 clamps to 0x7FFF.
TEST(host_values, wheel_delta_is_a_signed_16_bit_word) {
  struct s_case {
    int rotation;
    int delta;
  };
  const s_case cases[] = {
      {120, 120}, {-120, 0xFF88}, {0, 0}, {-240, 0xFF10}, {40000, 0x7FFF}, {-40000, 0x8000},
  };
  for (const s_case& c : cases) {
    // Reading the word back as int16_t gives the clamped rotation, so -120 comes back as -120.
    EXPECT_EQ(wheel_delta(c.rotation), c.delta) << c.rotation;
    // As the panels read it back.
    EXPECT_EQ(int16_t(uint16_t(wheel_delta(c.rotation))), std::clamp(c.rotation, -32768, 32767));
  }
}

// With a 640x480 client area, x from 0 to 640 and y from 0 to 480 count as inside, so 640,480 is
// inside while 641 or -1 on either axis is outside.
TEST(host_values, right_and_bottom_edges_are_inside_the_client_area) {
  struct s_case {
    int x, y;
    bool outside;
  };
  const s_case cases[] = {
      {0, 0, false},  {640, 480, false}, {639, 479, false}, {-1, 10, true},
      {10, -1, true}, {641, 10, true},   {10, 481, true},   {-5, -5, true},
  };
  for (const s_case& c : cases)
    EXPECT_EQ(is_outside_client(c.x, c.y, 640, 480), c.outside) << c.x << "," << c.y;
}

// The log goes in a Logs folder beside the module folder's last part, with or without a trailing
// separator; backslashes come out as forward slashes, and a module folder at the root gives /Logs.
TEST(host_values, the_log_lies_beside_the_program_folder) {
  struct s_case {
    const wchar_t* module_folder;
    const wchar_t* log;
  };
  const s_case cases[] = {
      {L"/opt/kvr700/bin/", L"/opt/kvr700/Logs/sounder.log"},
      // Not only a folder of three letters.
      {L"/opt/kvr700/programs/", L"/opt/kvr700/Logs/sounder.log"},
      {L"/opt/kvr700/bin", L"/opt/kvr700/Logs/sounder.log"},
      {L"/bin/", L"/Logs/sounder.log"},
      {L"C:\\Sounder\\Bin\\", L"C:/Sounder/Logs/sounder.log"},
  };
  for (const s_case& c : cases)
    EXPECT_EQ(host_log_file(c.module_folder, L"sounder.log"), c.log) << c.module_folder;
}

} // namespace
