#include "hosts/relaytray/core/s_client_kvr_helper.h"

#include <exception>
#include <string_view>

#include "shared/s_logger.h"

namespace s_core::s_relaytray {
using namespace s_logger;

void s_client_kvr_helper::on_device(const wchar_t* type_id, const wchar_t* device_id,
                                    s_devices::i_device* device, int) {
  if (!device)
    return;
  device->set_storage(store);
  const std::wstring_view type = type_id ? type_id : L"";
  const wchar_t* id = device_id ? device_id : L"";
  if (type == L"RIDIVI") {
    if (sharing) {
      log_f(L"Second network sharing device '%s' is not used", L"", 0, WARNING, id);
      return;
    }
    device->add_ref();
    sharing = device;
    sharing_id = id;
    device->set_callback(this);
  } else if (type == L"NMEA") {
    if (nmea) {
      log_f(L"Second NMEA device '%s' is not used", L"", 0, WARNING, id);
      return;
    }
    device->bind_links(links);
    device->add_ref();
    nmea = device;
    nmea_id = id;
  }
}

// The client's life as the sharing device raises it: started (connecting),
// connected, stopped (lost, refused or given up); the device logs each.
void s_client_kvr_helper::on_device_event(const wchar_t*, const wchar_t* event, s_variant*) {
  const std::wstring_view e = event ? event : L"";
  if (!m_listener)
    return;
  if (e == L"ridivi_client_started")
    m_listener->on_client_started();
  else if (e == L"ridivi_client_connected")
    m_listener->on_client_connected();
  else if (e == L"ridivi_client_stopped")
    m_listener->on_client_stopped();
}

void s_client_kvr_helper::release() {
  if (sharing)
    sharing->set_callback(nullptr);
  safe_release(nmea);
  safe_release(sharing);
  // The controller reports a device held elsewhere by throwing; the relay
  // holds none by then, and shutting down must go on whatever it says.
  try {
    safe_release(units);
  } catch (const std::exception& e) {
    log_f(L"Device controller: '%S'", L"", 0, ERROR, e.what());
  }
  safe_release(links);
  safe_release(config);
  safe_release(store);
  sharing_id.clear();
  nmea_id.clear();
}

} // namespace s_core::s_relaytray
