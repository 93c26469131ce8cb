#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/stoppable_thread.h"
#include "shared/export.h"
#include "shared/i_theme_mgr.h"

namespace s_core::s_resources {

// The theme manager's picture requests and the thread that serves them:
// JPEG files decoded (and stretched to a requested size) on the loader
// thread, each requester told there through its callback. Every requester
// has an entry of its own per path, so two requesters of one path never
// replace each other's callback; a release names the path and lets every
// entry of it go.
//
// Callbacks run without the lock: one may request or release pictures,
// build tiled pictures, or answer nothing at all. A release waits for a
// callback of its path running on another thread, and a result decoded for
// an entry that was released or requested again meanwhile is dropped, so no
// callback reaches a requester after its release.
//
// Lock order: m_lock is the innermost lock of the manager; nothing is called
// with it held but the picture's own release.
class KVR_EXPORT s_picture_loader {
public:
  // How long stop waits for the thread before it says so in the log (and
  // then goes on waiting: the thread may be inside a decode or a callback).
  static constexpr unsigned stop_bound_ms = 3000;

  // Loads the file at the requested size (0 x 0: its own) with a reference
  // for the caller, or gives null and fills the error record.
  using load_fn =
      std::function<i_bitmap_resource*(const wchar_t* path, int width, int height, s_bitmap_error* error)>;

  // JPEG files through load_picture; tests give other loads.
  explicit s_picture_loader(load_fn load = {});
  ~s_picture_loader();
  s_picture_loader(const s_picture_loader&) = delete;
  s_picture_loader& operator=(const s_picture_loader&) = delete;

  // Starts the thread, which first makes the surface's thread context
  // current (the surface is borrowed and outlives stop). Only the first
  // call acts; false for later ones and after stop.
  bool start(s_graph::i_double_buffer* surface);
  // Ends the thread (requests still waiting are not served) and lets every
  // picture go; later requests are ignored. UI thread.
  void stop();

  void request(const wchar_t* path, i_callback_bitmap_loader* callback, int width, int height);
  void release(const wchar_t* path);

  // Entries held (waiting, loaded or still to be freed), for tests.
  size_t entry_count();

private:
  enum e_state { waiting, loaded, released };

  using s_key = std::pair<std::wstring, i_callback_bitmap_loader*>;

  struct s_entry {
    e_state state = waiting;
    i_bitmap_resource* picture = nullptr; // one reference, or null
    int width = 0;
    int height = 0;
    uint64_t serial = 0; // of the latest request; a load for an older one is dropped
  };

  // A callback running now, so that a release of its path can wait for it.
  struct s_delivery {
    std::wstring path;
    std::thread::id thread;
  };

  // The thread: its GL context current while it serves.
  void run();
  void serve_until_stopped();
  // Serves the entry; called and returning with the lock held.
  void serve(std::unique_lock<std::mutex>& lock, std::map<s_key, s_entry>::iterator it);
  // Calls the callback with the lock released, the picture held meanwhile.
  void deliver(std::unique_lock<std::mutex>& lock, const std::wstring& path,
               i_callback_bitmap_loader* callback, i_bitmap_resource* picture, const s_bitmap_error& error);
  bool delivering(const std::wstring& path) const;

  const load_fn m_load;
  std::mutex m_lock;                   // guards everything below but the thread
  std::condition_variable m_wake;      // work or stop for the thread
  std::condition_variable m_delivered; // a delivery ended
  std::map<s_key, s_entry> m_entries;
  std::vector<s_delivery> m_deliveries;
  uint64_t m_serial = 0;
  bool m_work = false;
  bool m_started = false;
  bool m_stopping = false;
  s_graph::i_double_buffer* m_surface = nullptr;
  // Last: destroyed first, so the thread is gone before the state it uses.
  s_platform::s_stoppable_thread m_thread;
};

} // namespace s_core::s_resources
