#include "hosts/relaytray/core/s_checksum_watch.h"

#include <cstring>

#include "devices/nmea/s_nmea_sentence.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"

namespace s_core::s_relaytray {
namespace {

// The longest text looked at: well beyond a sentence's 82 characters, so
// that what is too long is refused by the parser, not cut here.
constexpr unsigned max_text = 256;

bool checksum_wrong(const s_data::s_nmea_message_struct& message) {
  const unsigned size = message.sentence.data ? message.sentence.count : 0;
  if (size == 0 || size > max_text)
    return false;
  char text[max_text];
  std::memcpy(text, message.sentence.data, size);
  text[0] = text[0] == '!' ? '$' : text[0]; // an encapsulated sentence has the same form
  s_nmea::s_nmea_sentence sentence;
  bool valid = false;
  if (!sentence.parse_header(text, size))
    return false;
  sentence.parse_fields(text, size, valid);
  return !valid && sentence.fault() == s_nmea::s_nmea_sentence::fault_checksum;
}

} // namespace

void s_checksum_watch::on_packet(s_proto::i_packet* packet) {
  if (packet && packet->get_type() == s_proto::packet_type::nma1.code &&
      checksum_wrong(*static_cast<const s_data::s_nmea_message_struct*>(packet->get_data())))
    m_dropped.fetch_add(1, std::memory_order_relaxed);
}

} // namespace s_core::s_relaytray
