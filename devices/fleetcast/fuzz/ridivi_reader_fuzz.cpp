// Arbitrary bytes as the group or a connection delivers them: reassembly must
// stay within its buffers whatever arrives, and every frame it passes becomes
// a packet (or none) and is written again, as a server would share it.
//
// The first byte chooses the stream kind and the block size that cuts the
// rest into datagrams or reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/fleetcast/s_ridivi_reader_packet.h"
#include "devices/fleetcast/s_ridivi_writer.h"

using namespace s_core;
using namespace s_core::s_devices;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const e_ridivi_stream stream = (data[0] & 1) ? e_ridivi_stream::bytes : e_ridivi_stream::datagrams;
  const size_t block = 1 + (size_t(data[0] >> 1) * 23) % 1470;
  static s_ridivi_fault_logs log;
  static s_ridivi_writer writer;
  s_ridivi_reader_packet reader(stream, log);
  for (size_t at = 1; at < size; at += block) {
    std::span<const uint8_t> rest(data + at, std::min(block, size - at));
    while (reader.feed(rest)) {
      if (s_proto::i_packet* packet = make_packet_from_frame(reader.type(), reader.payload())) {
        writer.write(*packet);
        packet->release();
      }
    }
  }
  return 0;
}
