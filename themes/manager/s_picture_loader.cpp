/*
 * Serves picture requests on one loader thread. request and release mark entries, keyed by path
 * and callback, under m_lock and wake the thread through m_wake. The thread picks entries that
 * wait for a load or were released with a picture, loads or frees them with the lock dropped, and
 * hands each fresh result to its callback through deliver. Every request takes a new serial, so a
 * load that ends after a newer request or a release of its entry is thrown away. Running callbacks
 * are listed in m_deliveries, which lets release wait on m_delivered until no other thread is
 * calling back for that path.
 */
#include "themes/manager/s_picture_loader.h"

#include <algorithm>

#include "shared/i_bitmap_resource.h"
#include "shared/i_double_buffer.h"
#include "shared/s_logger.h"
#include "themes/pictures/picture_file.h"

namespace s_core::s_resources {
using namespace s_logger;

// A null load falls back to load_picture, so m_load is never empty.
s_picture_loader::s_picture_loader(load_fn load) : m_load(load ? std::move(load) : load_fn(load_picture)) {}

s_picture_loader::~s_picture_loader() {
  stop();
}

bool s_picture_loader::start(s_graph::i_double_buffer* surface) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_started || m_stopping)
    return false;
  m_surface = surface;
  m_started = m_thread.start("picture-loader", [this](s_platform::s_stoppable_thread&) { run(); });
  return m_started;
}

void s_picture_loader::stop() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stopping)
      return;
    m_stopping = true;
  }
  m_wake.notify_all();
  // The same bound is tried again until the thread ends, because the entries freed below must not
  // be freed while the thread can still touch them; the warning is logged only once.
  if (!m_thread.stop(stop_bound_ms)) {
    log_f(L"Picture loader has not stopped in %d ms", L"", 0, WARNING, int(stop_bound_ms));
    while (!m_thread.stop(stop_bound_ms)) {
    }
  }
  // The entries are swapped out under the lock and their pictures freed after it, so no release
  // runs with m_lock held.
  std::map<s_key, s_entry> entries;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    entries.swap(m_entries);
  }
  for (auto& [key, entry] : entries)
    safe_release(entry.picture);
}

void s_picture_loader::request(const wchar_t* path, i_callback_bitmap_loader* callback, int width,
                               int height) {
  if (!path || !callback)
    return;
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_stopping)
    return;
  s_key key{path, callback};
  const auto it = m_entries.find(key);
  // A failed load is tried again: the file may be there now.
  if (it != m_entries.end() && it->second.state == loaded && it->second.picture &&
      it->second.width == width && it->second.height == height) {
    deliver(lock, key.first, callback, it->second.picture, s_bitmap_error{});
    return;
  }
  // A new or repeated request puts the entry back to waiting with a fresh serial, so a load still
  // running for the older request is dropped when it returns; a 64 x 48 request after a 0 x 0 one
  // also lands here and loads again.
  s_entry& entry = m_entries[std::move(key)];
  entry.state = waiting;
  entry.width = width;
  entry.height = height;
  entry.serial = ++m_serial;
  m_work = true;
  m_wake.notify_one();
}

void s_picture_loader::release(const wchar_t* path) {
  if (!path)
    return;
  const std::wstring name = path;
  std::unique_lock<std::mutex> lock(m_lock);
  // Keys order by path first, so every entry of the path lies in one run starting here.
  for (auto it = m_entries.lower_bound({name, nullptr}); it != m_entries.end() && it->first.first == name;) {
    if (it->second.picture) {
      // The loader thread frees it.
      it->second.state = released;
      m_work = true;
      ++it;
    } else {
      // An entry without a picture is erased at once; if the thread is loading it, serve no longer
      // finds it and drops the result.
      it = m_entries.erase(it);
    }
  }
  if (m_work)
    m_wake.notify_one();
  // Once this returns, no other thread is inside a callback for this path; a thread that is itself
  // inside a callback does not wait (see delivering).
  m_delivered.wait(lock, [&] { return !delivering(name); });
}

size_t s_picture_loader::entry_count() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_entries.size();
}

void s_picture_loader::run() {
  if (m_surface && !m_surface->make_thread_context_current())
    log_s(L"Picture loader has no GL context: tiled pictures cannot be made on its thread", L"", 0, WARNING);
  serve_until_stopped();
  if (m_surface)
    m_surface->release_thread_context();
}

void s_picture_loader::serve_until_stopped() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    // Woken by a request, a release or stop.
    m_wake.wait(lock, [&] { return m_work || m_stopping; });
    while (!m_stopping) {
      // The search starts over after each served entry, because serve drops the lock and the map
      // may change meanwhile.
      const auto it = std::find_if(m_entries.begin(), m_entries.end(), [](const auto& item) {
        return item.second.state == waiting || (item.second.state == released && item.second.picture);
      });
      if (it == m_entries.end()) {
        // Cleared only after a full scan under the lock finds nothing, so a request made while an
        // entry was served is not missed.
        m_work = false;
        break;
      }
      serve(lock, it);
    }
    if (m_stopping)
      return;
  }
}

void s_picture_loader::serve(std::unique_lock<std::mutex>& lock, std::map<s_key, s_entry>::iterator it) {
  if (it->second.state == released) {
    i_bitmap_resource* picture = it->second.picture;
    // Erased before the lock is dropped, so no other path can free the same picture.
    m_entries.erase(it);
    lock.unlock();
    picture->release();
    lock.lock();
    return;
  }
  // Copied out, because the entry may be erased while the lock is dropped for the load.
  const s_key key = it->first;
  const uint64_t serial = it->second.serial;
  const int width = it->second.width;
  const int height = it->second.height;
  i_bitmap_resource* old = it->second.picture;
  it->second.picture = nullptr;
  lock.unlock();
  safe_release(old);
  s_bitmap_error error;
  i_bitmap_resource* picture = m_load(key.first.c_str(), width, height, &error);
  lock.lock();
  // A release or a new request of the entry while the file was decoded
  // makes this result stale; so does the manager's end.
  const auto now = m_entries.find(key);
  if (m_stopping || now == m_entries.end() || now->second.serial != serial || now->second.state != waiting) {
    lock.unlock();
    safe_release(picture);
    lock.lock();
    return;
  }
  now->second.picture = picture;
  now->second.state = loaded;
  // A failed load is delivered too, with a null picture and its error; the entry is then loaded
  // without a picture, so the next request loads again.
  deliver(lock, key.first, key.second, picture, error);
}

void s_picture_loader::deliver(std::unique_lock<std::mutex>& lock, const std::wstring& path,
                               i_callback_bitmap_loader* callback, i_bitmap_resource* picture,
                               const s_bitmap_error& error) {
  // The entry may go while the callback runs; its picture stays for the call.
  if (picture)
    picture->add_ref();
  const std::thread::id self = std::this_thread::get_id();
  m_deliveries.push_back({path, self});
  // Its destructor runs when the callback returns or throws: it drops the extra reference, takes
  // back the lock that serve expects held, removes this thread's record and wakes waiting
  // releases.
  struct s_relock {
    s_picture_loader& loader;
    std::unique_lock<std::mutex>& lock;
    i_bitmap_resource* picture;
    std::thread::id self;
    ~s_relock() {
      safe_release(picture);
      lock.lock();
      auto& list = loader.m_deliveries;
      const auto mine =
          std::find_if(list.rbegin(), list.rend(), [&](const s_delivery& d) { return d.thread == self; });
      if (mine != list.rend())
        list.erase(std::next(mine).base());
      loader.m_delivered.notify_all();
    }
  } relock{*this, lock, picture, self};
  lock.unlock();
  const int width = picture ? picture->width() : 0;
  const int height = picture ? picture->height() : 0;
  callback->on_bitmap_loaded(path.c_str(), picture, width, height, &error);
}

bool s_picture_loader::delivering(const std::wstring& path) const {
  const std::thread::id self = std::this_thread::get_id();
  // A thread inside a callback never waits, so two callbacks releasing each
  // other's paths cannot wait for each other.
  const auto on = [&](const s_delivery& d) { return d.thread == self; };
  if (std::any_of(m_deliveries.begin(), m_deliveries.end(), on))
    return false;
  return std::any_of(m_deliveries.begin(), m_deliveries.end(),
                     [&](const s_delivery& d) { return d.path == path; });
}

} // namespace s_core::s_resources
