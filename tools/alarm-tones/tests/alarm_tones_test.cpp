// The alarm tones: the build's Alarm folder holds a playable sound for every
// alarm the default profile names, each its own, the same in every build;
// the program writes them wherever an installation wants them.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/utf16.h"
#include "platform/wav_pcm.h"
#include "tools/alarm-tones/alarm_tones.h"
#include "viewshell/core/s_profile_settings.h"

using namespace s_core;
namespace fs = std::filesystem;

namespace {

// A failed read records a non-fatal failure with the file and reason, and the test goes on with
// whatever bytes came back.
std::vector<uint8_t> bytes_of(const fs::path& file) {
  std::vector<uint8_t> bytes;
  std::wstring error;
  EXPECT_EQ(s_platform::read_file(file.wstring(), s_platform::wav_max_file_size, bytes, error),
            s_platform::e_read_file::ok)
      << file << ": " << s_platform::to_utf8(error);
  return bytes;
}

// Every alarm file the default profile names, once.
std::set<std::wstring> default_alarm_files() {
  // A default-constructed s_profile_settings is the default profile.
  const s_profile_settings defaults;
  std::set<std::wstring> names;
  for (const s_sounder_profile& sounder : defaults.sounders) {
    // Both echo channels and the trawl sonar name alarm files; the set drops duplicates, so the
    // count checked below is of distinct files.
    for (const s_channel_profile* channel : {&sounder.hf, &sounder.lf})
      names.insert(std::begin(channel->alarm_files), std::end(channel->alarm_files));
    names.insert(std::begin(sounder.trawl.alarm_files), std::end(sounder.trawl.alarm_files));
  }
  return names;
}

// The samples of a 16-bit mono file.
std::vector<int16_t> samples_of(const std::vector<uint8_t>& file, const s_platform::s_wav_pcm& pcm) {
  std::vector<int16_t> samples;
  // Little-endian pairs from the data chunk; i + 1 < data_size skips a trailing odd byte. Bytes
  // 0x10, 0xFF give 0xFF10, read as -240.
  for (size_t i = 0; i + 1 < pcm.data_size; i += 2)
    samples.push_back(int16_t(file[pcm.data_offset + i] | (file[pcm.data_offset + i + 1] << 8)));
  return samples;
}

} // namespace

TEST(alarm_tones, the_build_plays_every_alarm_the_default_profile_names) {
  const std::set<std::wstring> names = default_alarm_files();
  // Six distinct names, as many as the tones the tool writes.
  ASSERT_EQ(names.size(), 6u);
  std::set<std::vector<uint8_t>> distinct;
  for (const std::wstring& name : names) {
    SCOPED_TRACE(s_platform::to_utf8(name));
    const std::vector<uint8_t> file = bytes_of(fs::path(KVR_ALARM_FOLDER) / name);
    s_platform::s_wav_pcm pcm;
    std::wstring error;
    ASSERT_TRUE(s_platform::read_wav_pcm(file.data(), file.size(), pcm, error)) << s_platform::to_utf8(error);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.bits, 16);
    EXPECT_EQ(pcm.rate, s_tools::tone_rate);
    // Long enough to be heard, short enough to end before the next alarm's
    // turn (three seconds later).
    EXPECT_GE(pcm.frames(), pcm.rate / 2);
    EXPECT_LE(pcm.frames(), pcm.rate * 2);
    // Loud, but never clipped; it starts and ends in silence (no click).
    const std::vector<int16_t> samples = samples_of(file, pcm);
    int peak = 0;
    for (const int16_t s : samples)
      peak = std::max(peak, std::abs(int(s)));
    // The generator scales to at most 16000 / 1.3 times the wave, so a tone's peak lands between
    // these bounds.
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767);
    ASSERT_FALSE(samples.empty());
    // The first sample sits where the fade-in is zero, and the last lies in the final pulse's
    // silence, so both stay near 0.
    EXPECT_LT(std::abs(int(samples.front())), 200);
    EXPECT_LT(std::abs(int(samples.back())), 200);
    distinct.insert(file);
  }
  // Whole files are compared, so two alarms with identical bytes would collapse into one entry.
  EXPECT_EQ(distinct.size(), names.size()) << "each alarm sounds its own";
}

TEST(alarm_tones, every_build_writes_the_same_bytes) {
  for (const s_tools::s_alarm_tone& tone : s_tools::alarm_tones()) {
    SCOPED_TRACE(s_platform::to_utf8(tone.file));
    const std::vector<uint8_t> made = s_tools::tone_wav(tone);
    // Two calls must agree, so generation has no hidden state; comparing with the build folder
    // shows that folder holds exactly these bytes.
    EXPECT_EQ(made, s_tools::tone_wav(tone));
    EXPECT_EQ(made, bytes_of(fs::path(KVR_ALARM_FOLDER) / tone.file));
  }
}

TEST(alarm_tones, the_program_fills_the_folder_it_is_given) {
  // The process id keeps concurrent test runs apart; remove_all first clears what an earlier run
  // left.
  const fs::path root = fs::temp_directory_path() / ("kvr-alarm-tones-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const auto run = [](const std::string& arguments) {
    // std::system returns a wait status; stderr is discarded, and anything but a normal exit
    // counts as -1.
    const int status = std::system((std::string(KVR_ALARM_TONES) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  struct s_case {
    const char* what;
    fs::path folder;
    int code;
  };
  // A plain file where a folder is expected, so making a folder below it fails and the program
  // exits with 1.
  std::ofstream(root / "a-file") << "not a folder";
  // The first two cases share one folder, so the second writes over the files the first left and
  // must still replace them.
  const s_case cases[] = {
      {"a folder that is missing, with the one above it", root / "demo" / "Alarm", 0},
      {"a folder that holds old files", root / "demo" / "Alarm", 0},
      {"below a file", root / "a-file" / "Alarm", 1},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Single quotes keep a temporary path with spaces as one argument to the shell.
    EXPECT_EQ(run("'" + c.folder.string() + "'"), c.code);
    if (c.code == 0) {
      for (const s_tools::s_alarm_tone& tone : s_tools::alarm_tones())
        EXPECT_EQ(bytes_of(c.folder / tone.file), s_tools::tone_wav(tone));
    }
  }
  // No argument leaves argc at 1, which the program answers with its usage and exit code 2.
  EXPECT_EQ(run(""), 2) << "no folder given";
  fs::remove_all(root);
}
