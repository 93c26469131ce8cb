// A device module for the controller's tests, built once per way of breaking
// the module contract (see CMakeLists.txt). Its device and tuner use the real
// device base.
#include <string>

#include "devices/pingnode/s_device.h"
#include "devices/pingnode/s_device_tuner.h"
#include "shared/device_module.h"
#include "shared/i_wirehub.h"
#include "shared/s_variant.h"

#define FAKE_TEXT2(x) #x
#define FAKE_TEXT(x) FAKE_TEXT2(x)
#ifndef FAKE_TYPE
#define FAKE_TYPE FAKE
#endif

namespace {

using namespace s_core;
using namespace s_core::s_devices;

const wchar_t* const type_id = L"" FAKE_TEXT(FAKE_TYPE);

// Answers "type" and its setting "x"; asks the link controller for a link
// named after itself when bound.
class s_fake_device final : public s_device {
public:
  void bind_links(s_io::i_wirehub* wirehub) override {
    if (wirehub)
      wirehub->has_link(device_id().c_str());
  }
  bool set_param(const wchar_t*, s_variant*) override { return false; }
  bool get_param(const wchar_t* name, s_variant* value) override {
    const std::wstring n = name ? name : L"";
    if (!value || (n != L"type" && n != L"x"))
      return false;
    value->set_wstring(n == L"type" ? type_id : m_x.c_str());
    return true;
  }
  void apply_config() override { m_x = get_prop(L"x"); }

private:
  std::wstring m_x;
};

class s_fake_tuner final : public s_device_tuner {
public:
  bool get_param(const wchar_t* name, s_variant* value) override {
    if (!value || std::wstring(name ? name : L"") != L"type")
      return false;
    value->set_wstring(type_id);
    return true;
  }
  void on_receive(unsigned char*, unsigned, unsigned) override {}
  bool request(const wchar_t*, s_variant*) override { return true; }
};

} // namespace

#ifndef FAKE_NO_DEVICE_EXPORT
KVR_DEVICE_EXPORT i_device* create_device_object() {
#ifdef FAKE_NULL_DEVICE
  return nullptr;
#else
  return new s_fake_device;
#endif
}
#endif

#ifndef FAKE_NO_GUID_EXPORT
KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return type_id;
}
#endif

#ifndef FAKE_NO_TUNER_EXPORT
KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
#ifdef FAKE_NULL_TUNER
  return nullptr;
#else
  return new s_fake_tuner;
#endif
}
#endif
