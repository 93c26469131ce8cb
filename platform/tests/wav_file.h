#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// WAVE files built chunk by chunk for the reader's and the player's tests.
namespace s_core::s_test {

inline void append_le(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(uint8_t(value >> (8 * i)));
}

// One chunk; `claimed` is the size its header gives (the body's own when
// negative). An odd body gets its pad byte.
inline std::vector<uint8_t> wav_chunk(const char* id, const std::vector<uint8_t>& body,
                                      int64_t claimed = -1) {
  std::vector<uint8_t> out(id, id + 4);
  append_le(out, uint64_t(claimed < 0 ? int64_t(body.size()) : claimed), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2)
    out.push_back(0);
  return out;
}

// A format chunk; the frame size is worked out unless given.
inline std::vector<uint8_t> wav_format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                       int block_align = -1, size_t extra = 0) {
  const uint16_t align = uint16_t(block_align < 0 ? channels * bits / 8 : block_align);
  std::vector<uint8_t> body;
  append_le(body, tag, 2);
  append_le(body, channels, 2);
  append_le(body, rate, 4);
  append_le(body, uint64_t(rate) * align, 4);
  append_le(body, align, 2);
  append_le(body, bits, 2);
  body.resize(body.size() + extra);
  return wav_chunk("fmt ", body);
}

inline std::vector<uint8_t> wav_data(size_t bytes) {
  std::vector<uint8_t> body(bytes);
  for (size_t i = 0; i < bytes; ++i)
    body[i] = uint8_t(i * 7);
  return wav_chunk("data", body);
}

inline std::vector<uint8_t> wav_riff(std::initializer_list<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
  for (const auto& c : chunks)
    body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  append_le(out, body.size(), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A plain PCM file of `frames` frames.
inline std::vector<uint8_t> wav_pcm_file(uint16_t channels, uint32_t rate, uint16_t bits, size_t frames) {
  return wav_riff({wav_format(1, channels, rate, bits), wav_data(frames * channels * bits / 8)});
}

} // namespace s_core::s_test
