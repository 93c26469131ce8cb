#pragma once
#include "shared/config_records.h"
#include "shared/i_device.h"
#include "shared/i_unitmaster.h"
#include "unitmaster/unitmaster.h"

namespace s_core::s_test {

// Device modules loaded by a device controller of their own from the
// program folder, as the programs load them, with devices made from
// configuration elements. Link unitmaster to use it.
class s_device_modules {
public:
  s_device_modules() : m_units(s_devices::create_unitmaster()) {}
  ~s_device_modules() { safe_release(m_units); }
  s_device_modules(const s_device_modules&) = delete;
  s_device_modules& operator=(const s_device_modules&) = delete;

  // The device made from `node` (its "id" names it) by the module at
  // `module`, with a reference the caller releases before the controller
  // goes; null when it cannot be made.
  s_devices::i_device* create(const s_config_node& node, const wchar_t* module) {
    const s_device_entry entry{node.get_prop(L"id"), node};
    if (!m_units || !m_units->load_module(module) || !m_units->create_device(module, &entry))
      return nullptr;
    return m_units->get_device(entry.id.c_str());
  }

  s_devices::i_unitmaster* units() { return m_units; }

private:
  s_devices::i_unitmaster* m_units;
};

} // namespace s_core::s_test
