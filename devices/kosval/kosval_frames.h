#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "shared/fourcc.h"
#include "shared/s_data_sounder.h"

// The frames exchanged with the integrated-bridge system: a 32-bit type, a
// 32-bit size field and the payload, little-endian, one frame per link
// write or delivery. The type's four letters go out last letter first.
namespace s_core::s_devices::s_kosval {

constexpr uint32_t frame_navigation = fourcc("SDN1");
constexpr uint32_t frame_sounder = fourcc("SDT1");
constexpr uint32_t frame_state = fourcc("SCBD");
constexpr uint32_t frame_mark = fourcc("RSUP");
constexpr uint32_t frame_palette = fourcc("APLT");
constexpr uint32_t frame_palette_request = fourcc("RPLT");

constexpr uint32_t header_size = 8;
// The size fields of the two frames the bridge sends.
constexpr uint32_t palette_size_field = 4;
constexpr uint32_t palette_request_size_field = 1;
// Day, dusk, night and night inverse.
constexpr uint8_t palette_count = 4;

// Mask bits of the navigation block.
namespace nav_bit {
constexpr uint8_t time = 1 << 0, date = 1 << 1, position = 1 << 2, speed = 1 << 3, heading = 1 << 4;
} // namespace nav_bit
// Channel mask of the sounder block.
namespace channel_bit {
constexpr uint8_t sounder = 1 << 0, trawl = 1 << 1;
} // namespace channel_bit
namespace sounder_bit {
constexpr uint8_t depth = 1 << 0, thermistor_temperature = 1 << 1, nmea_temperature = 1 << 2;
} // namespace sounder_bit
namespace trawl_bit {
constexpr uint8_t depth = 1 << 0, sensor_depth = 1 << 1, temperature = 1 << 3, catch_sensors = 1 << 4;
} // namespace trawl_bit
// Set on the navigation, sounder and trawl masks while the station replays.
constexpr uint8_t replayed_bit = 1 << 7;

// "SDN1": ship data.
struct s_nav_block {
  uint8_t mask = 0;
  uint8_t hour = 0, minute = 0, second = 0;
  uint8_t day = 0, month = 0, year = 0; // year of the century
  double latitude = 0, longitude = 0;   // degrees
  double speed = 0;                     // knots
  double heading = 0;                   // degrees
};

// "SDT1": sounder and trawl data.
struct s_sounder_block {
  uint8_t channel_mask = 0;
  uint8_t sounder_mask = 0;
  double depth = 0;             // metres
  double water_temperature = 0; // degrees Celsius
  uint8_t trawl_mask = 0;
  double trawl_depth = 0;
  double trawl_sensor_depth = 0;
  double trawl_temperature = 0;
  uint32_t catch_sensors[4] = {};
};

// "SCBD": whether this station replays a record, and the send gate.
struct s_state_block {
  uint32_t playback = 1;
  uint8_t send_gate = 0;
};

// One frame as it goes out: at most the sounder block's 128 bytes.
struct s_frame {
  static constexpr uint32_t capacity = 128;
  std::array<uint8_t, capacity> bytes{};
  uint32_t size = 0;
};

s_frame navigation_frame(const s_nav_block& block);
s_frame sounder_frame(const s_sounder_block& block);
s_frame state_frame(const s_state_block& block);
// The echo point's depth, position, time and date, and whether the mark
// was made on a trawl panel.
s_frame mark_frame(const s_data::s_request_set_point_struct& mark);
s_frame palette_frame(uint8_t palette);
s_frame palette_request_frame();

// What one delivery from the bridge holds.
enum class e_incoming : uint8_t {
  palette_request, // "RPLT": the bridge asks for the palette
  palette,         // "APLT": the bridge sets the palette
  header_cut,      // shorter than a header
  body_cut,        // shorter than its size field says
  palette_out_of_range,
  unknown, // another type, or a size field the type does not have
};

struct s_incoming {
  e_incoming kind = e_incoming::header_cut;
  uint32_t type = 0;
  uint32_t size_field = 0;
  uint8_t palette = 0;
};

// Reads a delivery as one frame; nothing is reassembled. Trusts nothing of
// it: the size field is checked against the bytes there are.
s_incoming read_frame(const uint8_t* data, size_t size);

} // namespace s_core::s_devices::s_kosval
