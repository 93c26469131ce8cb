#pragma once
#include "shared/config_records.h"
#include "shared/i_device.h"
#include "shared/i_unitmaster.h"
#include "unitmaster/unitmaster.h"

// nmea.dev loaded by the device controller from the program folder, as the
// programs load it, with devices made from configuration elements; other
// device modules beside it on request.
class s_nmea_module {
public:
  static constexpr const wchar_t* path = L"devices/nmea.dev";

  s_nmea_module() : m_units(s_core::s_devices::create_unitmaster()) {}
  ~s_nmea_module() { s_core::safe_release(m_units); }
  s_nmea_module(const s_nmea_module&) = delete;
  s_nmea_module& operator=(const s_nmea_module&) = delete;

  // The device made from `node` (its "id" names it) by the module at
  // `module`, with a reference the caller releases before the module goes;
  // null when it cannot be made.
  s_core::s_devices::i_device* create(const s_core::s_config_node& node, const wchar_t* module = path) {
    const s_core::s_device_entry entry{node.get_prop(L"id"), node};
    if (!m_units || !m_units->load_module(module) || !m_units->create_device(module, &entry))
      return nullptr;
    return m_units->get_device(entry.id.c_str());
  }

  s_core::s_devices::i_unitmaster* units() { return m_units; }

private:
  s_core::s_devices::i_unitmaster* m_units;
};
