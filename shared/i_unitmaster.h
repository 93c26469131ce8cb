#pragma once
#include "shared/config_records.h"
#include "shared/i_ref.h"

namespace s_core::s_io {
class i_wirehub;
}

namespace s_core::s_devices {

class i_device;
class i_device_tuner;
class i_device_enum;

// The device controller: loads device modules by path and keeps one device per
// configured device entry. Getters add a reference that the caller releases.
// A module that breaks its contract makes create_device or create_tuner throw
// s_unitmaster_exeption, and so does the last release when a device is still
// held elsewhere (after everything else has been let go).
class i_unitmaster : public i_ref {
public:
  virtual bool load_module(const wchar_t* module_path) = 0;
  virtual bool is_module_loaded(const wchar_t* module_path) = 0;
  virtual i_device* get_device(const wchar_t* device_id) = 0;
  virtual void enum_devices(const wchar_t* type_filter, i_device_enum* listener, int mode) = 0;
  virtual bool create_device(const wchar_t* module_path, const s_device_entry* entry) = 0;
  virtual void bind_links(s_io::i_wirehub* hub) = 0;
  virtual i_device_tuner* create_tuner(const wchar_t* module_path) = 0;
};

} // namespace s_core::s_devices
