#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Synthetic tape files of the KTRB sounder line, written field by field from
// the format's layout, for the tape reader's and the tape player's tests and
// the fuzzer's seeds. Every field the reader takes can be chosen; the bytes
// it does not read are filled with 0xA5, so a reader that looks at them
// shows up.
namespace s_core::s_test {

// One channel's part of a frame header.
struct s_tape_channel {
  uint8_t range_index = 0; // into {5, 10, 20, 40, 80, 100, 200, 400, 800, 1000}
  uint16_t start = 0;      // in range steps of 50 samples
  uint8_t setting1 = 0;
  uint8_t setting2 = 0;
  uint8_t setting3 = 0;
  uint8_t flag = 0;
};

// The 20-byte sensor block; values are tenths.
struct s_tape_sensors {
  int16_t trawl_depth = 0;
  int16_t trawl_temperature = 0;
  int16_t water_temperature = 0;
  uint8_t catches = 0; // four 2-bit states, bits 0-1 first
  uint8_t flags = 0;   // bit 1: no trawl depth; bit 3: no own water temperature
  uint8_t trawl_echo = 0;
};

// The 40-byte navigation block.
struct s_tape_navigation {
  double latitude = 0;
  double longitude = 0;
  double course = 0;
  double speed = 0;
  uint8_t hour = 0, minute = 0, second = 0;
  uint8_t day = 0, month = 0, year = 0;
};

struct s_tape_frame {
  uint8_t mode = 0;       // 0 channel 0, 1 channel 1, 2 both
  uint8_t skip_index = 0; // byte 9: the range skipped before channel 1's data in mode 2
  s_tape_channel channel[2];
  uint8_t trawl_indicator = 0; // 1 to 4: a trawl channel
  std::vector<uint8_t> data;   // the echo data
  // The size the header states, when it is not the size of `data` (a
  // damaged frame).
  std::optional<uint32_t> stated_size;
  s_tape_sensors sensors;
  std::optional<s_tape_navigation> navigation;
};

struct s_tape {
  uint8_t marker = 0x40; // byte 10
  uint8_t date[3] = {4, 3, 26};
  uint8_t start[3] = {5, 6, 7};
  uint8_t stop[3] = {6, 7, 8};
  std::vector<s_tape_frame> frames;
};

// The range in metres of a range index.
uint16_t tape_range(uint8_t index);

// Echo data that just fills what the frame's mode and ranges need, each
// byte seed + its position (wrapping).
std::vector<uint8_t> tape_echo_data(const s_tape_frame& frame, uint8_t seed);

// Where frame i starts in write_tape's output.
uint64_t tape_frame_offset(const s_tape& tape, size_t i);

std::vector<uint8_t> write_tape(const s_tape& tape);
void write_tape_file(const std::filesystem::path& path, const s_tape& tape);

} // namespace s_core::s_test
