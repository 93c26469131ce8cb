// A sharing device without a network for the dialog's tests: it answers the
// names the relay sends and starts its "client" at the first tick after
// "begin_work", on the relay's tick thread, as the real one starts its
// client at a tick after hearing a server.
#include <atomic>
#include <string_view>

#include "devices/pingnode/s_device.h"
#include "shared/device_module.h"

using namespace s_core;
using namespace s_core::s_devices;

namespace {

class s_standin_ridivi final : public s_device {
public:
  void bind_links(s_io::i_wirehub*) override {}
  bool set_param(const wchar_t* name, s_variant*) override {
    const std::wstring_view n = name ? name : L"";
    if (n == L"begin_work")
      m_working = true;
    else if (n == L"stop")
      m_working = false;
    else if (n != L"only_client_role")
      return refuse_unknown_param(name);
    return true;
  }
  bool get_param(const wchar_t* name, s_variant*) override { return refuse_unknown_param(name); }
  void tick(unsigned) override {
    if (m_working && !m_client.exchange(true))
      notify(L"ridivi_client_started", nullptr);
  }
  void apply_config() override {}

private:
  std::atomic<bool> m_working{false}, m_client{false};
};

} // namespace

KVR_DEVICE_EXPORT i_device* create_device_object() {
  return new s_standin_ridivi();
}

KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"RIDIVI";
}

KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
  return nullptr;
}
