// Arbitrary bytes as a link delivers them: framing, parsing and the reading of
// ship data out of the fields must stay within their records whatever
// arrives. What the fields yield then goes the way of the station's own data:
// composed back into sentences by the converter and offered to the output
// list beside the received sentence itself, as a peer's packet would be.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devices/nmea/nmea_decode.h"
#include "devices/nmea/nmea_values.h"
#include "devices/nmea/s_actual_data.h"
#include "devices/nmea/s_buffer_nmea.h"
#include "devices/nmea/s_nmea_outputs.h"
#include "devices/nmea/s_nmea_sentence.h"
#include "devices/recaster/nmea_conversions.h"
#include "devices/recaster/s_nmea_composer.h"
#include "shared/fourcc.h"

using namespace s_core;
using namespace s_core::s_nmea;

namespace {

s_nmea_outputs& outputs() {
  static s_nmea_outputs o;
  static const bool configured = [] {
    for (const wchar_t* f : {L"MTW", L"DBT", L"DBK", L"DBS", L"TPT", L"TFI", L"RMC", L"GGA"})
      o.add_formatter(f);
    return true;
  }();
  (void)configured;
  return o;
}

std::wstring widen(std::string_view text) {
  return std::wstring(text.begin(), text.end());
}

// Offers a sentence to the output list; what the converter composed from
// values of a valid sentence is always well-formed unless it grew too long.
void offer(const std::wstring& talker, const std::wstring& formatter, std::string_view bytes, bool composed) {
  const auto taken = outputs().on_sentence(talker, formatter, reinterpret_cast<const uint8_t*>(bytes.data()),
                                           static_cast<uint32_t>(bytes.size()), composed);
  if (composed && taken == s_nmea_outputs::malformed && bytes.size() <= s_nmea_outputs::max_sentence)
    std::abort();
}

// The composed sentence reads back with the address it was given.
void check_round_trip(std::string_view text, const s_nmea_composer& composer) {
  static s_nmea_sentence back;
  bool valid = false;
  if (!back.parse_header(text.data(), static_cast<unsigned>(text.size())))
    std::abort();
  back.parse_fields(text.data(), static_cast<unsigned>(text.size()), valid);
  if (!valid || back.field_count() != composer.field_count() || widen(back.talker()) != composer.talker() ||
      widen(back.formatter()) != composer.formatter())
    std::abort();
}

void compose(uint32_t type, const void* payload) {
  static s_nmea_composer composer;
  if (!s_devices::compose_sentence(type, payload, composer))
    return;
  const std::string_view text = composer.compose();
  check_round_trip(text, composer);
  offer(composer.talker(), composer.formatter(), text, true);
}

// The station's own values, made from the fields of a received sentence.
void recompose(const s_nmea_sentence& s, uint8_t pick) {
  const s_nmea_number n = read_number(s, pick % 8);
  static const wchar_t* const depth_sentences[] = {L"DBT", L"DBK", L"DBS"};
  s_data::s_temperature_struct temperature;
  if (decode_water_temperature(s, temperature))
    compose(fourcc("TPW1"), &temperature);
  s_data::s_depth_struct depth;
  depth.formatter = depth_sentences[pick % 3];
  depth.talker = s.talker_wide();
  depth.depth = n.value;
  depth.digits_before = n.integer_digits;
  depth.digits_after = n.fraction_digits;
  compose(fourcc("DPH1"), &depth);
  s_data::s_trawl_depth_struct trawl;
  trawl.formatter = L"TPT";
  trawl.talker = s.talker_wide();
  trawl.depth = -n.value;
  trawl.digits_before = uint8_t(n.integer_digits + pick / 8);
  trawl.digits_after = n.fraction_digits;
  compose(fourcc("TDS1"), &trawl);
  s_data::s_catch_trawl_struct catches;
  catches.formatter = L"TFI";
  catches.talker = s.talker_wide();
  for (unsigned i = 0; i < 3; ++i)
    catches.sensors[i] = read_unsigned(s, i).value_or(pick);
  compose(fourcc("TFI1"), &catches);
}

} // namespace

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
  const uint8_t pick = size ? data[0] : 0;
  const size_t block = 1 + pick % 97;
  for (size_t pos = 0; pos < size; pos += block) {
    const size_t n = size - pos < block ? size - pos : block;
    buffer.consume(data + pos, n, work, sizeof work, [pick](const uint8_t* s, int length) {
      const char* text = reinterpret_cast<const char*>(s);
      if (!sentence.parse_header(text, static_cast<unsigned>(length)))
        return;
      bool valid;
      sentence.parse_fields(text, static_cast<unsigned>(length), valid);
      choice.accept(sentence.formatter());
      s_data::s_position_struct position;
      s_data::s_time_struct time;
      s_data::s_date_struct date;
      s_data::s_speed_struct speed;
      s_data::s_heading_struct heading;
      decode_position(sentence, position);
      decode_time(sentence, time);
      decode_date(sentence, date);
      decode_speed(sentence, speed);
      decode_heading(sentence, heading);
      offer(widen(sentence.talker()), widen(sentence.formatter()), std::string_view(text, size_t(length)),
            false);
      if (valid && !sentence.is_proprietary())
        recompose(sentence, pick);
    });
  }
  buffer.take_losses();
  outputs().write_pending([](const uint8_t*, uint32_t) {});
  return 0;
}
