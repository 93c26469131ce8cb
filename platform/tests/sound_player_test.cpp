// The ALSA sound player without a sound card: a device that cannot be opened
// is logged once and the player stays silent; ALSA's "null" device takes the
// frames, so files of every format we play go the whole way; bad files are
// logged once each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sound_player.h"
#include "platform/tests/wav_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"

using namespace s_core::s_platform;
using namespace s_core::s_test;
namespace fs = std::filesystem;

namespace {

class sound_player : public testing::Test {
protected:
  sound_player() {
    m_dir = fs::temp_directory_path() / ("kvr-sound-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  ~sound_player() override { fs::remove_all(m_dir); }

  std::wstring file(const char* name, const std::vector<uint8_t>& bytes) {
    const fs::path path = m_dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.wstring();
  }
  std::wstring missing(const char* name) { return (m_dir / name).wstring(); }

  // Requests are taken in order: once the line of the last one is there,
  // every earlier one was handled.
  bool wait_for(const s_log_capture& log, const std::string& text) {
    return poll_until([&] { return log.count(text) > 0; });
  }

  fs::path m_dir;
  s_log_capture m_log;
};

} // namespace

TEST_F(sound_player, device_that_cannot_be_opened_is_logged_once_and_stays_silent) {
  const std::wstring tone = file("tone.wav", wav_pcm_file(1, 8000, 16, 800));
  auto player = create_sound_player("kvr_no_such_pcm");
  player->play(tone);
  player->play(tone);
  player->stop();
  player->play(tone);
  player->play(missing("last.wav"));
  ASSERT_TRUE(wait_for(m_log, "last.wav' is not played")) << m_log.text();

  EXPECT_EQ(m_log.count_lines("|WARNING|\tSound device 'kvr_no_such_pcm' cannot be opened ("), 1u)
      << m_log.text();
  EXPECT_EQ(m_log.lines().size(), 2u) << m_log.text();
}

TEST_F(sound_player, files_we_play_reach_the_device_and_bad_files_are_logged_once_each) {
  const std::wstring mono16 = file("mono16.wav", wav_pcm_file(1, 8000, 16, 4000));
  const std::wstring stereo8 = file("stereo8.wav", wav_pcm_file(2, 44100, 8, 3000));
  const std::wstring stereo16 = file("stereo16.wav", wav_pcm_file(2, 192000, 16, 5000));
  const std::wstring floats = file("float.wav", wav_riff({wav_format(3, 1, 8000, 32), wav_data(64)}));
  const std::wstring text = file("text.wav", {'h', 'e', 'l', 'l', 'o'});
  const std::wstring gone = missing("gone.wav");

  auto player = create_sound_player("null");
  for (const char* mark : {"first.wav", "second.wav"}) {
    for (const std::wstring& path : {mono16, floats, stereo8, text, gone, stereo16})
      player->play(path);
    player->play(missing(mark));
    ASSERT_TRUE(wait_for(m_log, std::string(mark) + "' is not played")) << m_log.text();
  }

  EXPECT_EQ(m_log.count("float.wav' is not played: format 3 is not linear PCM"), 1u) << m_log.text();
  EXPECT_EQ(m_log.count("text.wav' is not played: not a RIFF WAVE file"), 1u) << m_log.text();
  EXPECT_EQ(m_log.count("gone.wav' is not played: open: No such file or directory"), 1u) << m_log.text();
  // Nothing about the playable files or the device.
  EXPECT_EQ(m_log.lines().size(), 5u) << m_log.text();
}

TEST_F(sound_player, requests_from_several_threads_and_destruction_while_busy) {
  const std::wstring tone = file("tone.wav", wav_pcm_file(2, 48000, 16, 48000));
  auto player = create_sound_player("null");
  std::thread other([&] {
    for (int i = 0; i < 200; ++i)
      player->stop();
  });
  for (int i = 0; i < 200; ++i)
    player->play(tone);
  other.join();
  player.reset();
  EXPECT_TRUE(m_log.lines().empty()) << m_log.text();
}
