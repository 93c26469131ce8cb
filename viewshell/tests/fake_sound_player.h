#pragma once
#include "platform/sound_player.h"
#include "platform/utf16.h"
#include "viewshell/tests/fake_sounder.h"

namespace s_core::s_test {

// A sound player that writes what it is asked into a journal:
// "play /opt/kvr700/Alarm/alarm1.wav", "stop".
class s_fake_sound_player final : public s_platform::i_sound_player {
public:
  explicit s_fake_sound_player(s_device_journal& journal) : m_journal(journal) {}
  void play(const std::wstring& path) override { m_journal.add("play " + s_platform::to_utf8(path)); }
  void stop() override { m_journal.add("stop"); }

private:
  s_device_journal& m_journal;
};

} // namespace s_core::s_test
