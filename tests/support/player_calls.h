#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shared/i_device.h"
#include "shared/s_variant.h"

// What the players' tests share: the receiver of a device's events, and the
// application's commands and queries to a player by name.
namespace s_core::s_test {

// Receives a device's events on whatever thread raises them, as
// "<device id> <event>"; a test may answer one from `on_event`.
class s_device_events final : public s_devices::i_callback_device_obj {
public:
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override {
    EXPECT_EQ(value, nullptr);
    if (on_event)
      on_event();
    std::lock_guard lock(m_lock);
    m_seen.push_back(std::wstring(device_id) + L" " + event);
  }
  size_t count() const {
    std::lock_guard lock(m_lock);
    return m_seen.size();
  }
  std::vector<std::wstring> seen() const {
    std::lock_guard lock(m_lock);
    return m_seen;
  }
  std::function<void()> on_event;

private:
  mutable std::mutex m_lock;
  std::vector<std::wstring> m_seen;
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
  // The application's order: choose, check and keep, publish.
  void choose(const std::filesystem::path& path) {
    ASSERT_TRUE(set_file(path));
    ASSERT_TRUE(query(L"is_right_file_select"));
    ASSERT_TRUE(set(L"initial_packets"));
  }
};

} // namespace s_core::s_test
