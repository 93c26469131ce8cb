#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shared/i_device.h"
#include "shared/s_variant.h"

// What the players' tests share: the receiver of a device's events, and the
// application's commands and queries to a player by name.
namespace s_core::s_test {

// Receives a device's events on whatever thread raises them, as
// "<device id> <event>", followed by " <n>" for a byte value and by
// " <letters>" for a four-letter code (" 0" for none); a test may answer one
// from `on_event`, which gets the event's name. Reading a file raises
// "player_loading" events as it goes, left out of seen() and count().
class s_device_events final : public s_devices::i_callback_device_obj {
public:
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override {
    std::wstring line = std::wstring(device_id) + L" " + event;
    if (value && value->kind == var_uchar)
      line += L" " + std::to_wstring(value->value.uc);
    else if (value && value->kind == var_uint)
      line += L" " + code_text(value->value.u);
    else
      EXPECT_EQ(value, nullptr) << "a value of another kind";
    if (std::wstring(event) == L"player_loading") {
      std::lock_guard lock(m_lock);
      ++m_loading;
      return;
    }
    if (on_event)
      on_event(event);
    std::lock_guard lock(m_lock);
    m_seen.push_back(line);
  }
  size_t count() const {
    std::lock_guard lock(m_lock);
    return m_seen.size();
  }
  std::vector<std::wstring> seen() const {
    std::lock_guard lock(m_lock);
    return m_seen;
  }
  // How many of the events seen begin with `text` ("PLY1 player_paused").
  size_t count(const std::wstring& text) const {
    std::lock_guard lock(m_lock);
    size_t n = 0;
    for (const std::wstring& s : m_seen)
      n += s.compare(0, text.size(), text) == 0;
    return n;
  }
  size_t loading_events() const {
    std::lock_guard lock(m_lock);
    return m_loading;
  }
  static std::wstring code_text(uint32_t code) {
    if (code == 0)
      return L"0";
    std::wstring text;
    for (int shift = 24; shift >= 0; shift -= 8)
      text += wchar_t((code >> shift) & 0xFF);
    return text;
  }
  std::function<void(const std::wstring& event)> on_event;

private:
  mutable std::mutex m_lock;
  std::vector<std::wstring> m_seen;
  size_t m_loading = 0;
};

// Calls on the player `device` as the application makes them.
struct s_player_calls {
  s_devices::i_device* device = nullptr;

  bool set(const wchar_t* name) { return device->set_param(name, nullptr); }
  bool set_file(const std::filesystem::path& path) {
    s_variant v;
    v.set_wstring(path.wstring().c_str());
    return device->set_param(L"set_file_name", &v);
  }
  template <class T> bool set_value(const wchar_t* name, void (s_variant::*setter)(T), T value) {
    s_variant v;
    (v.*setter)(value);
    return device->set_param(name, &v);
  }
  bool play(uint8_t on) { return set_value(L"play_file", &s_variant::set_uchar, (unsigned char)on); }
  bool query(const wchar_t* name) {
    s_variant v;
    return device->get_param(name, &v);
  }
  // A text answer, or "(false)".
  std::wstring text(const wchar_t* name, s_variant* in = nullptr) {
    s_variant own;
    s_variant& v = in ? *in : own;
    if (!device->get_param(name, &v))
      return L"(false)";
    return v.kind == var_wstring && v.value.ws ? v.value.ws : L"(not a text)";
  }
  // The file chooser's look at a file by its path.
  bool look_at(const std::filesystem::path& path) {
    s_variant v;
    v.set_wstring(path.wstring().c_str());
    return device->get_param(L"is_right_file", &v);
  }
  // A uint answer, or UINT32_MAX when there is none.
  uint32_t number(const wchar_t* name) {
    s_variant v;
    return device->get_param(name, &v) && v.kind == var_uint ? v.value.u : UINT32_MAX;
  }
  // The application's order: choose, check and keep, have it read; then
  // waits until it is read (play is allowed: it answers a pause).
  void choose(const std::filesystem::path& path) {
    ASSERT_TRUE(set_file(path));
    ASSERT_TRUE(query(L"is_right_file_select"));
    ASSERT_TRUE(set(L"initial_packets"));
    ASSERT_TRUE(wait_read());
  }
  // Until the file is read and play allowed, at most `ms`.
  bool wait_read(int ms = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!play(0)) {
      if (std::chrono::steady_clock::now() > until)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
};

} // namespace s_core::s_test
