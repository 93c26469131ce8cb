// A sharing device without a network for the dialog's tests: it answers the
// names the relay sends and starts its "client" at the first tick after
// "begin_work", on the relay's tick thread, as the real one starts its
// client at a tick after hearing a server, and connects it at once. With
// the attribute
// test_bad_sentences="N" it then puts N shared depth sentences with a wrong
// checksum into the store.
#include <atomic>
#include <string>
#include <string_view>

#include "devices/pingnode/s_device.h"
#include "shared/device_module.h"
#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"
#include "tests/support/nmea_sentence.h"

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
    if (!m_working || m_client.exchange(true))
      return;
    notify(L"ridivi_client_started", nullptr);
    notify(L"ridivi_client_connected", nullptr);
    for (int i = 0; i < m_bad_sentences; ++i)
      share_bad_sentence();
  }
  void apply_config() override {
    m_bad_sentences = std::stoi(L"0" + entry().node.get_prop(L"test_bad_sentences"));
  }

private:
  void share_bad_sentence() {
    if (storage())
      storage()->put_data(s_proto::packet_type::nma1,
                          s_test::nmea_message(L"SD", L"DBT", "$SDDBT,,f,007.50,M,,F*00\r\n"), 0);
  }

  std::atomic<bool> m_working{false}, m_client{false};
  int m_bad_sentences = 0;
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
