// Arbitrary bytes as a WAVE file: a sound is found only when its format is
// one we play, and then every frame it names lies inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/wav_pcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace s_core::s_platform;
  s_wav_pcm pcm;
  std::wstring error;
  if (!read_wav_pcm(data, size, pcm, error)) {
    if (error.empty())
      std::abort();
    return 0;
  }
  const size_t frame = pcm.frame_size();
  if (frame == 0 || pcm.data_size == 0 || pcm.data_size % frame != 0 || pcm.data_offset > size ||
      pcm.data_size > size - pcm.data_offset)
    std::abort();
  unsigned sum = 0;
  for (size_t i = 0; i < pcm.data_size; ++i)
    sum += data[pcm.data_offset + i];
  return int(sum & 0);
}
