#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The "ridivi" frame every shared packet travels in, over the group and over
// TCP: a 16-byte header and the payload in its archive form. Little-endian:
//   0  u8   version, 1
//   1  u8   XOR of all payload bytes
//   2  u16  reserved, 0 (ignored when read)
//   4  u32  packet type (so "POS1" travels as '1' 'S' 'O' 'P')
//   8  u32  payload size, 1 to 100000
//   12 u32  reserved, 0
namespace s_core::s_devices {

inline constexpr uint8_t ridivi_version = 1;
inline constexpr size_t ridivi_header_size = 16;
inline constexpr uint32_t ridivi_max_payload = 100000;

struct s_ridivi_header {
  uint8_t version = ridivi_version;
  uint8_t checksum = 0;
  uint32_t type = 0;
  uint32_t size = 0; // payload bytes
};

void encode_ridivi_header(const s_ridivi_header& header, uint8_t* out);
s_ridivi_header decode_ridivi_header(const uint8_t* in);

uint8_t ridivi_checksum(std::span<const uint8_t> payload);

// What a header says is wrong with it, in the order it is tested.
enum class e_ridivi_fault : uint8_t { none, version, empty, too_large };
e_ridivi_fault ridivi_header_fault(const s_ridivi_header& header);
// Every writer writes the reserved bytes of a header as 0.
bool ridivi_reserved_clear(const uint8_t* header);

// Whether a datagram is one whole frame as a writer makes it: a sound header
// whose size is the rest of the datagram, and the payload's checksum. Its
// type in `type`. Junk, or a piece of a longer frame, is not.
bool is_whole_ridivi_frame(std::span<const uint8_t> datagram, uint32_t& type);

// Whether a datagram begins a frame of an echo line longer than itself, with
// a header as a writer writes it: the first piece of a line cut for the
// group (its checksum is told only by the whole frame).
bool begins_ridivi_echo_line(std::span<const uint8_t> datagram);

// The server's announce: 0xFF 0xFF "KVR-700", recognised only whole.
inline constexpr std::array<uint8_t, 9> ridivi_announce = {0xFF, 0xFF, 'K', 'V', 'R', '-', '7', '0', '0'};
bool is_ridivi_announce(const uint8_t* data, size_t size);

// Echo lines (SC1n, TC1n): the frames a full send queue gives up first.
bool is_echo_line_type(uint32_t type);

} // namespace s_core::s_devices
