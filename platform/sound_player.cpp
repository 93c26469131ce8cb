// The ALSA sound player: requests go into a short queue, a thread of its own
// reads each file, opens the device for it and writes the frames in slices
// so that the next request ends the sound within a slice.
#include "platform/sound_player.h"

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "platform/thread_name.h"
#include "platform/utf16.h"
#include "platform/wav_pcm.h"
#include "shared/s_logger.h"

// alsa-lib 1.2.8 declares snd_lib_error_set_local outside its C block.
extern "C" {
#include <alsa/asoundlib.h>
}

namespace s_core::s_platform {
namespace {

// Requests waiting beyond this are dropped oldest first: each would only
// have ended the one before it.
constexpr size_t max_pending = 8;
// How much the device buffers, and the slice written at a time: a stop
// takes effect within about a slice.
constexpr unsigned device_latency_us = 200000;
constexpr unsigned slices_a_second = 20;
// Files whose failure was logged are remembered up to this many.
constexpr size_t max_files_logged = 64;

// ALSA writes its own complaints to stderr; ours name the device and the
// reason. Set for the player's thread only.
void quiet_alsa(const char*, int, const char*, int, const char*, va_list) {}

std::wstring alsa_text(int code) {
  return from_utf8(snd_strerror(code));
}

class s_alsa_sound_player final : public i_sound_player {
public:
  explicit s_alsa_sound_player(std::string device) : m_device(std::move(device)) {
    m_thread = std::thread([this] {
      name_this_thread("sound-player");
      run();
    });
  }

  ~s_alsa_sound_player() override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_closing = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }

  void play(const std::wstring& path) override { post({false, path}); }
  void stop() override { post({true, {}}); }

private:
  struct s_request {
    bool stop;
    std::wstring path;
  };

  void post(s_request request) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_pending.size() >= max_pending)
        m_pending.pop_front();
      m_pending.push_back(std::move(request));
    }
    m_wake.notify_all();
  }

  // Waits for the next request; false when the player closes.
  bool take(s_request& request) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_wake.wait(lock, [this] { return m_closing || !m_pending.empty(); });
    if (m_closing)
      return false;
    request = std::move(m_pending.front());
    m_pending.pop_front();
    return true;
  }

  // Whether the sound that plays must end.
  bool interrupted() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_closing || !m_pending.empty();
  }

  void run() {
    snd_lib_error_set_local(quiet_alsa);
    s_request request;
    while (take(request))
      if (!request.stop)
        play_file(request.path);
  }

  void play_file(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    std::wstring error;
    if (read_file(path, wav_max_file_size, bytes, error) != e_read_file::ok)
      return file_failed(path, error);
    s_wav_pcm pcm;
    if (!read_wav_pcm(bytes.data(), bytes.size(), pcm, error))
      return file_failed(path, error);

    snd_pcm_t* handle = nullptr;
    // Non-blocking open: a device held by another program must not hold the
    // thread; the writes then block, a slice at a time.
    int rc = snd_pcm_open(&handle, m_device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0) {
      if (!m_device_failure_logged)
        s_logger::log_f(L"Sound device '%S' cannot be opened (%s): sounds stay silent", L"", 0,
                        s_logger::WARNING, m_device.c_str(), alsa_text(rc).c_str());
      m_device_failure_logged = true;
      return;
    }
    m_device_failure_logged = false;
    snd_pcm_nonblock(handle, 0);
    rc = snd_pcm_set_params(handle, pcm.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                            SND_PCM_ACCESS_RW_INTERLEAVED, pcm.channels, pcm.rate, 1, device_latency_us);
    if (rc < 0) {
      snd_pcm_close(handle);
      return file_failed(path, L"the sound device refuses its format (" + alsa_text(rc) + L")");
    }
    write_frames(handle, path, bytes.data() + pcm.data_offset, pcm);
    snd_pcm_close(handle);
  }

  void write_frames(snd_pcm_t* handle, const std::wstring& path, const uint8_t* at, const s_wav_pcm& pcm) {
    const size_t frame = pcm.frame_size();
    const snd_pcm_uframes_t slice = std::max<snd_pcm_uframes_t>(1, pcm.rate / slices_a_second);
    size_t left = pcm.frames();
    while (left > 0) {
      if (interrupted()) {
        snd_pcm_drop(handle);
        return;
      }
      snd_pcm_sframes_t written = snd_pcm_writei(handle, at, std::min<snd_pcm_uframes_t>(left, slice));
      if (written < 0)
        written = snd_pcm_recover(handle, int(written), 1);
      if (written < 0) {
        if (!m_device_failure_logged)
          s_logger::log_f(L"Sound device '%S' failed while playing '%s' (%s)", L"", 0, s_logger::WARNING,
                          m_device.c_str(), path.c_str(), alsa_text(int(written)).c_str());
        m_device_failure_logged = true;
        snd_pcm_drop(handle);
        return;
      }
      at += size_t(written) * frame;
      left -= size_t(written);
    }
    snd_pcm_drain(handle);
  }

  void file_failed(const std::wstring& path, const std::wstring& reason) {
    if (m_files_logged.count(path) || m_files_logged.size() >= max_files_logged)
      return;
    m_files_logged.insert(path);
    s_logger::log_f(L"Sound file '%s' is not played: %s", L"", 0, s_logger::WARNING, path.c_str(),
                    reason.c_str());
  }

  const std::string m_device;
  std::mutex m_lock; // guards m_pending and m_closing
  std::condition_variable m_wake;
  std::deque<s_request> m_pending;
  bool m_closing = false;
  // The thread's own.
  bool m_device_failure_logged = false;
  std::set<std::wstring> m_files_logged;
  std::thread m_thread;
};

} // namespace

std::unique_ptr<i_sound_player> create_sound_player(const std::string& device) {
  return std::make_unique<s_alsa_sound_player>(device);
}

} // namespace s_core::s_platform
