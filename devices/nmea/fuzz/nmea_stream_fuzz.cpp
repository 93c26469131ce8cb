// Arbitrary bytes as a link delivers them: framing, parsing and the reading of
// every field must stay within their records whatever arrives.
#include <cstddef>
#include <cstdint>

#include "devices/nmea/nmea_values.h"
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
      for (unsigned f = 0; f < sentence.field_count() + 1; ++f) {
        read_number(sentence, f);
        split_triple(read_integer(sentence, f));
        if (const auto d = nmea_to_degrees(read_number(sentence, f).value))
          (void)*d;
      }
    });
  }
  return 0;
}
