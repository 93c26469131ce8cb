#pragma once
#include <cstdint>
#include <span>

#include "devices/fleetcast/ridivi_frame.h"
#include "devices/pingnode/input_log_limiter.h"
#include "shared/tpl_buff_dynamic_resize.h"

namespace s_core::s_devices {

// How the bytes of one stream of frames arrive.
enum class e_ridivi_stream : uint8_t {
  // Group datagrams: the sender starts every frame in a datagram of its own
  // and cuts it into pieces of 1470 bytes, so a frame's first piece holds the
  // whole header. Whatever a datagram holds besides the frame it serves is
  // dropped, and a datagram that cannot start a frame is dropped whole. A
  // frame in progress is given up (and logged) when a datagram arrives that
  // starts a frame of its own, or when its next piece is later than
  // piece_gap_limit_ms: a lost or forged datagram costs the frame it falls
  // in, never the next one.
  datagrams,
  // A TCP connection: reads cut frames anywhere. Partial headers are kept
  // across blocks, a block may hold several frames, and after a header that
  // fails its tests the reader slides byte by byte to the next good header.
  bytes,
};

// Collects the bytes of one stream into frames and tests header, size and
// checksum. Fed from one thread (or under its owner's lock); the log lines
// its input causes go through the owner's limiter.
class s_ridivi_reader_packet {
public:
  // The pieces of one frame leave back to back; a gap this long means the
  // rest of it is lost. Generous, since it is measured when the pieces are
  // taken, which a busy machine may delay.
  static constexpr uint64_t piece_gap_limit_ms = 2000;

  s_ridivi_reader_packet(e_ridivi_stream stream, s_input_log_limiter& log,
                         const i_ms_clock& clock = monotonic_ms_clock());
  virtual ~s_ridivi_reader_packet() = default;
  s_ridivi_reader_packet(const s_ridivi_reader_packet&) = delete;
  s_ridivi_reader_packet& operator=(const s_ridivi_reader_packet&) = delete;

  // Takes bytes from the front of `rest` until a frame is complete and valid
  // (true: type() and payload() describe it until the next call, and `rest`
  // holds what follows it) or until `rest` is used up (false). So the owner
  // reads every frame of a block with `while (reader.feed(rest)) ...`.
  bool feed(std::span<const uint8_t>& rest);

  uint32_t type() const { return m_header.type; }
  std::span<const uint8_t> payload() const { return {m_payload.data, m_header.size}; }

  // Forgets a frame in progress (a new connection starts).
  void reset();

private:
  bool start_frame(std::span<const uint8_t>& rest);
  bool starts_frame(std::span<const uint8_t> datagram) const;
  void give_up_frame(const wchar_t* why);
  bool take_header_bytes(std::span<const uint8_t>& rest);
  bool take_payload_bytes(std::span<const uint8_t>& rest);
  void report(e_ridivi_fault fault);

  const e_ridivi_stream m_stream;
  s_input_log_limiter& m_log;
  const i_ms_clock& m_clock;
  uint8_t m_header_bytes[ridivi_header_size] = {};
  uint32_t m_header_fill = 0; // bytes of a header collected (bytes streams)
  s_ridivi_header m_header;
  tpl_buff_dynamic_resize<uint8_t> m_payload;
  uint32_t m_received = 0;      // payload bytes collected
  uint64_t m_last_piece_ms = 0; // when the frame in progress last grew (datagrams)
  bool m_in_frame = false;
  bool m_searching = false; // sliding after a bad header; reported once
};

} // namespace s_core::s_devices
