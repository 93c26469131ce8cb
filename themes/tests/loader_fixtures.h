#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shared/i_bitmap_resource.h"
#include "shared/i_theme_mgr.h"

namespace s_core::s_test {

// How long a test waits for what must come; a wait this long means a fault.
constexpr auto loader_patience = std::chrono::seconds(10);

// A requester of pictures that keeps every answer, with the thread it came
// on; `during` runs inside the callback.
class s_requester final : public s_resources::i_callback_bitmap_loader {
public:
  struct s_answer {
    std::wstring path;
    bool has_picture = false;
    int width = 0;
    int height = 0;
    s_resources::s_bitmap_error error;
    std::thread::id thread;
  };

  void on_bitmap_loaded(const wchar_t* path, s_resources::i_bitmap_resource* picture, int width, int height,
                        const s_resources::s_bitmap_error* error) override {
    if (during)
      during(path, picture);
    std::lock_guard<std::mutex> lock(m_lock);
    m_answers.push_back({path, picture != nullptr, width, height,
                         error ? *error : s_resources::s_bitmap_error{}, std::this_thread::get_id()});
    m_changed.notify_all();
  }

  // True once `count` answers have come.
  bool wait_for(size_t count) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, loader_patience, [&] { return m_answers.size() >= count; });
  }
  std::vector<s_answer> answers() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_answers;
  }

  std::function<void(const wchar_t*, s_resources::i_bitmap_resource*)> during;

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<s_answer> m_answers;
};

// A door one thread waits at until another opens it.
class s_gate {
public:
  void open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
    m_changed.notify_all();
  }
  bool wait() {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, loader_patience, [&] { return m_open; });
  }
  bool is_open() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open;
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = false;
};

// A picture without pixels that counts how many are alive.
class s_counted_picture final : public s_resources::i_bitmap_resource {
public:
  s_counted_picture(int width, int height) : m_width(width), m_height(height) { ++alive; }
  ~s_counted_picture() override { --alive; }

  bool export_pixels(int, int, int, int, int) override { return false; }
  const uint8_t* pixels(int* size) override {
    if (size)
      *size = 0;
    return nullptr;
  }
  void free_pixels() override {}
  s_platform::h_bitmap hbitmap() override { return nullptr; }
  void stretch(int width, int height, s_resources::s_bitmap_error*) override {
    m_width = width;
    m_height = height;
  }
  int width() override { return m_width; }
  int height() override { return m_height; }
  bool has_alpha() override { return false; }

  static inline std::atomic<int> alive{0};

private:
  int m_width;
  int m_height;
};

} // namespace s_core::s_test
