// The WAVE reader: the formats it plays, where it finds the samples, and
// what it refuses, with the reason it gives.
#include <gtest/gtest.h>

#include "platform/tests/wav_file.h"
#include "platform/utf16.h"
#include "platform/wav_pcm.h"

using namespace s_core::s_platform;
using namespace s_core::s_test;

namespace {

// One reading's outcome; the error is UTF-8 so a failed expectation can print it and cases can
// search it for text.
struct s_read {
  bool ok;
  s_wav_pcm pcm;
  std::string error;
};

// Passes the vector's bytes to read_wav_pcm and keeps its return value, filled format and
// converted reason together.
s_read read(const std::vector<uint8_t>& bytes) {
  s_read r;
  std::wstring error;
  r.ok = read_wav_pcm(bytes.data(), bytes.size(), r.pcm, error);
  r.error = to_utf8(error);
  return r;
}

} // namespace

TEST(wav_pcm, finds_format_and_samples) {
  const s_read mono = read(wav_pcm_file(1, 8000, 16, 5));
  ASSERT_TRUE(mono.ok) << mono.error;
  EXPECT_EQ(mono.pcm.rate, 8000u);
  EXPECT_EQ(mono.pcm.channels, 1);
  EXPECT_EQ(mono.pcm.bits, 16);
  // 12 bytes of RIFF header, 24 of format chunk and 8 of data header put the samples at 44; 5 mono
  // 16-bit frames make 10 bytes.
  EXPECT_EQ(mono.pcm.data_offset, 44u);
  EXPECT_EQ(mono.pcm.data_size, 10u);
  EXPECT_EQ(mono.pcm.frames(), 5u);

  // Other chunks before and between, an odd one with its pad byte, and a
  // format chunk with the extension size field: all skipped by their sizes.
  const auto busy =
      wav_riff({wav_chunk("LIST", std::vector<uint8_t>(7, 'x')), wav_format(1, 2, 44100, 8, -1, 2),
                wav_chunk("fact", {1, 0, 0, 0}), wav_data(6)});
  // In this file, the 12-byte header, LIST (8 + 7 + 1 pad), format (8 + 18) and fact (8 + 4)
  // chunks, and the data header put the samples at 74. The 6 bytes of 2-byte stereo 8-bit frames
  // make 3 frames.
  const s_read stereo = read(busy);
  ASSERT_TRUE(stereo.ok) << stereo.error;
  EXPECT_EQ(stereo.pcm.channels, 2);
  EXPECT_EQ(stereo.pcm.bits, 8);
  EXPECT_EQ(stereo.pcm.rate, 44100u);
  EXPECT_EQ(stereo.pcm.frames(), 3u);
  // wav_data fills byte i with i * 7, so 0 then 7 shows the offset lands on the samples, not on a
  // header.
  EXPECT_EQ(busy[stereo.pcm.data_offset], 0);
  EXPECT_EQ(busy[stereo.pcm.data_offset + 1], 7);
  EXPECT_EQ(stereo.pcm.data_offset + stereo.pcm.data_size, busy.size());
}

TEST(wav_pcm, data_chunk_longer_than_the_file_is_cut_to_whole_frames) {
  // 16-bit stereo frames are 4 bytes; 10 bytes are held of the 4000 claimed.
  std::vector<uint8_t> body(10, 1);
  // The header claims 4000 bytes but only 10 follow; two whole 4-byte frames are 8 bytes, and the
  // trailing 2 are dropped.
  const auto bytes = wav_riff({wav_format(1, 2, 8000, 16), wav_chunk("data", body, 4000)});
  const s_read r = read(bytes);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.pcm.data_size, 8u);
  EXPECT_LE(r.pcm.data_offset + r.pcm.data_size, bytes.size());
}

TEST(wav_pcm, refuses_what_is_not_pcm_we_play) {
  const auto fmt16 = wav_format(1, 1, 8000, 16);
  std::vector<uint8_t> short_format = wav_format(1, 1, 8000, 16);
  // A 14-byte body keeps tag, channels, rate, byte rate and frame size but lacks the bits field.
  short_format.resize(8 + 14);
  short_format[4] = 14;
  std::vector<uint8_t> overlong_format = wav_format(1, 1, 8000, 16);
  // Claims 200 bytes where 16 follow; as the only chunk, it runs past the file's end.
  overlong_format[4] = 200;
  std::vector<uint8_t> not_riff = wav_pcm_file(1, 8000, 16, 4);
  not_riff[0] = 'X';
  std::vector<uint8_t> not_wave = wav_pcm_file(1, 8000, 16, 4);
  // Bytes 8 to 11 hold the form type, so this spoils its last letter.
  not_wave[11] = 'X';

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "not a RIFF WAVE file"},
      {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, "not a RIFF WAVE file"},
      {"not RIFF", not_riff, "not a RIFF WAVE file"},
      {"not WAVE", not_wave, "not a RIFF WAVE file"},
      {"float samples", wav_riff({wav_format(3, 1, 8000, 32), wav_data(8)}), "format 3 is not linear PCM"},
      {"extensible", wav_riff({wav_format(0xFFFE, 1, 8000, 16), wav_data(8)}),
       "format 65534 is not linear PCM"},
      {"three channels", wav_riff({wav_format(1, 3, 8000, 16), wav_data(12)}),
       "3 channels, not mono or stereo"},
      {"no channels", wav_riff({wav_format(1, 0, 8000, 16), wav_data(8)}), "0 channels"},
      {"24 bits", wav_riff({wav_format(1, 1, 8000, 24), wav_data(9)}), "24 bits a sample, not 8 or 16"},
      {"rate too low", wav_riff({wav_format(1, 1, 999, 16), wav_data(8)}),
       "rate of 999 Hz is outside 1000 to 192000 Hz"},
      {"rate too high", wav_riff({wav_format(1, 1, 192001, 16), wav_data(8)}), "rate of 192001 Hz"},
      {"frame size", wav_riff({wav_format(1, 2, 8000, 16, 2), wav_data(8)}),
       "frame of 2 bytes does not match 2 channels of 16 bits"},
      {"format chunk too short", wav_riff({short_format, wav_data(8)}),
       "format chunk of 14 bytes does not fit"},
      {"format chunk past the end", wav_riff({overlong_format}), "format chunk of 200 bytes does not fit"},
      {"data before format", wav_riff({wav_data(8), fmt16}), "sound data before its format"},
      {"no data", wav_riff({fmt16}), "no sound data"},
      {"empty data", wav_riff({fmt16, wav_data(0)}), "no sound data"},
      {"less than a frame", wav_riff({fmt16, wav_data(1)}), "no sound data"},
      {"no format", wav_riff({wav_chunk("LIST", {1, 2})}), "no format chunk"},
  };
  // The reasons are matched as substrings, so a case may give only the start of the message, such
  // as "0 channels" or "rate of 192001 Hz".
  for (const auto& c : cases) {
    const s_read r = read(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
  }
}
