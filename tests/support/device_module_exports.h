#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dynlib.h"
#include "shared/device_module.h"

namespace s_core::s_test {

// The entry points of a device module without a tuner, as the device
// controller finds them: the module at `relative` (under the program folder)
// loads, names itself `guid`, makes no tuner and makes a device, which
// `check` may try before the last reference to it is released.
inline void expect_device_module_without_tuner(const wchar_t* relative, const wchar_t* guid,
                                               const std::function<void(s_devices::i_device*)>& check = {}) {
  s_platform::s_dynlib lib;
  ASSERT_TRUE(lib.open(std::wstring(L"" KVR_BIN_DIR "/") + relative)) << testing::PrintToString(lib.error());
  auto guid_of = lib.function<s_devices::get_device_guid_fn>("get_device_guid");
  auto create = lib.function<s_devices::create_device_object_fn>("create_device_object");
  auto tuner = lib.function<s_devices::create_tuner_device_object_fn>("create_tuner_device_object");
  ASSERT_TRUE(guid_of && create && tuner);
  EXPECT_STREQ(guid_of(), guid);
  EXPECT_EQ(tuner(), nullptr);
  s_devices::i_device* d = create();
  ASSERT_NE(d, nullptr);
  if (check)
    check(d);
  EXPECT_EQ(d->release(), 0);
}

} // namespace s_core::s_test
