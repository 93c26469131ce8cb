#pragma once
#include <string>

#include "hosts/relaytray/core/i_listener_helper.h"
#include "shared/i_config.h"
#include "shared/i_device.h"
#include "shared/i_device_enum.h"
#include "shared/i_storage_packets.h"
#include "shared/i_unitmaster.h"
#include "shared/i_wirehub.h"

namespace s_core::s_relaytray {

// The relay's core objects and the device picker over them: every device the
// configuration creates gets the packet store; the first sharing device
// ("RIDIVI") is held and reports its client's events here (started,
// connected, stopped, passed on to the listener), the first NMEA device
// ("NMEA") is bound to its link and held. A second device of either type is
// left alone: holding it as well would leave the first one held when the
// device controller goes.
//
// Built, walked and released on the user-interface thread; on_device_event
// arrives on the sharing device's threads and only calls the listener.
class s_client_kvr_helper final : public s_devices::i_device_enum, public s_devices::i_callback_device_obj {
public:
  explicit s_client_kvr_helper(i_listener_helper* listener) : m_listener(listener) {}
  ~s_client_kvr_helper() { release(); }
  s_client_kvr_helper(const s_client_kvr_helper&) = delete;
  s_client_kvr_helper& operator=(const s_client_kvr_helper&) = delete;

  void on_device(const wchar_t* type_id, const wchar_t* device_id, s_devices::i_device* device,
                 int mode) override;
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override;

  // Lets go of everything in the order that leaves no device without its
  // store or links: NMEA device, sharing device, device controller, link
  // controller, configuration, packet store. The sharing device's events are
  // no longer heard from the start of it.
  void release();

  // Each holds one reference, or is null.
  i_config* config = nullptr;
  s_proto::i_storage_packets* store = nullptr;
  s_devices::i_unitmaster* units = nullptr;
  s_io::i_wirehub* links = nullptr;
  s_devices::i_device* sharing = nullptr;
  s_devices::i_device* nmea = nullptr;
  std::wstring sharing_id, nmea_id;

private:
  i_listener_helper* const m_listener;
};

} // namespace s_core::s_relaytray
