#pragma once
#include <cstddef>
#include <cstdint>

// Where things are in a tape file of the KTRB line (little-endian). A tape
// is a 20-byte header and frames from offset 20; a frame is a 36-byte
// header, the echo data (one byte a sample), a 20-byte sensor block, the
// 40-byte navigation block when the frame flags say so, and 4 bytes nobody
// reads.
namespace s_core::s_ktrb_tape {

constexpr size_t header_size = 20;
constexpr char magic[] = "ECHO_TAPE"; // the first nine bytes
constexpr size_t magic_size = 9;
constexpr size_t marker_at = 10; // 0x40, the line's version mark
constexpr uint8_t marker = 0x40;
constexpr size_t date_at = 11;  // three bytes, printed in this order
constexpr size_t start_at = 14; // hour, minute, second
constexpr size_t stop_at = 17;

constexpr size_t frame_head_size = 36;
constexpr size_t sensor_size = 20;
constexpr size_t navigation_size = 40;
constexpr size_t frame_tail_size = 4;
// A frame without echo data and without a navigation block.
constexpr uint64_t frame_overhead = frame_head_size + sensor_size + frame_tail_size;

// Frame header.
namespace head {
constexpr size_t mode = 1; // 0 channel 0 only, 1 channel 1 only, 2 both
constexpr size_t data_size = 4;
constexpr size_t skip_range = 9; // skipped with channel 0's range before channel 1's data in mode 2
constexpr size_t flags = 34;     // bit 0: a navigation block follows the sensor block
constexpr size_t trawl_indicator = 35;
// Per channel: range index, settings 3, 2, 1 and the flag, start.
struct s_channel_at {
  size_t range, setting3, setting2, setting1, flag, start;
};
constexpr s_channel_at channel[2] = {{8, 11, 12, 13, 14, 16}, {20, 23, 24, 25, 26, 28}};
} // namespace head

constexpr uint8_t flag_navigation = 0x01;

// Sensor block.
namespace sensor {
constexpr size_t trawl_depth = 0; // int16, tenths
constexpr size_t trawl_temperature = 2;
constexpr size_t water_temperature = 4;
constexpr size_t catches = 10;
constexpr size_t flags = 13;
constexpr size_t trawl_echo = 14;
constexpr uint8_t no_trawl_depth = 0x02;
constexpr uint8_t no_water_temperature = 0x08;
} // namespace sensor

// Navigation block.
namespace navigation {
constexpr size_t latitude = 0; // doubles, degrees
constexpr size_t longitude = 8;
constexpr size_t course = 16;
constexpr size_t speed = 24;
constexpr size_t time = 32; // hour, minute, second
constexpr size_t date = 35; // day, month, year of the century
} // namespace navigation

// Range of a range index in metres; an index of 10 or more makes a frame
// unreadable.
constexpr uint8_t range_count = 10;
constexpr uint16_t ranges[range_count] = {5, 10, 20, 40, 80, 100, 200, 400, 800, 1000};
// Samples a metre of range stands for.
constexpr uint32_t samples_per_metre = 50;

// The one restore row of every line a tape gives: 200000 samples of two
// cells each. A line never has more samples than the row covers.
constexpr uint32_t line_sample_limit = 200000;
constexpr uint16_t line_sample_step = 2;

// The most echo data a frame's lines can use: channel 1's data in mode 2
// starts behind two ranges and runs for a third.
constexpr uint32_t echo_bytes_used = 3u * 1000u * samples_per_metre;

} // namespace s_core::s_ktrb_tape
