#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/utf16.h"
#include "shared/i_device.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "unitmaster/unitmaster.h"

namespace s_core::s_test {

// A text answer of a device ("?" when it has none).
inline std::wstring text_param(s_devices::i_device* device, const wchar_t* name) {
  s_variant value;
  if (!device->get_param(name, &value) || value.kind != var_wstring || !value.value.ws)
    return L"?";
  return value.value.ws;
}

// A fresh controller and log for each test, and the fake modules' paths.
class unitmaster_fixture : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(m_units = s_devices::create_unitmaster(), nullptr); }
  void TearDown() override { safe_release(m_units); }

  // The path of a fake module as the configuration names it.
  static std::wstring fake(const char* name) {
    return L"devices/test/" + s_platform::from_utf8(name) + L".dev";
  }

  // Whether the process still has a fake module mapped (asks without loading).
  static bool mapped(const char* name) {
    const std::string file = std::string(KVR_BIN_DIR) + "/devices/test/" + name + ".dev";
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
      ::dlclose(handle);
    return handle != nullptr;
  }

  static s_device_entry entry(const wchar_t* id, const wchar_t* x = L"") {
    return {id, {L"device", {{L"id", id}, {L"x", x}}, {}}};
  }

  s_log_capture m_log;
  s_devices::i_unitmaster* m_units = nullptr;
};

} // namespace s_core::s_test
