#pragma once
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/dynlib.h"
#include "shared/device_module.h"
#include "shared/export.h"
#include "shared/i_unitmaster.h"

namespace s_core::s_devices {

// The device controller. It owns every device it creates and checks, in its
// last release, that nobody else still holds one.
//
// No lock: modules are loaded and devices created, walked and released on the
// thread that runs start-up, the housekeeping tick and shutdown; get_device
// from other threads is safe once start-up is over.
class KVR_EXPORT s_unitmaster final : public i_unitmaster {
public:
  // `program_folder`: the folder whose devices/ subfolder holds the modules.
  explicit s_unitmaster(std::wstring program_folder);

  bool load_module(const wchar_t* module_path) override;
  bool is_module_loaded(const wchar_t* module_path) override;
  i_device* get_device(const wchar_t* device_id) override;
  void enum_devices(const wchar_t* type_filter, i_device_enum* listener, int mode) override;
  bool create_device(const wchar_t* module_path, const s_device_entry* entry) override;
  void bind_links(s_io::i_wirehub* wirehub) override;
  i_device_tuner* create_tuner(const wchar_t* module_path) override;

private:
  struct s_module {
    std::unique_ptr<s_platform::s_dynlib> library;
    create_device_object_fn create_device = nullptr;
    create_tuner_device_object_fn create_tuner = nullptr;
    std::wstring type_id;
    bool keep_loaded = false; // a device of it outlived the controller
  };
  struct s_device_record {
    std::wstring type_id;
    std::wstring id;
    i_device* device = nullptr; // one reference held
    std::wstring module;
  };

  // Only the last release ends the controller.
  ~s_unitmaster() override;
  // Releases every device; a device held elsewhere is reported as a leak,
  // and the exception reaches the releasing caller once all is let go.
  void last_release() override;
  // true when a device was still held elsewhere.
  bool release_devices();
  void unload_modules();
  const s_device_record* find_device(const std::wstring& id) const;

  const std::wstring m_program_folder;
  std::unordered_map<std::wstring, s_module> m_modules;
  // Creation order; a deque, so a walk's records stay put when a listener
  // creates a device.
  std::deque<s_device_record> m_devices;
};

} // namespace s_core::s_devices
