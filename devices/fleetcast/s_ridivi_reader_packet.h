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
  // and cuts it into pieces of one size (1470 bytes), so a frame's first
  // piece holds the whole header, and each later piece is that size or, the
  // last, what the frame still needs. A datagram that is no frame's piece is
  // dropped whole.
  //
  // A piece from within an echo line may pass for a header, above all in
  // quiet water: a datagram never ends the frame in progress while it can be
  // that frame's next piece. One that can also begin a frame (a header
  // whose every field is as a writer writes it, for a type the packet
  // factory makes, with no more bytes than its frame) begins a second one
  // beside it, fed with the same pieces while they fit: whichever completes
  // with its checksum is the frame, and the other one is dropped. So neither a
  // header-like piece nor a forged size claim costs a frame that arrives
  // whole. A frame is given up (and logged) when a piece comes that cannot
  // continue it, or when its next piece is later than piece_gap_limit_ms.
  datagrams,
  // A TCP connection: reads cut frames anywhere. Partial headers are kept
  // across blocks, a block may hold several frames, and after a header that
  // fails its tests the reader slides byte by byte to the next good header.
  bytes,
};

// The log lines reassembly writes, a limiter for each kind of fault: junk
// counted by the thousand on one line never hides a frame that was lost (cut
// short, or with a bad checksum) on another. Shared by the readers of one
// kind of stream; each limiter has its own lock.
struct s_ridivi_fault_logs {
  explicit s_ridivi_fault_logs(const i_ms_clock& clock = monotonic_ms_clock())
      : version(clock), empty(clock), too_large(clock), checksum(clock), incomplete(clock), memory(clock) {}
  void flush() {
    for (s_input_log_limiter* log : {&version, &empty, &too_large, &checksum, &incomplete, &memory})
      log->flush();
  }
  // Headers that no writer wrote: junk, or a stranger's bytes.
  s_input_log_limiter version, empty, too_large;
  // Frames lost on the way.
  s_input_log_limiter checksum, incomplete;
  s_input_log_limiter memory;
};

// Collects the bytes of one stream into frames and tests header, size and
// checksum. Fed from one thread (or under its owner's lock); the log lines
// its input causes go through the owner's limiters.
class s_ridivi_reader_packet {
public:
  // The pieces of one frame leave back to back; a gap this long means the
  // rest of it is lost. Generous, since it is measured when the pieces are
  // taken, which a busy machine may delay.
  static constexpr uint64_t piece_gap_limit_ms = 2000;

  s_ridivi_reader_packet(e_ridivi_stream stream, s_ridivi_fault_logs& logs,
                         const i_ms_clock& clock = monotonic_ms_clock());
  virtual ~s_ridivi_reader_packet() = default;
  s_ridivi_reader_packet(const s_ridivi_reader_packet&) = delete;
  s_ridivi_reader_packet& operator=(const s_ridivi_reader_packet&) = delete;

  // Takes bytes from the front of `rest` until a frame is complete and valid
  // (true: type() and payload() describe it until the next call, and `rest`
  // holds what follows it) or until `rest` is used up (false). So the owner
  // reads every frame of a block with `while (reader.feed(rest)) ...`. A
  // datagram stream takes each block as one datagram, whole.
  bool feed(std::span<const uint8_t>& rest);

  uint32_t type() const { return m_done->header.type; }
  std::span<const uint8_t> payload() const { return {m_done->payload.data, m_done->header.size}; }

  // Forgets the frames in progress (a new connection starts).
  void reset();

private:
  // One frame being collected.
  struct s_assembly {
    s_ridivi_header header;
    tpl_buff_dynamic_resize<uint8_t> payload;
    uint32_t received = 0; // payload bytes collected
    uint32_t piece = 0;    // the sender's piece size, from the first one (datagrams)
    uint64_t last_ms = 0;  // when it last grew (datagrams)
    bool active = false;

    uint32_t needed() const { return header.size - received; }
    bool next_piece_fits(size_t size) const { return size == needed() || (size < needed() && size == piece); }
  };

  bool feed_datagram(std::span<const uint8_t> datagram);
  bool feed_bytes(std::span<const uint8_t>& rest);
  bool can_begin_frame(std::span<const uint8_t> datagram) const;
  bool begin(s_assembly& frame, const s_ridivi_header& header);
  bool append(s_assembly& frame, std::span<const uint8_t> bytes);
  bool complete(s_assembly& frame, bool log_checksum);
  // The frame beside becomes the one in progress when that one has gone.
  void promote();
  void give_up(s_assembly& frame, const wchar_t* why);
  bool take_header_bytes(std::span<const uint8_t>& rest);
  void report(e_ridivi_fault fault, const s_ridivi_header& header);

  const e_ridivi_stream m_stream;
  s_ridivi_fault_logs& m_logs;
  const i_ms_clock& m_clock;
  s_assembly m_frames[2];
  s_assembly* m_first = &m_frames[0];      // the frame in progress
  s_assembly* m_beside = &m_frames[1];     // (datagrams) one begun beside it by a datagram that continued it
  const s_assembly* m_done = &m_frames[0]; // the one type() and payload() describe
  uint8_t m_header_bytes[ridivi_header_size] = {};
  uint32_t m_header_fill = 0; // bytes of a header collected (bytes streams)
  bool m_searching = false;   // sliding after a bad header; reported once
};

} // namespace s_core::s_devices
