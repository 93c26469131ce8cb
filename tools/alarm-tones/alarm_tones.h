#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The alarm sounds an installation ships in its Alarm folder: one tone for
// each file name the default profile gives an alarm, each recognisable by
// ear (pitch, rhythm, sweep), written as 16-bit mono PCM WAVE files the
// display's sound player reads. Made from arithmetic alone, so every build
// writes the same bytes.
namespace s_core::s_tools {

// One pulse of a tone: a pitch sweeping from `start_hz` to `end_hz`, then
// silence.
struct s_tone_pulse {
  double start_hz;
  double end_hz;
  uint32_t sound_ms;
  uint32_t pause_ms;
};

struct s_alarm_tone {
  const wchar_t* file; // as the default profile names it
  std::vector<s_tone_pulse> pulses;
};

constexpr uint32_t tone_rate = 22050;

// The six tones: "alarm1.wav" (deeper than the alarm depth), "alarm2.wav"
// (shallower), "danger.wav", "catch1.wav", "catch2.wav", "cable.wav".
const std::vector<s_alarm_tone>& alarm_tones();

// The whole WAVE file of a tone.
std::vector<uint8_t> tone_wav(const s_alarm_tone& tone);

// Writes every tone into `folder` (made when missing), each file replaced
// safely. False, with `error` naming the file and the reason, at the first
// that fails.
bool write_alarm_tones(const std::wstring& folder, std::wstring& error);

} // namespace s_core::s_tools
