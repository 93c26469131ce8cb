/*
 * Loads device modules as dynamic libraries found under the program folder's devices/, and keeps
 * three things per path: each module's device and tuner factories and its type id. create_device
 * makes a device from a loaded module, configures it from an entry and records it in creation
 * order, holding one reference. get_device hands out further references, enum_devices walks the
 * records for a listener, and bind_links gives each device the wirehub. The last release lets
 * every device go and deletes the controller, whose destructor unloads the modules. A device still
 * held elsewhere keeps its module loaded and makes that release throw.
 */
#include "unitmaster/s_unitmaster.h"

#include <new>

#include "platform/paths.h"
#include "shared/i_device_enum.h"
#include "shared/s_logger.h"
#include "unitmaster/unitmaster.h"

namespace s_core::s_devices {
using namespace s_logger;

s_unitmaster::s_unitmaster(std::wstring program_folder) : m_program_folder(std::move(program_folder)) {}

s_unitmaster::~s_unitmaster() {
  unload_modules();
}

// The devices are released before the delete, so the destructor unloads only modules without a
// leak. The throw comes after the delete, so no member is touched any more, and the message is a
// literal that outlives the controller.
void s_unitmaster::last_release() {
  const bool leaked = release_devices();
  delete this;
  if (leaked)
    throw s_unitmaster_exeption("Leak device");
}

bool s_unitmaster::load_module(const wchar_t* module_path) {
  // A null path is taken as the empty key here and in every other method, so null and L"" name the
  // same module.
  const std::wstring path = module_path ? module_path : L"";
  // The first load stands: devices made from it run its code.
  if (m_modules.count(path))
    return true;
  std::wstring file;
  if (!s_platform::resolve_module_file(m_program_folder, path, L"devices", file)) {
    log_f(L"Module path refused: '%s'", L"", 0, ERROR, path.c_str());
    return false;
  }
  auto library = std::make_unique<s_platform::s_dynlib>();
  if (!library->open(file)) {
    log_f(L"Cannot load library: '%s'", L"", 0, ERROR, path.c_str());
    log_f(L"Loader error: '%s'", L"", 0, ERROR, library->error().c_str());
    return false;
  }
  log_f(L"Loaded library (%x): '%s'", L"", 0, TRACE, library->handle_text(), path.c_str());

  // A module lacking an export is refused; the library goes with `library`.
  const auto missing = [](const wchar_t* name) {
    log_f(L"Cannot find library func: '%s'", L"", 0, ERROR, name);
    return false;
  };
  s_module module;
  module.create_device = library->function<create_device_object_fn>("create_device_object");
  if (!module.create_device)
    return missing(L"create_device_object");
  const auto guid = library->function<get_device_guid_fn>("get_device_guid");
  if (!guid)
    return missing(L"get_device_guid");
  // The type id is asked for once, at load, and a null one is kept as empty.
  const wchar_t* type_id = guid();
  module.type_id = type_id ? type_id : L"";
  module.create_tuner = library->function<create_tuner_device_object_fn>("create_tuner_device_object");
  if (!module.create_tuner)
    return missing(L"create_tuner_device_object");
  // A module is stored only once all three exports are found, so every stored module has both
  // factories.
  module.library = std::move(library);
  m_modules.emplace(path, std::move(module));
  return true;
}

bool s_unitmaster::is_module_loaded(const wchar_t* module_path) {
  return m_modules.count(module_path ? module_path : L"") != 0;
}

// The caller gets its own reference and must release it. An unknown id logs and gives null.
i_device* s_unitmaster::get_device(const wchar_t* device_id) {
  const std::wstring id = device_id ? device_id : L"";
  const s_device_record* record = find_device(id);
  if (!record) {
    log_f(L"Device is not finded: '%s'", L"", 0, ERROR, id.c_str());
    return nullptr;
  }
  record->device->add_ref();
  return record->device;
}

// When filtered, the filter text itself is passed as the type. mode is passed through untouched.
void s_unitmaster::enum_devices(const wchar_t* type_filter, i_device_enum* listener, int mode) {
  if (!listener)
    return;
  const bool filtered = type_filter && *type_filter;
  // By index: a listener may create devices, which only appends.
  for (size_t i = 0; i < m_devices.size(); ++i) {
    // The size is read again on each round, so devices a listener creates during the walk are
    // visited too.
    const s_device_record& record = m_devices[i];
    if (filtered && record.type_id != type_filter)
      continue;
    listener->on_device(filtered ? type_filter : record.type_id.c_str(), record.id.c_str(), record.device,
                        mode);
  }
}

bool s_unitmaster::create_device(const wchar_t* module_path, const s_device_entry* entry) {
  if (!entry)
    return false;
  const std::wstring path = module_path ? module_path : L"";
  // A duplicate id is refused before the module is looked up, so at most one record has any id.
  if (find_device(entry->id)) {
    log_f(L"Device is present: '%s'", L"", 0, ERROR, entry->id.c_str());
    return false;
  }
  // An unknown module only fails here, while a factory that gives nothing throws.
  const auto it = m_modules.find(path);
  if (it == m_modules.end()) {
    log_f(L"Cannot find device module: '%s'", L"", 0, FATAL, path.c_str());
    return false;
  }
  i_device* device = it->second.create_device();
  if (!device) {
    log_f(L"Cannot create device: '%s'", L"", 0, FATAL, path.c_str());
    throw s_unitmaster_exeption("Cannot create device");
  }
  device->configure(entry);
  // The record holds the reference the factory gave.
  m_devices.push_back({it->second.type_id, entry->id, device, path});
  return true;
}

void s_unitmaster::bind_links(s_io::i_wirehub* wirehub) {
  for (size_t i = 0; i < m_devices.size(); ++i)
    m_devices[i].device->bind_links(wirehub);
}

// Unlike create_device, an unknown module throws here instead of returning false.
i_device_tuner* s_unitmaster::create_tuner(const wchar_t* module_path) {
  const std::wstring path = module_path ? module_path : L"";
  const auto it = m_modules.find(path);
  if (it == m_modules.end()) {
    log_f(L"Cannot find device module: '%s'", L"", 0, FATAL, path.c_str());
    throw s_unitmaster_exeption("Cannot find device module");
  }
  i_device_tuner* tuner = it->second.create_tuner();
  if (!tuner) {
    log_f(L"Cannot create tuner object: '%s'", L"", 0, FATAL, path.c_str());
    throw s_unitmaster_exeption("Cannot create tuner object");
  }
  return tuner;
}

// A count of 1 means the controller is the only holder. With 3 there are two other holders: the
// leak is logged, its module is marked, and the release leaves 2.
bool s_unitmaster::release_devices() {
  bool leaked = false;
  for (auto& record : m_devices) {
    const int32_t count = record.device->ref_count();
    if (count != 1) {
      // Its last holder releases it later, so its module's code stays.
      log_f(L"Leak device: cnt ref: '%d'", L"", 0, FATAL, int(count));
      if (const auto it = m_modules.find(record.module); it != m_modules.end())
        it->second.keep_loaded = true;
      leaked = true;
    }
    // The controller's reference is released whether or not the device leaked.
    record.device->release();
  }
  m_devices.clear();
  return leaked;
}

void s_unitmaster::unload_modules() {
  for (auto& [path, module] : m_modules) {
    // The handle's text is read before close so that it can still be logged.
    const unsigned handle = module.library->handle_text();
    if (module.keep_loaded) {
      // The library's code stays mapped for leaked devices that are released later.
      module.library->keep_loaded();
      log_f(L"Library kept loaded: '%s'", L"", 0, FATAL, path.c_str());
      continue;
    }
    module.library->close();
    log_f(L"Unloaded library: '%x'", L"", 0, TRACE, handle);
  }
  m_modules.clear();
}

// A linear search in creation order.
const s_unitmaster::s_device_record* s_unitmaster::find_device(const std::wstring& id) const {
  for (const auto& record : m_devices)
    if (record.id == id)
      return &record;
  return nullptr;
}

i_unitmaster* create_unitmaster() {
  // The modules lie beside this library, in the program folder's devices/.
  static const int anchor = 0;
  // With nothrow, a failed allocation gives null instead of throwing.
  return new (std::nothrow) s_unitmaster(s_platform::module_folder(&anchor));
}

} // namespace s_core::s_devices
