/*
 * Parses a RIFF WAVE file held in memory into an s_wav_pcm. read_wav_pcm checks the header, then
 * walks the chunks from byte 12. It hands the first "fmt " chunk to read_format and stops at the
 * first "data" chunk, which must come after that format. Fields are read byte by byte as
 * little-endian, so host byte order and alignment play no part. Every refusal goes through fail,
 * which sets `error` and returns false.
 */
#include "platform/wav_pcm.h"

#include <algorithm>
#include <cstring>

#include "platform/wformat.h"

namespace s_core::s_platform {
namespace {

constexpr size_t riff_header_size = 12; // "RIFF", size, "WAVE"
constexpr size_t chunk_header_size = 8; // id, size
constexpr size_t pcm_format_size = 16;
constexpr uint16_t format_pcm = 1;

uint16_t u16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Only four bytes are compared; the literal's fifth char is its terminator.
bool is_id(const uint8_t* p, const char (&id)[5]) {
  return std::memcmp(p, id, 4) == 0;
}

bool fail(std::wstring& error, std::wstring text) {
  error = std::move(text);
  return false;
}

// The format chunk's fields that matter, checked.
bool read_format(const uint8_t* p, s_wav_pcm& out, std::wstring& error) {
  // Offsets in the PCM format chunk: tag 0, channels 2, rate 4, block align 12, bits 14; the byte
  // rate at 8 is not read.
  const uint16_t tag = u16(p);
  const uint16_t channels = u16(p + 2);
  const uint32_t rate = u32(p + 4);
  const uint16_t block_align = u16(p + 12);
  const uint16_t bits = u16(p + 14);
  if (tag != format_pcm)
    return fail(error, format_wide(200, L"format %u is not linear PCM", unsigned(tag)));
  if (channels != 1 && channels != 2)
    return fail(error, format_wide(200, L"%u channels, not mono or stereo", unsigned(channels)));
  if (bits != 8 && bits != 16)
    return fail(error, format_wide(200, L"%u bits a sample, not 8 or 16", unsigned(bits)));
  if (rate < wav_min_rate || rate > wav_max_rate)
    return fail(error,
                format_wide(200, L"rate of %u Hz is outside %u to %u Hz", rate, wav_min_rate, wav_max_rate));
  // The frame size the samples are laid out by; a file that says otherwise
  // would be read out of step.
  if (block_align != channels * bits / 8)
    return fail(error, format_wide(200, L"frame of %u bytes does not match %u channels of %u bits",
                                   unsigned(block_align), unsigned(channels), unsigned(bits)));
  out.rate = rate;
  out.channels = channels;
  out.bits = bits;
  return true;
}

} // namespace

bool read_wav_pcm(const uint8_t* data, size_t size, s_wav_pcm& out, std::wstring& error) {
  // Cleared first so nothing from an earlier read survives into this one.
  out = {};
  if (!data || size < riff_header_size || !is_id(data, "RIFF") || !is_id(data + 8, "WAVE"))
    return fail(error, L"not a RIFF WAVE file");
  // The RIFF size is not trusted: the chunks are walked within the bytes held.
  bool have_format = false;
  // 64-bit positions keep body + length from wrapping for any 32-bit chunk length.
  uint64_t pos = riff_header_size;
  while (pos + chunk_header_size <= size) {
    const uint8_t* chunk = data + pos;
    const uint64_t length = u32(chunk + 4);
    const uint64_t body = pos + chunk_header_size;
    // The loop test keeps body at most size, so this never underflows.
    const uint64_t held = size - body;
    // A second "fmt " chunk falls through and is skipped like any unknown chunk.
    if (is_id(chunk, "fmt ") && !have_format) {
      if (length < pcm_format_size || length > held)
        return fail(error, format_wide(200, L"format chunk of %I64u bytes does not fit", length));
      if (!read_format(data + body, out, error))
        return false;
      have_format = true;
    } else if (is_id(chunk, "data")) {
      if (!have_format)
        return fail(error, L"sound data before its format");
      const uint64_t present = std::min(length, held);
      out.data_offset = size_t(body);
      // With 16-bit stereo and 10 bytes present, 10 - 10 % 4 keeps 8 bytes, which is two frames.
      out.data_size = size_t(present - present % out.frame_size());
      if (out.data_size == 0)
        return fail(error, L"no sound data");
      return true;
    }
    // Chunks are padded to an even size.
    pos = body + length + (length & 1);
  }
  return fail(error, have_format ? L"no sound data" : L"no format chunk");
}

} // namespace s_core::s_platform
