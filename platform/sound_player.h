#pragma once
#include <memory>
#include <string>

// Sound files played without waiting for them, one at a time: the caller
// names a file and goes on; an alarm never holds up the thread that raised it.
namespace s_core::s_platform {

class i_sound_player {
public:
  virtual ~i_sound_player() = default;
  // Starts the file and returns at once; a sound still playing stops first.
  virtual void play(const std::wstring& path) = 0;
  // Stops the sound that plays, if any; returns at once.
  virtual void stop() = 0;
};

// Plays WAVE files (linear PCM, as wav_pcm.h reads them) through the ALSA
// PCM `device` on a thread of its own. Requests are taken in the order they
// came; one that arrives while a sound plays ends that sound. Nothing is
// reported to the caller: a device that cannot be opened is logged once
// (once more only after it has worked in between) and the player stays
// silent; a file that cannot be read or played is logged once per path.
// Destruction stops the sound and ends the thread.
//
// Lock order: the player's request lock is a leaf; callers may hold their
// own lock while they call play and stop.
std::unique_ptr<i_sound_player> create_sound_player(const std::string& device = "default");

} // namespace s_core::s_platform
