#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The sound of a RIFF WAVE file as alarm sounds are kept: linear PCM only,
// 8-bit (unsigned) or 16-bit (signed, little-endian) samples, mono or stereo.
// The files come from outside (anyone may put one into the Alarm folder), so
// every size is checked against the bytes held.
namespace s_core::s_platform {

struct s_wav_pcm {
  uint32_t rate = 0;      // frames a second
  uint16_t channels = 0;  // 1 or 2
  uint16_t bits = 0;      // 8 or 16 a sample
  size_t data_offset = 0; // where the first frame begins in the file's bytes
  size_t data_size = 0;   // whole frames only
  size_t frame_size() const { return size_t(channels) * bits / 8; }
  size_t frames() const { return frame_size() ? data_size / frame_size() : 0; }
};

constexpr uint32_t wav_min_rate = 1000;
constexpr uint32_t wav_max_rate = 192000;
// Minutes of stereo sound; an alarm lasts seconds.
constexpr uint64_t wav_max_file_size = 32u << 20;

// Reads the format and finds the samples of a WAVE file held in `data`.
// False, with `error` telling why, for anything but PCM of the sizes above,
// a rate outside wav_min_rate..wav_max_rate, a format chunk that does not fit
// or no samples at all. A data chunk that claims more than the file holds
// (a writer that never finished) is cut to the whole frames present.
bool read_wav_pcm(const uint8_t* data, size_t size, s_wav_pcm& out, std::wstring& error);

} // namespace s_core::s_platform
