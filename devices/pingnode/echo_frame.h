#pragma once
#include <cstddef>
#include <cstdint>

#include "devices/pingnode/command_frame.h"

// Layout of an echo frame: a header with the length L, (L - 16) / 2 sample
// words, and a 16-byte trailer; L + 8 bytes in all, little-endian.
namespace s_core::s_devices::s_ktrb_network {

constexpr size_t echo_header_size = 8;
constexpr size_t echo_trailer_size = 16;
constexpr size_t echo_length_offset = 2;
constexpr uint32_t echo_min_length = 16; // the smallest L that holds a whole trailer

// Sample word: bit 15 names the channel, bits 0..9 are the amplitude.
constexpr uint16_t echo_channel_bit = 0x8000;
constexpr uint16_t echo_amplitude_mask = 0x03FF;

// Status word bits of the trailer.
constexpr uint16_t status_trawl_link = 1u << 0;
constexpr uint16_t status_depth_invalid = 1u << 1;
constexpr uint16_t status_temperature_invalid = 1u << 2;
constexpr uint16_t status_thermistor_invalid = 1u << 3;
constexpr uint16_t status_catch_invalid = 1u << 4;
constexpr uint16_t status_trawl_fault_6 = 1u << 6;
constexpr uint16_t status_trawl_fault_7 = 1u << 7;
constexpr uint16_t status_trawl_fault_8 = 1u << 8;

struct s_echo_trailer {
  uint8_t catch_sensors = 0;     // 2 bits per sensor, sensor 1 lowest
  uint8_t sequence = 0;          // settings sequence number in force for the ping
  int16_t trawl_depth = 0;       // tenths of a metre
  int16_t trawl_temperature = 0; // tenths of a degree Celsius
  uint16_t status = 0;
  uint16_t thermistor = 0; // resistance reading of the transceiver's own sensor
  uint8_t transducer = 0;  // trawl transducer of the ping: 0 upper, 1 lower
};

// Trailer field offsets, relative to the trailer's start.
constexpr size_t trailer_catch = 0;
constexpr size_t trailer_sequence = 1;
constexpr size_t trailer_depth = 2;
constexpr size_t trailer_temperature = 4;
constexpr size_t trailer_status = 6;
constexpr size_t trailer_thermistor = 8;
constexpr size_t trailer_transducer = 10;
constexpr size_t trailer_unused = 11; // three bytes
constexpr size_t trailer_end_marker = 14;

// True for a datagram that starts an echo frame: FF FF, L, FE FE.
inline bool is_echo_header(const uint8_t* data, size_t size) {
  return size >= echo_header_size && data[0] == 0xFF && data[1] == 0xFF && data[6] == 0xFE && data[7] == 0xFE;
}

inline bool is_echo_end_marker(const uint8_t* p) {
  return p[0] == 0xFC && p[1] == 0xFD;
}

inline s_echo_trailer read_echo_trailer(const uint8_t* t) {
  s_echo_trailer r;
  r.catch_sensors = t[trailer_catch];
  r.sequence = t[trailer_sequence];
  r.trawl_depth = int16_t(get_le16(t + trailer_depth));
  r.trawl_temperature = int16_t(get_le16(t + trailer_temperature));
  r.status = get_le16(t + trailer_status);
  r.thermistor = get_le16(t + trailer_thermistor);
  r.transducer = t[trailer_transducer];
  return r;
}

} // namespace s_core::s_devices::s_ktrb_network
