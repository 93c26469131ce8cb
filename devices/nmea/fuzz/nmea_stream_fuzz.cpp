// Arbitrary bytes as a link delivers them: framing, parsing and the reading of
// ship data out of the fields must stay within their records whatever arrives.
#include <cstddef>
#include <cstdint>

#include "devices/nmea/nmea_decode.h"
#include "devices/nmea/s_actual_data.h"
#include "devices/nmea/s_buffer_nmea.h"
#include "devices/nmea/s_nmea_sentence.h"

using namespace s_core::s_nmea;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static s_buffer_nmea buffer;
  static s_nmea_sentence sentence;
  static s_actual_data choice = [] {
    s_actual_data d;
    d.add("RMC");
    d.add("GGA");
    return d;
  }();
  uint8_t work[1024];
  // The first byte picks a block size, so the same bytes arrive cut in many ways.
  const size_t block = size ? 1 + data[0] % 97 : 1;
  for (size_t pos = 0; pos < size; pos += block) {
    const size_t n = size - pos < block ? size - pos : block;
    buffer.consume(data + pos, n, work, sizeof work, [](const uint8_t* s, int length) {
      const char* text = reinterpret_cast<const char*>(s);
      if (!sentence.parse_header(text, static_cast<unsigned>(length)))
        return;
      bool valid;
      sentence.parse_fields(text, static_cast<unsigned>(length), valid);
      choice.accept(sentence.formatter());
      s_core::s_data::s_position_struct position;
      s_core::s_data::s_time_struct time;
      s_core::s_data::s_date_struct date;
      s_core::s_data::s_speed_struct speed;
      s_core::s_data::s_heading_struct heading;
      s_core::s_data::s_temperature_struct temperature;
      decode_position(sentence, position);
      decode_time(sentence, time);
      decode_date(sentence, date);
      decode_speed(sentence, speed);
      decode_heading(sentence, heading);
      decode_water_temperature(sentence, temperature);
    });
  }
  return 0;
}
