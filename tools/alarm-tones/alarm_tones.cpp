#include "tools/alarm-tones/alarm_tones.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace s_core::s_tools {
namespace {

// Full scale would clip on the sound card's mixer: about -6 dB.
constexpr double amplitude = 16000;
// Every pulse fades in and out this long, so it starts and ends without a click.
constexpr double fade_ms = 8;

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, uint16_t(v));
  put16(out, uint16_t(v >> 16));
}
void put_tag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

uint32_t frames_of(uint32_t ms) {
  return uint32_t(uint64_t(ms) * tone_rate / 1000);
}

// The samples of one pulse: the phase follows the sweeping pitch, so the
// sweep is smooth; a sine with its third harmonic carries over small
// loudspeakers.
void add_pulse(std::vector<int16_t>& samples, const s_tone_pulse& pulse) {
  const uint32_t sound = frames_of(pulse.sound_ms);
  const double fade = fade_ms * tone_rate / 1000;
  double phase = 0;
  for (uint32_t i = 0; i < sound; ++i) {
    const double t = double(i) / sound;
    const double hz = pulse.start_hz + (pulse.end_hz - pulse.start_hz) * t;
    phase += 2 * std::numbers::pi * hz / tone_rate;
    const double edge = std::min({1.0, i / fade, (sound - i) / fade});
    const double wave = std::sin(phase) + 0.3 * std::sin(3 * phase);
    samples.push_back(int16_t(std::lround(amplitude / 1.3 * edge * wave)));
  }
  samples.insert(samples.end(), frames_of(pulse.pause_ms), 0);
}

} // namespace

const std::vector<s_alarm_tone>& alarm_tones() {
  static const std::vector<s_alarm_tone> tones = {
      // Deeper than the alarm depth: three rising pairs.
      {L"alarm1.wav",
       {{660, 660, 120, 30},
        {880, 880, 120, 150},
        {660, 660, 120, 30},
        {880, 880, 120, 150},
        {660, 660, 120, 30},
        {880, 880, 120, 150}}},
      // Shallower than the alarm depth: three falling pairs.
      {L"alarm2.wav",
       {{880, 880, 120, 30},
        {660, 660, 120, 150},
        {880, 880, 120, 30},
        {660, 660, 120, 150},
        {880, 880, 120, 30},
        {660, 660, 120, 150}}},
      // Shallower than the danger depth: a fast siren.
      {L"danger.wav",
       {{700, 1400, 180, 0},
        {1400, 700, 180, 0},
        {700, 1400, 180, 0},
        {1400, 700, 180, 0},
        {700, 1400, 180, 0},
        {1400, 700, 180, 60}}},
      // The first catch sensor: four quick high pips.
      {L"catch1.wav",
       {{1568, 1568, 60, 60}, {1568, 1568, 60, 60}, {1568, 1568, 60, 60}, {1568, 1568, 60, 300}}},
      // The second catch sensor: two long high notes.
      {L"catch2.wav", {{1319, 1319, 300, 120}, {1319, 1319, 300, 200}}},
      // A damaged trawl cable: a low slow pulse.
      {L"cable.wav", {{330, 330, 350, 150}, {330, 330, 350, 150}, {330, 330, 350, 150}}},
  };
  return tones;
}

std::vector<uint8_t> tone_wav(const s_alarm_tone& tone) {
  std::vector<int16_t> samples;
  for (const s_tone_pulse& pulse : tone.pulses)
    add_pulse(samples, pulse);
  const uint32_t data_size = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_size);
  // RIFF WAVE: the "fmt " chunk of linear PCM, then the samples.
  put_tag(out, "RIFF");
  put32(out, 36 + data_size);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1); // PCM
  put16(out, 1); // mono
  put32(out, tone_rate);
  put32(out, tone_rate * 2); // bytes a second
  put16(out, 2);             // bytes a frame
  put16(out, 16);            // bits a sample
  put_tag(out, "data");
  put32(out, data_size);
  for (const int16_t s : samples)
    put16(out, uint16_t(s));
  return out;
}

bool write_alarm_tones(const std::wstring& folder, std::wstring& error) {
  std::error_code made;
  std::filesystem::create_directories(s_platform::native_path(folder), made);
  for (const s_alarm_tone& tone : alarm_tones()) {
    const std::wstring path = s_platform::join_path(folder, tone.file);
    const std::vector<uint8_t> bytes = tone_wav(tone);
    std::wstring why;
    if (!s_platform::replace_file(path, bytes.data(), bytes.size(), 0644, false, why)) {
      error = path + L": " + why;
      return false;
    }
  }
  return true;
}

} // namespace s_core::s_tools
