/*
 * Builds the frames sent to the bridge and reads the ones it sends. Each builder fills a zeroed
 * 128-byte s_frame through s_frame_writer, which writes the header and then moves the archive to
 * each field's payload offset. read_frame reads one delivery's header, accepts only the palette
 * and palette-request types with their exact size fields, and reads the payload only once the
 * delivery is shown to hold it.
 */
#include "devices/kosval/kosval_frames.h"

#include "shared/s_archive.h"

namespace s_core::s_devices::s_kosval {
namespace {

// Writes one frame: the header, then each field at its payload offset, so
// that the serialisers below read like the frames' field tables. Bytes no
// field covers stay zero.
class s_frame_writer {
public:
  // The frame's size is 8 header bytes plus payload_bytes, while size_field is written as given,
  // so the two may differ: the palette request carries a field of 1 over 4 payload bytes. The
  // archive spans exactly m_frame.size bytes, and payloads here reach at most 120, filling the
  // 128-byte capacity.
  s_frame_writer(uint32_t type, uint32_t size_field, uint32_t payload_bytes) {
    m_frame.size = header_size + payload_bytes;
    m_ar = {m_frame.bytes.data(), 0, m_frame.size, s_proto::archive_write};
    s_proto::archive_value(m_ar, type);
    s_proto::archive_value(m_ar, size_field);
  }

  // The position is set absolutely from the payload start, so calls may come in any order. Each
  // value takes its own type's width, e.g. a double at offset 8 fills payload bytes 8 to 15.
  template <class T> s_frame_writer& at(uint32_t offset, T value) {
    m_ar.pos = header_size + offset;
    s_proto::archive_value(m_ar, value);
    return *this;
  }

  s_frame frame() const { return m_frame; }

private:
  s_frame m_frame;
  s_proto::s_archive m_ar;
};

// Little-endian: the bytes 01 00 00 00 give 1.
uint32_t read_word(const uint8_t* data) {
  return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

} // namespace

s_frame navigation_frame(const s_nav_block& b) {
  s_frame_writer w(frame_navigation, 40, 40);
  w.at(0, b.mask).at(1, b.hour).at(2, b.minute).at(3, b.second);
  w.at(4, b.day).at(5, b.month).at(6, b.year); // 7 reserved
  w.at(8, b.latitude).at(16, b.longitude).at(24, b.speed).at(32, b.heading);
  return w.frame();
}

s_frame sounder_frame(const s_sounder_block& b) {
  s_frame_writer w(frame_sounder, 120, 120);
  w.at(0, b.channel_mask);
  w.at(8, b.sounder_mask).at(16, b.depth).at(24, b.water_temperature);
  w.at(32, b.trawl_mask).at(40, b.trawl_depth).at(48, b.trawl_sensor_depth).at(64, b.trawl_temperature);
  for (uint32_t i = 0; i < 4; ++i)
    w.at(72 + 4 * i, b.catch_sensors[i]); // 88 to 119 reserved
  return w.frame();
}

s_frame state_frame(const s_state_block& b) {
  s_frame_writer w(frame_state, 8, 8);
  w.at(0, b.playback).at(4, b.send_gate); // 5 to 7 reserved
  return w.frame();
}

s_frame mark_frame(const s_data::s_request_set_point_struct& m) {
  const s_data::s_echo_point& p = m.point;
  s_frame_writer w(frame_mark, 32, 32);
  w.at(0, p.bottom_depth).at(8, p.latitude).at(16, p.longitude);
  w.at(24, p.hour).at(25, p.minute).at(26, p.second).at(27, p.day).at(28, p.month).at(29, p.year);
  // Any nonzero word is sent as 1.
  w.at(30, uint8_t(m.word != 0 ? 1 : 0)); // 31 reserved
  return w.frame();
}

s_frame palette_frame(uint8_t palette) {
  s_frame_writer w(frame_palette, palette_size_field, 4);
  w.at(0, palette);
  return w.frame();
}

// Four zero bytes although the size field says one: what bridges expect.
s_frame palette_request_frame() {
  return s_frame_writer(frame_palette_request, palette_request_size_field, 4).frame();
}

// Checks run in order: a whole header, then a known type with its exact size field, then a body
// long enough, then the palette range. The sum is taken in 64 bits, because in 32 bits a size
// field of 0xFFFFFFFF plus 8 wraps to 7 and would pass. A palette's size field of 4 guarantees
// that byte 8 exists before it is read.
s_incoming read_frame(const uint8_t* data, size_t size) {
  s_incoming in;
  if (!data || size < header_size)
    return in;
  in.type = read_word(data);
  in.size_field = read_word(data + 4);
  const bool request = in.type == frame_palette_request && in.size_field == palette_request_size_field;
  const bool palette = in.type == frame_palette && in.size_field == palette_size_field;
  if (!request && !palette) {
    in.kind = e_incoming::unknown;
    return in;
  }
  if (uint64_t(header_size) + in.size_field > size) {
    in.kind = e_incoming::body_cut;
    return in;
  }
  if (request) {
    in.kind = e_incoming::palette_request;
    return in;
  }
  in.palette = data[header_size];
  in.kind = in.palette < palette_count ? e_incoming::palette : e_incoming::palette_out_of_range;
  return in;
}

} // namespace s_core::s_devices::s_kosval
